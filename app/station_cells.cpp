// The cells of the Station window's lists.
#include "app/station_cells.h"

#include "encoding/message_details.h"

// The error prefix goes into the caption cell alone. row.Columns keeps the plain caption, which
// ReceivedCallsCsv writes beside a damaged column of its own.
std::array<std::string, StationCallColumnCount> ReceivedCallCells(const ReceivedCallRow& row) {
  // An std::array accepts fewer initialisers than it has elements and leaves the rest as empty
  // strings, so without this check a new column would compile and show blank.
  static_assert(StationCallColumnCount == 8, "a new column of the calls needs its cell here");
  const CallColumns& c = row.Columns;
  return {row.Time, c.From,     c.To,    row.Damaged ? DamagedCallPrefix + c.Caption : c.Caption,
          c.Channel, c.Position, row.Snr, row.Level};
}

std::array<std::string, StationProcedureColumnCount> StationProcedureCells(const ProcedureRow& p) {
  static_assert(StationProcedureColumnCount == 8,
                "a new column of the procedures needs its cell here");
  return {std::to_string(p.Id), p.Kind, p.Stage, p.State, p.Call, p.Peer, p.Elapsed, p.Reason};
}

// Selected starts at 0, the default entry, and moves only when a non-empty `chosen` is matched or
// appended. An empty `chosen` therefore selects the default input.
InputChoices StationInputChoices(const AudioInputInfo* inputs, int count, const char* chosen) {
  InputChoices choices{{}, 0};
  std::string defaultName;
  for (int i = 0; i < count; ++i) {
    if (inputs[i].IsDefault) defaultName = inputs[i].Description;
  }
  choices.Entries.push_back(
      {defaultName.empty() ? "Default input" : "Default input (" + defaultName + ")", ""});
  for (int i = 0; i < count; ++i) {
    choices.Entries.push_back({inputs[i].Description, inputs[i].Name});
    if (chosen[0] != '\0' && choices.Entries.back().Name == chosen) {
      choices.Selected = static_cast<int>(choices.Entries.size()) - 1;
    }
  }
  // A matched input has index 1 or more, so 0 here means `chosen` was not found. With two inputs
  // listed, the entries hold indices 0 to 2 and the missing one is added and selected as 3.
  if (chosen[0] != '\0' && choices.Selected == 0) {
    choices.Entries.push_back({std::string(chosen) + " (not present)", chosen});
    choices.Selected = static_cast<int>(choices.Entries.size()) - 1;
  }
  return choices;
}

InputChoices ListStationInputs(const char* chosen) {
  constexpr int Capacity = 32;
  AudioInputInfo inputs[Capacity];
  const int count = AudioDeviceListInputs(inputs, Capacity);
  // The count is clamped at both ends, so a negative result gives a list with only the default
  // entry and a larger one never reads past the array.
  return StationInputChoices(inputs, count < 0 ? 0 : count > Capacity ? Capacity : count, chosen);
}

namespace {

// Once a first non-blank character is found, a last one exists too, so the length cannot go wrong:
// " 12 " gives first 1, last 2 and length 2.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

const char* ReadStationSettingsFields(const StationSettings& current,
                                      const StationSettingsFields& f, StationSettings& settings) {
  // All fields are read into a copy that is assigned to `settings` only at the end, so a refusal
  // half way leaves the caller's settings whole.
  StationSettings s = current;
  const std::string position = Trimmed(f.Position);
  if (position.empty()) {
    s.Position = DecodedPosition{};
  } else if (!ReadPositionSetting(position, s.Position)) {
    return "The position must be as 54 30 N 010 15 E";
  }
  // Cut short to the field, a longer identity would pass as its first nine digits.
  const std::string selfId = Trimmed(f.SelfId);
  if (selfId.size() >= sizeof s.SelfId) return "Self ID must be nine digits";
  CopyField(s.SelfId, selfId.c_str());
  s.Role = f.Role;
  // Only the bits that have a field in the window are cleared and set again. Any other bit of
  // AutoAck passes through from `current`.
  constexpr std::uint32_t Shown = AutoAckPolling | AutoAckPositionRequest | AutoAckTest;
  s.AutoAck = (s.AutoAck & ~Shown) | (f.AckPolling ? AutoAckPolling : 0u) |
              (f.AckPositionRequest ? AutoAckPositionRequest : 0u) |
              (f.AckTest ? AutoAckTest : 0u);
  CopyField(s.Input, f.Input.c_str());
  settings = s;
  return nullptr;
}

std::string StationStatusText(const StationModel& model) {
  return model.Warning.empty() ? model.Status : model.Status + "; " + model.Warning;
}

ProcedureSelection SelectStationProcedure(const std::vector<ProcedureRow>& rows,
                                          std::int32_t selectedId) {
  ProcedureSelection selection{-1, 0};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ProcedureRow& p = rows[r];
    // An id of 0 matches no listed procedure, since StationProcedureRows skips id 0. It selects a
    // row only when that row is the sole one.
    if (p.Id != selectedId && !(selectedId == 0 && rows.size() == 1)) continue;
    selection.Row = static_cast<int>(r);
    for (const OptionButton& b : p.Buttons) selection.Options |= b.Option;
  }
  return selection;
}

const char* ChooseStationOptionConfirmed(StationModel& model, std::int32_t id,
                                         ProcedureOption option, OptionDetails details,
                                         std::int64_t nowMs,
                                         const std::function<bool(const char* warning)>& confirm) {
  // When NeedsConfirm is set, Refusal carries the warning's text, which is what the operator is
  // asked. `details` is taken by value so that the second try can set Confirmed without touching
  // the caller's copy.
  OptionOutcome outcome = ChooseStationOption(model, id, option, details, nowMs);
  if (!outcome.NeedsConfirm) return outcome.Refusal;
  if (!confirm(outcome.Refusal)) return nullptr;
  details.Confirmed = true;
  outcome = ChooseStationOption(model, id, option, details, nowMs);
  // A warning even so is not put again: the window shows it as the choice's refusal.
  return outcome.Refusal;
}

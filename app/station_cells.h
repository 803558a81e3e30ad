// What a Station window shows in its cells, the same for every toolkit: the texts of a
// received call's row (StationCallColumns), of a procedure's row (StationProcedureColumns),
// the entries of the sound input list, the status line, which procedure is selected and
// which option buttons are enabled, and an option chosen with the operator's confirmation.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "audio/audio_input.h"

// A call received with errors: its caption starts so, and its row is drawn in red with this
// explanation where the toolkit shows one.
inline constexpr char DamagedCallPrefix[] = "With errors: ";
inline constexpr char DamagedCallExplanation[] =
    "Received with errors ('?' marks the digits in doubt): never acknowledged";

std::array<std::string, StationCallColumnCount> ReceivedCallCells(const ReceivedCallRow& row);
std::array<std::string, StationProcedureColumnCount> StationProcedureCells(const ProcedureRow& row);

// One entry of the input list: its text and the name it opens (empty: the default input).
struct InputChoice {
  std::string Text;
  std::string Name;
};

// The input list: "Default input (its description)" first, then each of `inputs`; an input
// `chosen` that is not among them (kept from an earlier run) last, marked "(not present)",
// so that it is reopened when it comes back. `Selected` is the entry of `chosen`.
struct InputChoices {
  std::vector<InputChoice> Entries;
  int Selected;
};
InputChoices StationInputChoices(const AudioInputInfo* inputs, int count, const char* chosen);

// The inputs the system lists now, as StationInputChoices gives them.
InputChoices ListStationInputs(const char* chosen);

// The settings as the window's fields give them, before they are read.
struct StationSettingsFields {
  std::string SelfId;
  StationRole Role;
  std::string Position;  // empty for none
  bool AckPolling, AckPositionRequest, AckTest;
  std::string Input;  // the chosen entry's name
};

// `current` with the fields read into it (the texts trimmed; the other automatic
// acknowledgements kept); the refusal, and `settings` unchanged, when the position is not
// one or the identity is longer than nine digits.
const char* ReadStationSettingsFields(const StationSettings& current,
                                      const StationSettingsFields& fields,
                                      StationSettings& settings);

// The status line: the input's and the output's state, then the station's latest warning.
std::string StationStatusText(const StationModel& model);

// The procedure list rebuilt from `rows`: the row to select and the options of its procedure
// open now (a ProcedureOption set: the option buttons enabled, the others not). The selection
// stays on the procedure `selectedId` wherever its row is now; with none selected (0) the only
// procedure is selected. Row -1 and no options when nothing is selected, as when the selected
// procedure has ended.
struct ProcedureSelection {
  int Row;
  std::uint32_t Options;
};
ProcedureSelection SelectStationProcedure(const std::vector<ProcedureRow>& rows,
                                          std::int32_t selectedId);

// The operator clicked `option` of procedure `id`. An option the station warns about is put to
// the operator through `confirm` (its warning given) and chosen again Confirmed when they agree.
// The refusal for the window's notice; nullptr when taken, or when the operator declined.
const char* ChooseStationOptionConfirmed(StationModel& model, std::int32_t id,
                                         ProcedureOption option, OptionDetails details,
                                         std::int64_t nowMs,
                                         const std::function<bool(const char* warning)>& confirm);

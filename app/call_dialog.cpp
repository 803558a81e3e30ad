// The call-group dialogs' behaviour: where each control's notice goes in MessageDetails,
// what each control shows of it, the call-type tree from the catalogue, the pick and CALL.
#include "app/call_dialog.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/beep.h"
#include "app/dialog_lists.h"
#include "app/utc_source.h"
#include "encoding/message_details.h"

namespace {

using F = DetailsField;

struct TextField {
  F Field;
  std::size_t Offset;  // of the field in MessageDetails
  int Size;            // of the field, terminator included
};

constexpr TextField TextFields[] = {
    {F::SelfId, offsetof(MessageDetails, SelfId), sizeof(MessageDetails::SelfId)},
    {F::DistressId, offsetof(MessageDetails, DistressId), sizeof(MessageDetails::DistressId)},
    {F::Mmsi, offsetof(MessageDetails, Mmsi), sizeof(MessageDetails::Mmsi)},
    {F::LatDeg, offsetof(MessageDetails, LatDeg), sizeof(MessageDetails::LatDeg)},
    {F::LatMin, offsetof(MessageDetails, LatMin), sizeof(MessageDetails::LatMin)},
    {F::LonDeg, offsetof(MessageDetails, LonDeg), sizeof(MessageDetails::LonDeg)},
    {F::LonMin, offsetof(MessageDetails, LonMin), sizeof(MessageDetails::LonMin)},
    {F::AreaLat, offsetof(MessageDetails, AreaLat), sizeof(MessageDetails::AreaLat)},
    {F::AreaLon, offsetof(MessageDetails, AreaLon), sizeof(MessageDetails::AreaLon)},
    {F::AreaHeight, offsetof(MessageDetails, AreaHeight), sizeof(MessageDetails::AreaHeight)},
    {F::AreaWidth, offsetof(MessageDetails, AreaWidth), sizeof(MessageDetails::AreaWidth)},
    {F::CalledId, offsetof(MessageDetails, CalledId), sizeof(MessageDetails::CalledId)},
    {F::GroupId, offsetof(MessageDetails, GroupId), sizeof(MessageDetails::GroupId)},
    {F::CoastId, offsetof(MessageDetails, CoastId), sizeof(MessageDetails::CoastId)},
    {F::Channel, offsetof(MessageDetails, Channel), sizeof(MessageDetails::Channel)},
    {F::TxChannel, offsetof(MessageDetails, TxChannel), sizeof(MessageDetails::TxChannel)},
    {F::Number, offsetof(MessageDetails, Number), sizeof(MessageDetails::Number)},
    {F::DurationHours, offsetof(MessageDetails, DurationHours), sizeof(MessageDetails::DurationHours)},
    {F::DurationMinutes, offsetof(MessageDetails, DurationMinutes), sizeof(MessageDetails::DurationMinutes)},
    {F::DurationSeconds, offsetof(MessageDetails, DurationSeconds), sizeof(MessageDetails::DurationSeconds)},
};

// A radio button sets its flag and clears the other of its pair.
struct FlagField {
  F Field;
  std::int32_t MessageDetails::*Set;
  std::int32_t MessageDetails::*Clear;
};

constexpr FlagField FlagFields[] = {
    {F::LatNorth, &MessageDetails::LatNorth, &MessageDetails::LatSouth},
    {F::LatSouth, &MessageDetails::LatSouth, &MessageDetails::LatNorth},
    {F::LonWest, &MessageDetails::LonWest, &MessageDetails::LonEast},
    {F::LonEast, &MessageDetails::LonEast, &MessageDetails::LonWest},
    {F::AreaNorth, &MessageDetails::AreaNorth, &MessageDetails::AreaSouth},
    {F::AreaSouth, &MessageDetails::AreaSouth, &MessageDetails::AreaNorth},
    {F::AreaWest, &MessageDetails::AreaWest, &MessageDetails::AreaEast},
    {F::AreaEast, &MessageDetails::AreaEast, &MessageDetails::AreaWest},
};

// The lists that set a symbol, and the check box.
struct ValueField {
  F Field;
  std::int32_t MessageDetails::*Value;
};

constexpr ValueField ValueFields[] = {
    {F::Mode, &MessageDetails::Mode},
    {F::Category, &MessageDetails::Category},
    {F::Reason, &MessageDetails::Reason},
    {F::Refuse, &MessageDetails::Refuse},
};

template <typename Row, int N>
const Row* FindField(const Row (&rows)[N], F field) {
  for (const Row& row : rows) {
    if (row.Field == field) return &row;
  }
  return nullptr;
}

char* TextOf(MessageDetails& details, const TextField& field) {
  return reinterpret_cast<char*>(&details) + field.Offset;
}

MessageDetails& RecordOf(const CallDialog& dialog) {
  return DetailsOf(*dialog.InSession, dialog.Group);
}

bool HasTree(const DialogTemplate& dialog) {
  for (int i = 0; i < dialog.ControlCount; ++i) {
    if (dialog.Controls[i].Kind == DialogControlKind::Tree) return true;
  }
  return false;
}

// The entry of `list` equal to `caption`, or -1.
int FindCaption(const DropDownEntries& list, const char* caption) {
  for (int i = 0; i < list.Count; ++i) {
    if (std::strcmp(list.Entries[i].Caption, caption) == 0) return i;
  }
  return -1;
}

int FindValue(const DropDownEntries& list, std::int32_t value) {
  for (int i = 0; i < list.Count; ++i) {
    if (list.Entries[i].Value == value) return i;
  }
  return -1;
}

// A pair shows its first button checked when that one's flag is set, else its second when
// that one's flag is set.
int RadioChecked(const DialogControlTemplate& control, const MessageDetails& d) {
  const FlagField* flag = FindField(FlagFields, control.Field);
  if (flag == nullptr) return 0;
  if (d.*flag->Set == 0) return 0;
  return control.Kind == DialogControlKind::RadioFirst || d.*flag->Clear == 0 ? 1 : 0;
}

}  // namespace

CallTypeTree CallTypeTreeOf(CallGroup group) {
  CallTypeTree tree{};
  tree.Items[tree.Count++] = CallTreeItem{CallGroups[static_cast<int>(group)].TreeRoot, 0, 0};
  const char* branch = nullptr;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Group != group) continue;
    if (branch == nullptr || std::strcmp(branch, row.GroupCaption) != 0) {
      branch = row.GroupCaption;
      tree.Items[tree.Count++] = CallTreeItem{branch, 1, 0};
    }
    tree.Items[tree.Count++] = CallTreeItem{row.Caption, 2, static_cast<std::int32_t>(row.Type)};
  }
  return tree;
}

void OpenCallDialog(CallDialog& dialog, Session& session, CallGroup group, NoticeOwner owner) {
  dialog.InSession = &session;
  dialog.Group = group;
  dialog.Template = &CallDialogTemplate(group);
  dialog.Owner = owner;
  CopyField(dialog.SymbolLine, SymbolLineTemplateText);
  if (!HasTree(*dialog.Template)) ShowNotice(owner, MissingTreeText, "Error");
  ResetMessageDetails(RecordOf(dialog));
}

ControlContent ShownInControl(const CallDialog& dialog, const DialogControlTemplate& control) {
  ControlContent shown{nullptr, -1, -1};
  MessageDetails& d = RecordOf(dialog);
  switch (control.Kind) {
    case DialogControlKind::Edit:
    case DialogControlKind::EditableDropDown:
      if (const TextField* text = FindField(TextFields, control.Field)) shown.Text = TextOf(d, *text);
      if (control.Kind == DialogControlKind::EditableDropDown && shown.Text != nullptr) {
        shown.Index = FindCaption(DropDownEntriesOf(dialog.Group, control.Field), shown.Text);
      }
      break;
    case DialogControlKind::DropDown: {
      const DropDownEntries list = DropDownEntriesOf(dialog.Group, control.Field);
      int index = -1;
      if (control.Field == F::Nature) {
        index = FindCaption(list, d.NatureText);
      } else if (const ValueField* value = FindField(ValueFields, control.Field)) {
        index = FindValue(list, d.*value->Value);
      }
      // The list opens at its first entry when none is the record's.
      shown.Index = index >= 0 ? index : (list.Count > 0 ? 0 : -1);
      break;
    }
    case DialogControlKind::RadioFirst:
    case DialogControlKind::RadioSecond:
      shown.Checked = RadioChecked(control, d);
      break;
    case DialogControlKind::CheckBox:
      if (const ValueField* value = FindField(ValueFields, control.Field)) {
        shown.Checked = d.*value->Value != 0 ? 1 : 0;
      }
      break;
    default:
      break;
  }
  return shown;
}

void OnDialogCommand(CallDialog& dialog, const ControlNotice& notice) {
  if (dialog.Template == nullptr) return;  // not opened yet
  const DialogControlTemplate* control = FindTemplateControl(*dialog.Template, notice.Id);
  if (control == nullptr) return;
  if (notice.Id == IDC_CALL) {
    TransmitCurrentBitStream(*dialog.InSession, DefaultAmplitude);
    return;
  }
  MessageDetails& d = RecordOf(dialog);
  switch (control->Kind) {
    case DialogControlKind::Edit:
    case DialogControlKind::EditableDropDown:
      if (const TextField* text = FindField(TextFields, control->Field)) {
        if (notice.Text != nullptr) CopyField(TextOf(d, *text), text->Size, notice.Text);
      }
      break;
    case DialogControlKind::DropDown:
      if (control->Field == F::Nature) {
        if (notice.Text != nullptr) CopyField(d.NatureText, notice.Text);
        d.NatureIndex = notice.Index;
      } else if (const ValueField* value = FindField(ValueFields, control->Field)) {
        const DropDownEntries list = DropDownEntriesOf(dialog.Group, control->Field);
        if (notice.Index >= 0 && notice.Index < list.Count) d.*value->Value = list.Entries[notice.Index].Value;
      }
      break;
    case DialogControlKind::RadioFirst:
    case DialogControlKind::RadioSecond:
      if (const FlagField* flag = FindField(FlagFields, control->Field)) {
        d.*flag->Set = 1;
        d.*flag->Clear = 0;
      }
      break;
    case DialogControlKind::CheckBox:
      if (const ValueField* value = FindField(ValueFields, control->Field)) {
        d.*value->Value = notice.Checked != 0 ? 1 : 0;
      }
      break;
    default:
      break;
  }
}

bool OnCallTypeSelected(CallDialog& dialog, std::int32_t itemData) {
  if (itemData == 0 || dialog.InSession == nullptr) return false;
  SoundBeep();
  CallSymbols call{};
  if (const char* refusal = PickCall(*dialog.InSession, static_cast<CallType>(itemData),
                                     RecordOf(dialog), ReadUtcTime(), call)) {
    ShowNotice(dialog.Owner, refusal, "Error");
    return true;
  }
  FormatCallSymbols(call.Symbols, call.Count, dialog.SymbolLine);
  return true;
}

void FormatCallSymbols(const DscSymbol* symbols, std::int32_t count,
                       char (&text)[SymbolLineCharacters + 1]) {
  constexpr std::int32_t MaxShownSymbols = 128;
  const std::int32_t shown = count < 0 ? 0 : count > MaxShownSymbols ? MaxShownSymbols : count;
  int length = 0;
  for (std::int32_t i = 0; i < shown; ++i) {
    char number[8];
    const int width = std::snprintf(number, sizeof number, "%d ", symbols[i]);
    const int room = SymbolLineCharacters - length;
    if (width > room) {
      // Of the number that no longer fits, what fits up to the last character.
      std::memcpy(text + length, number, static_cast<std::size_t>(room));
      length += room;
      break;
    }
    std::memcpy(text + length, number, static_cast<std::size_t>(width));
    length += width;
  }
  text[length] = '\0';
}

void CloseCallDialog(CallDialog& dialog) { dialog.Owner = NoticeOwner::MainWindow; }

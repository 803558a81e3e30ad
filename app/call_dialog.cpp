// The call-group dialogs' behaviour: where each control's notice goes in MessageDetails,
// what each control shows of it, the call-type tree from the catalogue, the pick and CALL.
#include "app/call_dialog.h"

#include <cstdio>
#include <cstring>

#include "app/beep.h"
#include "app/dialog_lists.h"
#include "app/utc_source.h"
#include "encoding/message_details.h"

namespace {

// The row of a control's field when it is held as `kind`, else nullptr.
const DetailsFieldRow* FieldHeldAs(const DialogControlTemplate& control, FieldKind kind) {
  const DetailsFieldRow* row = FindDetailsField(control.Field);
  return row != nullptr && row->Kind == kind ? row : nullptr;
}

// The reference leads to the session's own record, so what one notice writes is what
// ShownInControl reads next. InSession must be set before this is called.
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

// With two entries of the same value the first wins. ShownInControl turns the -1 into the list's
// first entry.
int FindValue(const DropDownEntries& list, std::int32_t value) {
  for (int i = 0; i < list.Count; ++i) {
    if (list.Entries[i].Value == value) return i;
  }
  return -1;
}

// A pair shows its first button checked when that one's flag is set, else its second when
// that one's flag is set.
int RadioChecked(const DialogControlTemplate& control, const MessageDetails& d) {
  const DetailsFieldRow* flag = FieldHeldAs(control, FieldKind::Flag);
  if (flag == nullptr) return 0;
  if (d.*flag->Value == 0) return 0;
  // The second button also needs its partner's flag clear. With both flags at 1 the first button
  // gives 1 and the second 0, so the pair shows a single mark. A flag's row must name a partner
  // that is in the field table.
  return control.Kind == DialogControlKind::RadioFirst || d.*FindDetailsField(flag->Partner)->Value == 0 ? 1 : 0;
}

}  // namespace

// A branch is started when the group caption differs from that of the last row taken, so calls of
// one branch must follow each other within their group in the catalogue; captions in the order A,
// B, A would give two branches A. MaxCallTreeItems leaves room for the root and, at worst, a
// branch and a leaf for each call type.
CallTypeTree CallTypeTreeOf(CallGroup group) {
  CallTypeTree tree{};
  tree.Items[tree.Count++] = CallTreeItem{CallGroups[static_cast<int>(group)].TreeRoot, 0, 0};
  const char* branch = nullptr;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Group != group) continue;
    // The null test comes first, for the first row of the group, because strcmp may not be given
    // nullptr.
    if (branch == nullptr || std::strcmp(branch, row.GroupCaption) != 0) {
      branch = row.GroupCaption;
      tree.Items[tree.Count++] = CallTreeItem{branch, 1, 0};
    }
    // OnCallTypeSelected casts this number back to CallType, and takes 0 as no call.
    tree.Items[tree.Count++] = CallTreeItem{row.Caption, 2, static_cast<std::int32_t>(row.Type)};
  }
  return tree;
}

// The session and group are stored before the reset, because RecordOf finds the record through
// them. A template without a tree only raises the notice; the opening still runs to its end, so
// the controls have a fresh record to show.
void OpenCallDialog(CallDialog& dialog, Session& session, CallGroup group, NoticeOwner owner) {
  dialog.InSession = &session;
  dialog.Group = group;
  dialog.Template = &CallDialogTemplate(group);
  dialog.Owner = owner;
  CopyField(dialog.SymbolLine, SymbolLineTemplateText);
  if (!HasTree(*dialog.Template)) ShowNotice(owner, MissingTreeText, "Error");
  ResetMessageDetails(RecordOf(dialog));
}

// Reads the record and changes nothing. A control whose field is not held in the expected kind
// keeps the starting values: nullptr, -1 and -1.
ControlContent ShownInControl(const CallDialog& dialog, const DialogControlTemplate& control) {
  ControlContent shown{nullptr, -1, -1};
  MessageDetails& d = RecordOf(dialog);
  switch (control.Kind) {
    case DialogControlKind::Edit:
    case DialogControlKind::EditableDropDown:
      if (const DetailsFieldRow* text = FieldHeldAs(control, FieldKind::Text)) shown.Text = FieldText(d, *text);
      // FindCaption compares with strcmp, so a control that has no text field must not reach it.
      if (control.Kind == DialogControlKind::EditableDropDown && shown.Text != nullptr) {
        shown.Index = FindCaption(DropDownEntriesOf(dialog.Group, control.Field), shown.Text);
      }
      break;
    case DialogControlKind::DropDown: {
      const DropDownEntries list = DropDownEntriesOf(dialog.Group, control.Field);
      int index = -1;
      // A nature is looked up by its stored caption, not by the position that OnDialogCommand
      // keeps beside it; other choices are looked up by value.
      if (const DetailsFieldRow* nature = FieldHeldAs(control, FieldKind::Nature)) {
        index = FindCaption(list, FieldText(d, *nature));
      } else if (const DetailsFieldRow* choice = FieldHeldAs(control, FieldKind::Choice)) {
        index = FindValue(list, d.*choice->Value);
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
      if (const DetailsFieldRow* check = FieldHeldAs(control, FieldKind::Check)) {
        shown.Checked = d.*check->Value != 0 ? 1 : 0;
      }
      break;
    default:
      break;
  }
  return shown;
}

// Both rows are read, so first + 1 must still lie inside the template: with 10 controls the last
// usable first is 8. That row `first` really begins a pair is left to the caller.
RadioPairContent ShownInRadioPair(const CallDialog& dialog, int first) {
  if (dialog.Template == nullptr || first < 0 || first + 1 >= dialog.Template->ControlCount) return {0, 0, 0};
  const DialogControlTemplate& one = dialog.Template->Controls[first];
  const DialogControlTemplate& two = dialog.Template->Controls[first + 1];
  const int checked = ShownInControl(dialog, one).Checked == 1   ? one.Id
                      : ShownInControl(dialog, two).Checked == 1 ? two.Id
                                                                 : 0;
  return {one.Id, two.Id, checked};
}

void OnDialogCommand(CallDialog& dialog, const ControlNotice& notice) {
  if (dialog.Template == nullptr) return;  // not opened yet
  // The number must belong to a control of this template, IDC_CALL included. Numbers such as
  // Enter's and Escape's, which no control has, end here.
  const DialogControlTemplate* control = FindTemplateControl(*dialog.Template, notice.Id);
  if (control == nullptr) return;
  // CALL is handled before the record is touched, so it sends the current bit stream as the last
  // successful pick left it; fields edited since then take effect only with a new pick.
  if (notice.Id == IDC_CALL) {
    TransmitCurrentBitStream(*dialog.InSession, DefaultAmplitude);
    return;
  }
  MessageDetails& d = RecordOf(dialog);
  switch (control->Kind) {
    case DialogControlKind::Edit:
    case DialogControlKind::EditableDropDown:
      if (const DetailsFieldRow* text = FieldHeldAs(*control, FieldKind::Text)) {
        // A null text leaves the field as it was; an empty one is copied like any other text.
        if (notice.Text != nullptr) CopyField(FieldText(d, *text), text->Size, notice.Text);
      }
      break;
    case DialogControlKind::DropDown:
      if (const DetailsFieldRow* nature = FieldHeldAs(*control, FieldKind::Nature)) {
        if (notice.Text != nullptr) CopyField(FieldText(d, *nature), nature->Size, notice.Text);
        // The position is kept as notified, -1 included, while the caption copied above is what
        // ShownInControl goes by.
        d.*nature->Value = notice.Index;
      } else if (const DetailsFieldRow* choice = FieldHeldAs(*control, FieldKind::Choice)) {
        const DropDownEntries list = DropDownEntriesOf(dialog.Group, control->Field);
        // The record keeps the entry's value, not its position, so a position outside the list has
        // nothing to store and the old choice stays.
        if (notice.Index >= 0 && notice.Index < list.Count) d.*choice->Value = list.Entries[notice.Index].Value;
      }
      break;
    case DialogControlKind::RadioFirst:
    case DialogControlKind::RadioSecond:
      if (const DetailsFieldRow* flag = FieldHeldAs(*control, FieldKind::Flag)) {
        // Setting one flag and clearing its partner keeps the pair exclusive, whichever button was
        // clicked.
        d.*flag->Value = 1;
        d.*FindDetailsField(flag->Partner)->Value = 0;
      }
      break;
    case DialogControlKind::CheckBox:
      if (const DetailsFieldRow* check = FieldHeldAs(*control, FieldKind::Check)) {
        d.*check->Value = notice.Checked != 0 ? 1 : 0;
      }
      break;
    default:
      break;
  }
}

bool OnCallTypeSelected(CallDialog& dialog, std::int32_t itemData) {
  if (itemData == 0 || dialog.InSession == nullptr) return false;
  // The beep comes before the check of the details, so a refused pick sounds as well.
  SoundBeep();
  const PreparedCall call = PickCall(*dialog.InSession, static_cast<CallType>(itemData),
                                     RecordOf(dialog), ReadUtcTime());
  if (call.Refusal != nullptr) {
    ShowNotice(dialog.Owner, call.Refusal, "Error");
    // On a refusal the symbol line keeps the text it had before the pick.
    return true;
  }
  FormatCallSymbols(call.Symbols.Symbols, call.Symbols.Count, dialog.SymbolLine);
  return true;
}

void FormatCallSymbols(const DscSymbol* symbols, std::int32_t count,
                       char (&text)[SymbolLineCharacters + 1]) {
  constexpr std::int32_t MaxShownSymbols = 128;
  // A negative count is taken as 0 and gives an empty line.
  const std::int32_t shown = count < 0 ? 0 : count > MaxShownSymbols ? MaxShownSymbols : count;
  int length = 0;
  for (std::int32_t i = 0; i < shown; ++i) {
    char number[8];
    const int width = std::snprintf(number, sizeof number, "%d ", symbols[i]);
    // The room leaves out the terminator, for which the array has one more element. With symbols
    // of three digits, each takes 4 characters: 31 of them fill 124, the room is 3, and the 32nd
    // is written as its digits without the blank, which makes 127.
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

// Only the owner changes. The session, template and symbol line stay until OpenCallDialog sets
// them again.
void CloseCallDialog(CallDialog& dialog) { dialog.Owner = NoticeOwner::MainWindow; }

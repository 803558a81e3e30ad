// What a call-group dialog does, whatever draws it: its opening, each control's notice
// copied into the group's record, the pick and CALL; it reaches out only through ShowNotice
// and SoundBeep. The front end forwards notices and shows what comes back. UI thread only.
#pragma once

#include <cstdint>

#include "app/dialog_templates.h"
#include "app/notice.h"
#include "app/session.h"
#include "encoding/call_catalogue.h"
#include "encoding/dsc_symbol.h"

// The symbol line holds at most this many characters.
inline constexpr int SymbolLineCharacters = 127;

// The numbers that Enter and Escape give a dialog's command handler, as the platform's
// OK and Cancel; like every number no control has, they do nothing.
inline constexpr int EnterCommandId = 1;
inline constexpr int EscapeCommandId = 2;

inline constexpr char MissingTreeText[] = "Tree control not found! Check IDC_TREE_TYPE_OF_COM";

// One open dialog.
struct CallDialog {
  Session* InSession;  // whose record and current bit stream it works on
  CallGroup Group;
  const DialogTemplate* Template;
  NoticeOwner Owner;  // the dialog's window, which owns the dialog's own notices
  char SymbolLine[SymbolLineCharacters + 1];  // what the symbol line shows
};

// What a control says when it gives notice (it changed, gained or lost the focus, opened or
// closed its list, was clicked), as the front end reads it at that moment.
struct ControlNotice {
  int Id;
  const char* Text;  // an edit's or an editable list's text, a list's selected caption
  int Index;         // a list's selected position; -1 none
  int Checked;       // a check box: 1 checked, 0 clear
};

// A notice that carries only the number: a click of a button, Enter, Escape.
inline ControlNotice CommandNotice(int id) { return ControlNotice{id, nullptr, -1, 0}; }

struct CallTreeItem {
  const char* Caption;
  int Level;              // 0 the root, 1 a branch, 2 a leaf
  std::int32_t ItemData;  // a leaf's CallType value; 0 for the root and the branches
};

inline constexpr int MaxCallTreeItems = 1 + 2 * CallTypeCount;

struct CallTypeTree {
  CallTreeItem Items[MaxCallTreeItems];  // in the order they are inserted
  int Count;
};

// The tree of `group`: its tree root; a branch for each group caption of its calls, in the
// order of the catalogue; under each its calls. Each item goes at the end of the children
// of the nearest item before it one level up. Only the root is shown expanded.
CallTypeTree CallTypeTreeOf(CallGroup group);

// The opening of `group`'s dialog, once its controls are built from CallDialogTemplate:
// "Tree control not found! ..." / "Error" owned by the dialog if the template has no tree;
// the group's record in `session` back to its defaults; the symbol line at its template
// text. `owner` is the dialog's window.
void OpenCallDialog(CallDialog& dialog, Session& session, CallGroup group, NoticeOwner owner);

// What a control shows of the record; each member -1 or nullptr where it does not apply.
struct ControlContent {
  const char* Text;  // edits and editable lists: the field's text
  int Index;         // lists: the entry of the field's value (a nature by its caption), else
                     // the first; editable lists: the entry equal to the text, else -1
  int Checked;       // radio buttons: 1 when the first of a set flag pair is this one;
                     // check boxes: the flag
};

// What `control`, a row of the dialog's template, shows of the record now.
ControlContent ShownInControl(const CallDialog& dialog, const DialogControlTemplate& control);

// A radio pair as the dialog shows it: its two buttons, and the one of them the record
// checks, the first when both flags are set; 0 when neither is, and the front end then
// leaves the pair as it is.
struct RadioPairContent {
  int FirstId;
  int SecondId;
  int CheckedId;
};

// The pair whose first button is row `first` of the opened dialog's template (a
// RadioFirst; its second is the next row). All 0 when there is no next row.
RadioPairContent ShownInRadioPair(const CallDialog& dialog, int first);

// A notice of a control: copies what the control says into the field its template row
// names (at most the field's size less one characters), or for IDC_CALL sends the current
// bit stream (TransmitCurrentBitStream at DefaultAmplitude). Any other number, Enter and
// Escape included, does nothing; so does every notice before the dialog is opened.
void OnDialogCommand(CallDialog& dialog, const ControlNotice& notice);

// A change of the tree's selection to an item with `itemData`. The root, a branch or no
// item (0), or a dialog not opened yet: nothing, and false. A leaf: the beep, then the
// check of the details that call reads, which on a refusal shows it in an "Error" notice
// owned by the dialog and composes nothing; else the call composed at the UTC time of now
// becomes the current bit stream and its symbols the symbol line. True: the front end
// clears the selection, so that the same leaf can be picked again.
bool OnCallTypeSelected(CallDialog& dialog, std::int32_t itemData);

// The text of the symbol line for `count` symbols: each in decimal and a blank, cut at
// SymbolLineCharacters.
void FormatCallSymbols(const DscSymbol* symbols, std::int32_t count,
                       char (&text)[SymbolLineCharacters + 1]);

// The dialog has closed: its notices go to the main window from now on.
void CloseCallDialog(CallDialog& dialog);

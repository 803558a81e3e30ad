// The distress call dialog IDD_DISTRESS: the call-type tree, the message details, the
// symbol line and CALL. Every notice of a field copies it into the one MessageDetails
// record at once; a pick of a leaf composes that call and makes it the current bit stream;
// CALL sends the current bit stream. Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"

class QDialog;
class QWidget;

// The symbol line holds at most this many characters.
inline constexpr int SymbolLineCharacters = 127;

// Builds the dialog from its template over `owner`, at the top left of the owner's client
// area, and runs its initialisation: BuildCallTypeTree, PrepareMessageFields,
// ResetMessageDetails, ShowMessageDetails, focus on the tree. It is not shown yet; it is
// the open dialog until it is deleted.
QDialog* CreateDistressDialog(QWidget* owner);

// Creates the dialog, runs it modally until it is closed, deletes it and gives its
// result, 0.
int RunDistressDialog(QWidget* owner);

// The dialog while one exists, else nullptr.
QDialog* TheDistressDialog();

// The handlers, called by the dialog's own events.
// A pick of the leaf with item data `callType`: beep, check the details, compose, show
// the symbols, build the transmit sequence and the bit stream. A refused detail is shown
// in an "Error" notice owned by the dialog and nothing is composed.
void OnCallTypeSelected(QDialog* dialog, int callType);

// Shows the first `count` symbols as "%d " each on the symbol line, cut at 127 characters.
void ShowCallSymbols(QDialog* dialog, const DscSymbol* symbols, std::int32_t count);

// The text of the symbol line for `count` symbols, into `text` (128 bytes).
void FormatCallSymbols(const DscSymbol* symbols, std::int32_t count,
                       char (&text)[SymbolLineCharacters + 1]);

// A notice of control `controlId`: copies that field into MessageDetails, or sends the
// call for IDC_CALL; any other number does nothing.
void OnDialogCommand(QDialog* dialog, int controlId);

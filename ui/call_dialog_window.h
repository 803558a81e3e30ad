// The Qt dialog of a call group, one class for all four: built from the group's template
// and tree, its controls' notices forwarded to the dialog layer (app/call_dialog.h), what
// that layer says shown. User-interface thread only.
#pragma once

#include "encoding/call_catalogue.h"

class QDialog;
class QWidget;
struct CallDialog;

// The dialog font's size: its points at the 96 dots per inch the program is drawn at.
inline constexpr int DialogFontPixels = 11;

// Builds the dialog of `group` over `owner`, at the top left of the owner's client area,
// and opens it: the layer's opening, the tree, the lists and the edit limits, the record
// shown, the focus on the tree. It is not shown yet; it is the open dialog until deleted.
QDialog* CreateCallDialog(CallGroup group, QWidget* owner);

// Creates the dialog, runs it modally until it is closed, deletes it and gives its
// result, 0.
int RunCallDialog(CallGroup group, QWidget* owner);

// The dialog while one exists, else nullptr; and the layer's side of it.
QDialog* TheCallDialog();
const CallDialog* TheCallDialogState();

// A call-group dialog on the Windows user interface: the modal dialog of its group's
// resource template, whose procedure hands every notice of its controls to the layer.
#pragma once

#include <windows.h>

#include "encoding/call_catalogue.h"

// Runs `group`'s dialog, owned by `owner`, until it is closed; gives its result, 0.
INT_PTR RunCallDialog(CallGroup group, HWND owner);

// The dialog's procedure; WM_INITDIALOG carries the CallGroup.
INT_PTR CALLBACK CallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

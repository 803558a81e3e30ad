// The main window "Dashboard" on the Windows user interface: its class, its procedure and
// the handle the program keeps of it. User-interface thread only, but for the handle that
// the audio output's thread posts to.
#pragma once

#include <windows.h>

inline constexpr char MainWindowClassName[] = "Dashboard";

// The main window's procedure: each message handed to its step of the dashboard.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The main window once created; nullptr before and after.
HWND TheMainWindow();
void SetTheMainWindow(HWND window);

// A control of the main window or its clock that could not be made: `text` in a box with
// the caption "Error" and the error icon (MessageBoxW, MB_ICONERROR), owned by `window`.
// Not the program's notice (app/notice.h), which shows a plain box of narrow texts.
void ShowCreationFailure(HWND window, const wchar_t* text);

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

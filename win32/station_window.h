// The Station window on the Windows user interface: its controls built from the layout table
// (app/station_window_layout.h), a timer that pumps the station (app/station_model.h), what
// the model holds shown, and the operator's clicks handed to it. Its settings are kept in the
// registry under HKEY_CURRENT_USER\Software\Kovra\kovra-dsc, where QSettings keeps the Linux
// program's. User-interface thread only.
#pragma once

#include <windows.h>

#include <string>

struct StationModel;

inline constexpr char StationWindowClassName[] = "KovraStation";
// The registry key of the program's settings, under HKEY_CURRENT_USER.
inline constexpr char ProgramSettingsKey[] = "Software\\Kovra\\kovra-dsc";
// The window's pump timer.
inline constexpr UINT_PTR IDT_STATION_PUMP = 1026;

// Opens the Station window, owned by `owner` (the main window), made the first time; closing
// it hides it, and the station runs on until the window is destroyed with its owner.
HWND ShowStationWindow(HWND owner);

// The window while it exists, else nullptr; and the model behind it.
HWND TheStationWindow();
StationModel& TheStationModel();

// Where the window asks the operator: whether to go on past a warning, and a file to export
// to (empty: cancelled). Replaceable, for the tests; nullptr restores the dialogs.
using StationConfirmFunction = bool (*)(HWND window, const char* warning);
using StationSavePathFunction = std::string (*)(HWND window, bool json);
void SetStationConfirmFunction(StationConfirmFunction confirm);
void SetStationSavePathFunction(StationSavePathFunction savePath);

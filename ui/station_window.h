// The Station window in Qt Widgets: its controls built from the layout table
// (app/station_window_layout.h), a timer that pumps the station (app/station_model.h), what
// the model holds shown, and the operator's clicks forwarded to it. Its settings are kept
// with QSettings. User-interface thread only.
#pragma once

#include <QString>

class QWidget;
struct StationModel;

// Opens the Station window over `owner` (the main window), created the first time; the
// station then runs until the program ends, also while the window is closed.
QWidget* ShowStationWindow(QWidget* owner);

// The window while it exists, else nullptr; and the model behind it.
QWidget* TheStationWindow();
StationModel& TheStationModel();

// Ends the station and deletes the window (the main window going does this).
void CloseStationWindow();

// Where the window asks the operator: whether to go on past a warning, and a file to export
// to (empty: cancelled). Replaceable, for the tests; nullptr restores the dialogs.
using StationConfirmFunction = bool (*)(QWidget* window, const QString& warning);
using StationSavePathFunction = QString (*)(QWidget* window, bool json);
void SetStationConfirmFunction(StationConfirmFunction confirm);
void SetStationSavePathFunction(StationSavePathFunction savePath);

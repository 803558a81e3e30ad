// The main window "Dashboard" in Qt Widgets: its controls built from the layout table
// (app/main_window_layout.h), its events forwarded to the main window's steps
// (app/dashboard.h), its buttons mirroring the state those steps give, and the modal
// dialog that a call-group button opens. Everything here runs on the user-interface
// thread; only the audio output's completion arrives from another, as a posted event.
#pragma once

class QWidget;
struct Dashboard;

// Builds the main window with its controls and the clock and registers it as the owner
// of the audio output's completion notice; it is not shown yet. The start-up step runs
// when it is first shown; deleting it runs the clean-up step. One at a time.
QWidget* CreateMainWindow();

// The main window while it exists, else nullptr.
QWidget* TheMainWindow();

// The steps' side of the main window.
const Dashboard& TheDashboard();

// The main window "Dashboard" in Qt Widgets: its controls built from the layout table, its
// events forwarded to the main window's steps (app/dashboard.h), its buttons showing their
// state, and the modal dialog a call-group button opens. User-interface thread only.
#pragma once

class QWidget;
struct Dashboard;

// Builds the main window with its controls, the clock and the Station button, and registers it as the owner
// of the audio output's completion notice; it is not shown yet. The start-up step runs
// when it is first shown; deleting it runs the clean-up step. One at a time.
QWidget* CreateMainWindow();

// The main window while it exists, else nullptr.
QWidget* TheMainWindow();

// The steps' side of the main window.
const Dashboard& TheDashboard();

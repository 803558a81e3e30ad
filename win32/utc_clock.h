// The UTC clock of the main window: the label "UTC" over a bordered display of the time in a
// large font, made when the window is created and released when it goes.
#pragma once

#include <windows.h>

// Creates the label, the display and its font; a part that cannot be made is said in an
// "Error" box owned by `mainWindow`, and the window goes on without the clock.
void CreateUtcClock(HWND mainWindow);

// Shows `text` (the dashboard's clock text); nothing without a display.
void ShowUtcClockText(const char* text);

// Deletes the font and forgets the controls, which go with the window.
void ReleaseUtcClock();

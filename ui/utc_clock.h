// The UTC clock of the main window in Qt Widgets: a "UTC" label over a bordered display in
// a 40-pixel font, created with the main window, showing the text the clock's steps give,
// released when the main window goes. User-interface thread only.
#pragma once

#include <QRect>

#include "app/main_window_layout.h"

class QWidget;

// In the main window's client area, pixels.
inline constexpr QRect UtcLabelGeometry{UtcLabelRect.X, UtcLabelRect.Y, UtcLabelRect.Width,
                                        UtcLabelRect.Height};
inline constexpr QRect ClockDisplayGeometry{ClockDisplayRect.X, ClockDisplayRect.Y,
                                            ClockDisplayRect.Width, ClockDisplayRect.Height};

// Makes the label and the display as children of `mainWindow`, after its other controls,
// and the display's font.
void CreateUtcClock(QWidget* mainWindow);

// Shows `text` on the display, if there is one.
void ShowUtcClockText(const char* text);

// Deletes the font and forgets the controls, which go with the main window.
void ReleaseUtcClock();

// The display, or nullptr while there is no clock.
QWidget* UtcClockDisplay();

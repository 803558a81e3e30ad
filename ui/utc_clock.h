// The UTC clock of the main window: a "UTC" label over a bordered display of HH:MM:SS in
// a 40-pixel font. Created with the main window, rewritten on every tick of its one-second
// timer, released when the main window goes. User-interface thread only.
#pragma once

#include <QRect>

class QWidget;

inline constexpr int IDC_UTC_LABEL = 4137;
inline constexpr int ClockFontPixels = 40;
inline constexpr char ClockFontFamily[] = "Segoe UI";
// In the main window's client area, pixels.
inline constexpr QRect UtcLabelGeometry{400, 143, 200, 20};
inline constexpr QRect ClockDisplayGeometry{400, 170, 200, 56};

// Makes the label and the display as children of `mainWindow`, after its other controls,
// and the display's font; the display reads "00:00:00".
void CreateUtcClock(QWidget* mainWindow);

// Formats hour, minute and second (UTC) as "%02d:%02d:%02d" and shows it on the display.
void UpdateUtcClock(int hour, int minute, int second);

// Deletes the font and forgets the controls, which go with the main window; the clock
// text becomes empty.
void ReleaseUtcClock();

// The text last formatted: "00:00:00" after creation, empty after release.
const char* UtcClockText();

// The display, or nullptr while there is no clock.
QWidget* UtcClockDisplay();

// Dialog units to pixels, as the platform converts a dialog template: the horizontal base
// unit is the average width of the 52 letters A-Z a-z in the dialog's font (rounded), the
// vertical one the font's height; x = dlu * base / 4 and y = dlu * base / 8, rounded.
#pragma once

class QFont;
class QRect;

struct DialogBaseUnits {
  int X;  // pixels per 4 horizontal dialog units
  int Y;  // pixels per 8 vertical dialog units
};

// The base units of `font`.
DialogBaseUnits MeasureDialogBaseUnits(const QFont& font);

// dlu * base / divisor, rounded to the nearest pixel, halves away from zero.
int ScaleDialogUnits(int dlu, int base, int divisor);

// A rectangle given in dialog units (left, top, width, height) in pixels.
QRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits base);

// Dialog base units from font metrics, and the conversion of template rectangles.
#include "ui/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // (width / 26 + 1) / 2 is width / 52 rounded, in the platform's integer steps.
  return DialogBaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

int ScaleDialogUnits(int dlu, int base, int divisor) {
  const long long product = static_cast<long long>(dlu) * base;
  const long long half = divisor / 2;
  const long long rounded = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
  return static_cast<int>(rounded);
}

QRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits base) {
  return QRect(ScaleDialogUnits(x, base.X, 4), ScaleDialogUnits(y, base.Y, 8),
               ScaleDialogUnits(width, base.X, 4), ScaleDialogUnits(height, base.Y, 8));
}

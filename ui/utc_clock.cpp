// The UTC clock's two controls and the display's font.
#include "ui/utc_clock.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

#include "ui/controls.h"

namespace {

QLabel* utcLabel = nullptr;
QLabel* clockDisplay = nullptr;
QFont* clockFont = nullptr;

}  // namespace

void CreateUtcClock(QWidget* mainWindow) {
  utcLabel = new QLabel(QString::fromLatin1(UtcLabelCaption), mainWindow);
  SetControlId(utcLabel, "IDC_UTC_LABEL", IDC_UTC_LABEL);
  utcLabel->setGeometry(UtcLabelGeometry);
  utcLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  utcLabel->setWordWrap(true);

  clockDisplay = new QLabel(mainWindow);
  SetControlId(clockDisplay, nullptr, 0);
  clockDisplay->setGeometry(ClockDisplayGeometry);
  clockDisplay->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  clockDisplay->setWordWrap(true);
  // A one-pixel border, and the default colours of a static control inside it.
  clockDisplay->setFrameStyle(QFrame::Box | QFrame::Plain);
  clockDisplay->setLineWidth(1);
  clockDisplay->setAutoFillBackground(true);

  // Where the face is missing the system's sans-serif stands in, at the same size.
  clockFont = new QFont();
  clockFont->setFamilies({QString::fromLatin1(ClockFontFamily)});
  clockFont->setStyleHint(QFont::SansSerif);
  clockFont->setPixelSize(ClockFontPixels);
  clockFont->setWeight(QFont::Normal);
  clockDisplay->setFont(*clockFont);
}

void ShowUtcClockText(const char* text) {
  if (clockDisplay != nullptr) clockDisplay->setText(QString::fromLatin1(text));
}

void ReleaseUtcClock() {
  delete clockFont;
  clockFont = nullptr;
  utcLabel = nullptr;
  clockDisplay = nullptr;
}

QWidget* UtcClockDisplay() { return clockDisplay; }

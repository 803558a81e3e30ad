// The UTC clock: its two controls, the display's font and the text last shown.
#include "ui/utc_clock.h"

#include <QFont>
#include <QLabel>
#include <QWidget>
#include <cstdio>

#include "ui/controls.h"

namespace {

QLabel* utcLabel = nullptr;
QLabel* clockDisplay = nullptr;
QFont* clockFont = nullptr;
char clockText[16] = "";

void ShowClockText() {
  if (clockDisplay != nullptr) clockDisplay->setText(QString::fromLatin1(clockText));
}

}  // namespace

void CreateUtcClock(QWidget* mainWindow) {
  utcLabel = new QLabel(QStringLiteral("UTC"), mainWindow);
  SetControlId(utcLabel, "IDC_UTC_LABEL", IDC_UTC_LABEL);
  utcLabel->setGeometry(UtcLabelGeometry);
  utcLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  utcLabel->setWordWrap(true);

  clockDisplay = new QLabel(QStringLiteral("00:00:00"), mainWindow);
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

  std::snprintf(clockText, sizeof clockText, "%s", "00:00:00");
  ShowClockText();
}

void UpdateUtcClock(int hour, int minute, int second) {
  std::snprintf(clockText, sizeof clockText, "%02d:%02d:%02d", hour, minute, second);
  ShowClockText();
}

void ReleaseUtcClock() {
  delete clockFont;
  clockFont = nullptr;
  utcLabel = nullptr;
  clockDisplay = nullptr;
  clockText[0] = '\0';
}

const char* UtcClockText() { return clockText; }

QWidget* UtcClockDisplay() { return clockDisplay; }

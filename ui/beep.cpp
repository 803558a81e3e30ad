// The replaceable beep, the platform's own by default.
#include "ui/beep.h"

#include <QApplication>

namespace {

void PlatformBeep() { QApplication::beep(); }

BeepFunction currentBeep = nullptr;

}  // namespace

void SetBeepFunction(BeepFunction beep) { currentBeep = beep; }

void MessageBeep() { (currentBeep ? currentBeep : PlatformBeep)(); }

// The replaceable beep, the platform's own by default.
#include "ui/beep.h"

#include <QApplication>

namespace {

void PlatformBeep() { QApplication::beep(); }

SoundBeepFunction currentBeep = nullptr;

}  // namespace

void SetSoundBeepFunction(SoundBeepFunction beep) { currentBeep = beep; }

void SoundBeep() { (currentBeep ? currentBeep : PlatformBeep)(); }

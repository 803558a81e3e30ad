// The replaceable beep, silent until a front end installs its own.
#include "app/beep.h"

namespace {
SoundBeepFunction currentBeep = nullptr;
}  // namespace

void SetSoundBeepFunction(SoundBeepFunction beep) { currentBeep = beep; }

void SoundBeep() {
  if (currentBeep != nullptr) currentBeep();
}

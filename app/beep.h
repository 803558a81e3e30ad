// The simple beep that a pick in a call-type tree sounds, through one replaceable function:
// the front end installs its platform's beep, tests count them. User-interface thread only.
#pragma once

using SoundBeepFunction = void (*)();

// Installs `beep`; nullptr restores the default, which sounds nothing.
void SetSoundBeepFunction(SoundBeepFunction beep);

// Sounds the beep.
void SoundBeep();

// The simple beep that a pick in the call-type tree sounds, through one replaceable
// function so that tests can count beeps. User-interface thread only.
#pragma once

using SoundBeepFunction = void (*)();

// Installs `beep`; nullptr restores the platform's beep.
void SetSoundBeepFunction(SoundBeepFunction beep);

// Sounds the beep.
void SoundBeep();

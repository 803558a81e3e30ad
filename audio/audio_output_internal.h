// Test access to the audio output's state: tests look at the format, the header and the
// saved level, and put the output back to its start-up state between cases.
// User-interface thread only, while no buffer plays.
#pragma once

#include <cstdint>

#include "audio/audio_device.h"

// Back to program start: not open, not ready, no owner, header and level zero.
void ResetAudioOutput();

// The open device, nullptr while none.
AudioDeviceHandle AudioOutputDevice();

// The format of the last OpenAudioOutput.
const AudioFormat& AudioOutputFormat();

// The one buffer header.
AudioBufferHeader& AudioOutputHeader();

// The level saved by SaveOutputLevel; 0 until saved.
std::uint32_t SavedOutputLevel();

// A test sound input under audio/audio_input.h: the test queues the samples it delivers, can
// refuse an open, lose the stream as a server that goes away does, and sets the inputs it
// lists. Test thread only, like the input's own calls.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_input.h"

// Closed, nothing queued, every open accepted, one default input "fake_in".
void FakeAudioInputReset();
// Opens fail with `status` (AudioInputOk: they succeed).
void FakeAudioInputFailOpen(int status);
// Samples the next reads deliver, in order.
void FakeAudioInputQueue(const std::vector<std::int16_t>& samples);
// The open stream is lost: reads give -1 until it is opened again.
void FakeAudioInputLose();
void FakeAudioInputSetInputs(const std::vector<AudioInputInfo>& inputs);

struct FakeAudioInputState {
  bool Open;
  int OpenCount;
  const char* OpenedSource;  // the name of the last open; "" the default
};
FakeAudioInputState FakeAudioInputNow();

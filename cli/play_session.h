// The command line's playback: open the audio output, play one buffer, wait for its end.
// Called on the main thread; the completion arrives from the audio service's thread.
#pragma once

#include <cstdint>

// Installs a notice function that prints one line on standard error, registers the
// waiting thread as the output's owner, opens the output (1 with "Unable To Initialize
// Sound Card" when it cannot), saves its level and sets `level` (0 to 65535; -1 leaves it).
// 0 when a buffer may be played.
int BeginPlaySession(int level);

// After PlayTone, PlayDotting or TransmitCurrentBitStream: waits until the buffer of
// `handedSamples` samples (what the play command gave; at 48000 per second) has finished, at
// most its own length and a margin, then restores the level unless the connection is gone
// or the buffer did not finish in time (a hung server would not answer either), and
// closes the output.
// 0 when the buffer played whole; 1 with one line on standard error when it was refused,
// failed, interrupted or did not finish in time.
int FinishPlaySession(std::int32_t handedSamples);

// The command line's playback: open the audio output, play one buffer, wait for its end.
// Called on the main thread; the completion arrives from the audio service's thread.
#pragma once

// Installs a notice function that prints one line on standard error, registers the
// waiting thread as the output's owner, opens the output (1 with "Unable To Initialize
// Sound Card" when it cannot), saves its level and sets `level` (0 to 65535; -1 leaves it).
// 0 when a buffer may be played.
int BeginPlaySession(int level);

// After PlayTone, PlayDotting or TransmitCurrentBitStream: waits, bounded, until the
// buffer has finished, then restores the level and closes the output. 0 when the buffer
// played whole; 1 with a message when it was refused, failed or interrupted.
int FinishPlaySession();

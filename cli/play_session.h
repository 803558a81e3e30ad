// The command line's playback: open the audio output, play one buffer, wait for its end.
// Called on the main thread; the completion arrives from the audio service's thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Installs a notice function that prints one line on standard error, registers the
// waiting thread as the output's owner, opens the output on `device` (a name as
// ListOutputDevices gives it; empty for the sound server's routing), saves its level and
// sets `level` (0 to 65535; -1 leaves it). 0 when a buffer may be played; 1 with "Unable
// To Initialize Sound Card" and a line naming the server it tried when the output cannot
// be opened, with "no such output device" and the name when the server has none of that
// name, or with "the sound server stopped answering" when the server let the level
// request time out (or went away) after the open.
int BeginPlaySession(int level, std::string_view device = {});

// After PlayTone, PlayDotting or TransmitCurrentBitStream: waits until the buffer of
// `handedSamples` samples (what the play command gave; at SampleRateHz) has finished, at
// most its own length, the latency the server reports for the stream and a margin, then
// restores the level unless the connection is gone or the buffer did not finish in time
// (a hung server would not answer either), and closes the output.
// 0 when the buffer played whole; 1 with one line on standard error when it was refused,
// failed, interrupted or did not finish in time (saying how long it waited).
int FinishPlaySession(std::int32_t handedSamples);

// A session that plays buffer after buffer while its thread goes on (station, call): whether
// the buffer handed last has ended since the last ask, its end then handled as
// FinishPlaySession does ("Playback interrupted" when cut short); and the end of the
// session, the level restored while the server answers and the output closed.
bool TakePlaybackEnd();
void ClosePlaySession();

// Whether the last session's output was lost (its server went away or stopped answering)
// when the session ended.
bool PlayLostItsOutput();

// The `devices` listing: a line per output of the sound server, four fields separated by
// tabs: "output", its name, its description (tabs and line ends in it as blanks), and
// "default" for the one the server plays on without a name, else nothing; name and
// description as EscapeTerminalText writes them. 0 with the lines in `listing`, 1 with
// "Unable To Initialize Sound Card" and the server it tried on standard error when the
// server cannot be asked.
int ListOutputDevices(std::string& listing);

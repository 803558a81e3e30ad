// The sound card: one output in the ProgramSampleFormat, one buffer at a time. A ready
// flag serialises all playback; a request while a buffer plays is refused, not queued.
// The end of a buffer is posted to the owner as WM_PLAYBACK_DONE. Every operation but
// AudioOutputCallback is called on the user-interface thread.
#pragma once

#include <cstdint>

#include "audio/audio_device.h"
#include "encoding/modem.h"

// The first message number free for a program's own use (WM_APP on Windows, where that
// name is a macro of the system headers and so cannot be a name here).
inline constexpr unsigned PrivateMessageBase = 0x8000;
inline constexpr unsigned WM_PLAYBACK_DONE = PrivateMessageBase + 2;  // wParam 1, lParam 0

// How the owner (the main window, or the command line's waiting thread) is told that a
// buffer finished. Called on the audio service's thread: it must only post and return.
using PostMessageFunction = void (*)(unsigned message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

// Registers the owner; set before OpenAudioOutput. nullptr: nobody is told.
void SetAudioOutputOwner(PostMessageFunction post);

// How the output shows its refusals and failures: a text and a caption for a modal notice
// of the main window, returning once it has been dismissed. User-interface thread.
using AudioOutputNoticeFunction = void (*)(const char* text, const char* caption);

// Installs `notice` (the program's notice function installs its own, app/notice.h);
// nullptr restores the default, one line "caption: text" on stderr. User-interface thread.
void SetAudioOutputNotice(AudioOutputNoticeFunction notice);

// Names the output device that OpenAudioOutput and EnsureAudioOutputOpen open from now on:
// a name as AudioDeviceListOutputs gives it, or nullptr or "" for the sound system's own
// routing (the start-up choice). User-interface thread, while the output is closed.
void SetAudioOutputDevice(const char* name);

// What OpenAudioOutput gives when the device named by SetAudioOutputDevice is not there.
inline constexpr int AudioOutputNoSuchDevice = -2;

// Opens the default output, or the one SetAudioOutputDevice named. 0 when open (the output
// is then ready), AudioOutputNoSuchDevice for a named device that is not there, -1 when
// it cannot be opened otherwise.
int OpenAudioOutput();

// User-interface thread, before a request to play: when the output is not open, or its
// device has lost its connection (the sound server went away or dropped the stream),
// closes what is left and opens the output again, then saves the level if none was read
// yet. An open, healthy output, idle or busy, is left as it is. 0 when the output is
// open, -1 when it cannot be opened (the output is then not ready); it shows nothing,
// the caller says so.
int EnsureAudioOutputOpen();

// User-interface thread. True when the output has a device and that device has lost its
// connection: nothing plays until EnsureAudioOutputOpen. False while no device is open.
bool IsAudioOutputLost();

// How long after its own length a buffer's end may still come, in milliseconds (rounded
// up): the latency the sound server reports for the device's stream, 0 where it reports
// none or no device is open. Asks the server nothing. User-interface thread.
std::uint32_t AudioOutputLatencyMs();

// Remembers the device's current level, for RestoreOutputLevel. Needs an open device; a
// read that fails keeps what an earlier one saved.
void SaveOutputLevel();

// True when the ready flag is 1: the device was opened and no buffer plays, so the
// SampleBuffer may be written. Any thread; stable only on the user-interface thread.
bool IsAudioOutputReady();

// The most samples one buffer may hold: the program's SampleBuffer.
inline constexpr std::int32_t MaxPlaySamples = SampleBufferCapacity;

// Plays `count` samples from `samples`, which must stay valid and unwritten until the
// buffer has finished; a count below 0 plays none, one above MaxPlaySamples plays
// MaxPlaySamples. Refuses with "Busy playing buffer" while a buffer plays; "Prepare
// failed" and "Write failed" leave the output ready again.
void PlaySamples(const std::int16_t* samples, std::int32_t count);

// The device's completion callback, on the audio service's thread: for Done it marks
// the output ready (and remembers whether the buffer was cut short because the sound
// server went away) and posts WM_PLAYBACK_DONE; for Close it forgets the device. It takes
// no lock, calls no device function and waits for nothing.
void AudioOutputCallback(AudioDeviceHandle device, AudioDeviceMessage message,
                         std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2);

// On WM_PLAYBACK_DONE: unprepares the header if it is prepared and done. A header that
// is not done (a newer buffer already playing) is left alone. If the buffer was cut short
// because the sound server went away, shows "Playback interrupted" / "Audio".
void ReleaseFinishedBuffer();

// Puts `level` (0 to 65535) on both channels; dropped while the device is not open.
void SetOutputLevel(std::uint16_t level);

// Writes back the level saved at start; only while the device is open, and only a level
// that was read: when none could be, the device's level is left alone.
void RestoreOutputLevel();

// Releases a finished header and closes the device. A playing buffer is not stopped: the
// device then refuses to close and plays it out (its completion is still posted), and the
// device handle stays set. Clear the owner afterwards if it goes away.
void CloseAudioOutput();

// The small device layer under the audio output, shaped after what it asks of the
// platform: list the outputs, open the default output or a chosen one in a given format; prepare, write and unprepare one
// buffer; a completion callback from another thread; close; read and write a 32-bit level
// of two 16-bit channels (low word left, high word right; a mono stream uses the low word).
// One implementation file per backend, chosen at build time (KOVRA_SOUND_BACKEND):
// audio_device_pulse.cpp for Linux, audio_device_winmm.cpp for Windows, and
// tests/fakes/fake_audio_device.cpp for the tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct AudioDevice;  // defined by each backend
using AudioDeviceHandle = AudioDevice*;

struct AudioFormat {
  std::uint16_t FormatTag;  // 1: PCM
  std::uint16_t Channels;
  std::uint32_t SamplesPerSec;
  std::uint32_t AvgBytesPerSec;
  std::uint16_t BlockAlign;
  std::uint16_t BitsPerSample;
  std::uint16_t CbSize;
};

inline constexpr std::uint32_t AudioBufferDone = 0x1;      // the device has finished it
inline constexpr std::uint32_t AudioBufferPrepared = 0x2;  // between prepare and unprepare

struct AudioBufferHeader {
  const std::int16_t* Data;
  std::uint32_t BufferLength;  // bytes
  std::uint32_t Flags;         // AudioBufferDone, AudioBufferPrepared
  std::uint32_t Loops;
};

// The device marks a header done on its own thread while the user-interface thread may
// look at it, so Flags is only ever touched through these.
inline std::uint32_t LoadBufferFlags(AudioBufferHeader& header) {
  return std::atomic_ref<std::uint32_t>(header.Flags).load();
}
inline void StoreBufferFlags(AudioBufferHeader& header, std::uint32_t flags) {
  std::atomic_ref<std::uint32_t>(header.Flags).store(flags);
}
inline void SetBufferFlags(AudioBufferHeader& header, std::uint32_t flags) {
  std::atomic_ref<std::uint32_t>(header.Flags).fetch_or(flags);
}
inline void ClearBufferFlags(AudioBufferHeader& header, std::uint32_t flags) {
  std::atomic_ref<std::uint32_t>(header.Flags).fetch_and(~flags);
}

enum class AudioDeviceMessage { Open, Done, Close };

// param2 of Done: the buffer played whole, or it ended early because the sound server
// went away (or dropped the stream) while it played.
inline constexpr std::uintptr_t AudioBufferPlayed = 0;
inline constexpr std::uintptr_t AudioBufferInterrupted = 1;

// param1 is the finished header for Done. Called on a thread of the device's own.
using AudioDeviceCallback = void (*)(AudioDeviceHandle device, AudioDeviceMessage message,
                                     std::uintptr_t instance, std::uintptr_t param1,
                                     std::uintptr_t param2);

inline constexpr int AudioDeviceOk = 0;
inline constexpr int AudioDeviceError = 1;         // refused, or the device is gone
inline constexpr int AudioDeviceStillPlaying = 2;  // the header is queued: not now
inline constexpr int AudioDeviceNoSuchOutput = 3;  // the output chosen by name is not there

// Chooses the output that the next AudioDeviceOpen plays on: a name as
// AudioDeviceListOutputs gives it (copied), or nullptr or "" for the system's own routing,
// which the desktop's mixer changes. An open on a name the system does not know gives
// AudioDeviceNoSuchOutput. User-interface thread, while no device is open.
void AudioDeviceChooseOutput(const char* name);

// One output of the system.
struct AudioOutputInfo {
  char Name[256];         // what AudioDeviceChooseOutput takes
  char Description[256];  // as the desktop's mixer shows it; cut short if longer
  bool IsDefault;         // where the system's routing plays
};

// Asks the system for its outputs: fills the first `capacity` entries of `outputs` and
// gives how many there are, which may be more; -1 when the system cannot be asked. An
// output whose name does not fit Name is left out. User-interface thread; bounded as an
// open is.
int AudioDeviceListOutputs(AudioOutputInfo* outputs, int capacity);

// Each returns AudioDeviceOk or a non-zero error. All but the callback run on the
// user-interface thread. Open reports Open, a buffer's end is reported as Done with its
// header (marked AudioBufferDone first), and a close as Close, through `callback`.
// Unprepare and Close refuse with AudioDeviceStillPlaying while a buffer plays; a
// playing buffer is never cut short by them.
int AudioDeviceOpen(AudioDeviceHandle* device, const AudioFormat& format,
                    AudioDeviceCallback callback, std::uintptr_t instance);
int AudioDevicePrepare(AudioDeviceHandle device, AudioBufferHeader* header);
int AudioDeviceWrite(AudioDeviceHandle device, AudioBufferHeader* header);
int AudioDeviceUnprepare(AudioDeviceHandle device, AudioBufferHeader* header);
int AudioDeviceClose(AudioDeviceHandle device);
int AudioDeviceGetVolume(AudioDeviceHandle device, std::uint32_t* level);
int AudioDeviceSetVolume(AudioDeviceHandle device, std::uint32_t level);

// True when `device` can no longer play: the sound server went away, dropped the stream or
// let a request time out (a buffer that was playing has then been reported Done,
// interrupted), or the handle is not an open device. Only a close and a new open help
// then. User-interface thread.
bool AudioDeviceIsLost(AudioDeviceHandle device);

// How long after its own length a buffer's end may still come, in microseconds: the
// largest latency the sound server has reported for the stream since the open, 0 where
// the system reports none, and the silence the device plays before each buffer, if any.
// It asks the server nothing, so it answers at once also when the server does not.
// User-interface thread.
int AudioDeviceGetLatency(AudioDeviceHandle device, std::uint32_t* microseconds);

// Names the sound server an open or a listing tries, for a message when it cannot be
// reached, as "the <kind> sound server at <address>", with the address as the system's
// settings give it (not made fit for a terminal); "" where there is no server to name.
// Cut short to `capacity` bytes with its terminating zero. Any thread.
void AudioDeviceDescribeServer(char* text, std::size_t capacity);

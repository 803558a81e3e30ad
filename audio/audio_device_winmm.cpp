// The device layer on WinMM: the default wave output (WAVE_MAPPER) with a callback function,
// the layer's one buffer header mapped onto one WAVEHDR (its samples, then a short silence
// that Wine may hold back in their place), and WinMM's WOM_OPEN, WOM_DONE and WOM_CLOSE,
// which come from threads of its own, handed on to the layer's callback. WinMM never ends
// a buffer whose sound server went away, so a timer follows each one's playing position
// and ends it once that stops.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/winmm_devices.h"

struct AudioDevice {
  // Set by the open, cleared by the close; the callback reads it to drop a message of a
  // device closed before.
  std::atomic<HWAVEOUT> Wave;
  AudioDeviceCallback Callback;
  std::uintptr_t Instance;
  // What WinMM is given for the layer's header: its data followed by PadBytes of
  // silence (a buffer of none stays empty), and its loops.
  WAVEHDR Header;
  // The data WinMM plays: a copy of the header's, then the silence.
  std::vector<char> Padded;
  DWORD PadBytes;  // the open format's TrailingSilenceMs, in whole blocks
  AudioBufferHeader* Mapped;  // the layer's header behind Header, between prepare and unprepare
  // Written on the user-interface thread before a write, cleared by WOM_DONE or by the
  // timer, whichever takes it first: that one reports the buffer.
  std::atomic<AudioBufferHeader*> Playing;
  // WinMM tells nobody that a device went away: a call that answers MMSYSERR_NODRIVER
  // (its driver is gone), or a buffer whose playing position has stopped short of its
  // end, is the only sign, and it is remembered until the close. Set on the
  // user-interface thread or the timer's, read on the user-interface thread.
  std::atomic<bool> Lost;
  HANDLE Closed;  // set by WOM_CLOSE
  DWORD BytesPerSec;  // the open format's, for a buffer's length in time
  DWORD BlockAlign;
  // The periodic timer of the last write, on the default timer queue; created and deleted
  // on the user-interface thread only, so that a new write never meets an old timer's
  // callback.
  HANDLE Timer;
  // What the timer follows of the playing buffer. Set on the user-interface thread before
  // the timer starts, then touched by the timer's callback only (one at a time, on the
  // timer thread).
  DWORD StartPosition;    // the device's position in bytes before the write
  ULONGLONG WrittenAt;    // GetTickCount64 at the write
  DWORD Played;           // bytes of the buffer played, as last seen
  ULONGLONG AdvancedAt;   // when Played last grew (or the write)
  // The most the playing position has been seen behind the clock since the open, in
  // milliseconds: the sound server's latency, as far as WinMM shows it. Written by the
  // timer's callback, read on the user-interface thread.
  std::atomic<DWORD> LagMs;
};

namespace {

// WinMM reports WOM_CLOSE before waveOutClose returns; the wait only bounds a driver that
// does not.
constexpr DWORD CloseReportTimeoutMs = 1000;
// Wine's WinMM held back the last 240, 480 or 720 samples (5 to 15 ms at 48000 Hz) of a
// buffer that followed another on the same device, in 11 of 20 runs: they never reached the
// server while no buffer came after them, and a call lost its end. So WinMM is given each
// buffer with this much silence after it, of which at most 720 samples were seen held
// back then; the buffer's WOM_DONE, and so its end, comes that much later.
constexpr DWORD TrailingSilenceMs = 40;
// How often the timer looks at the playing position.
constexpr DWORD PositionCheckMs = 100;
// How long the playing position may stand still short of the buffer's end (or at its end
// without WOM_DONE) before the buffer is ended as interrupted and the device counted as
// lost. Under Wine the position moves on at every look, also on a loaded 2-core machine
// (at most 55 ms apart, looked at every 50 ms), from the write on; it stops at once, and
// its query still answers in under a millisecond, when the server is killed or frozen.
// A sink of long latency (a stock null sink: WOM_DONE about 0.5 to 0.8 s after a buffer's
// length under Wine) only makes it move on for longer.
constexpr DWORD StallBoundMs = 750;

// The one device; in use between a successful open and its close.
AudioDevice device{};
bool deviceInUse = false;

bool IsOpen(AudioDeviceHandle handle) { return handle == &device && deviceInUse; }

// The product name of the output the next open plays on; empty for WAVE_MAPPER, which
// follows the system's choice of output.
std::string chosenOutput;

// The number of the output whose product name is `name`, or -1.
int OutputNumber(const std::string& name) {
  const UINT count = waveOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    WAVEOUTCAPSA caps{};
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The layer's result for a WinMM result, remembering a driver that has gone.
// User-interface thread.
int Result(AudioDevice& d, MMRESULT result) {
  if (result == MMSYSERR_NOERROR) return AudioDeviceOk;
  if (result == MMSYSERR_NODRIVER) d.Lost.store(true);
  if (result == WAVERR_STILLPLAYING) return AudioDeviceStillPlaying;
  return AudioDeviceError;
}

// `bytes` of the open format in milliseconds, rounded down.
ULONGLONG BytesToMs(const AudioDevice& d, ULONGLONG bytes) {
  return d.BytesPerSec == 0 ? 0 : bytes * 1000 / d.BytesPerSec;
}

// The device's playing position in bytes since the open, as WinMM reports it in bytes,
// samples or milliseconds (a driver may answer in another unit than the one asked for);
// false when it reports none of them.
bool PositionBytes(const AudioDevice& d, DWORD& bytes) {
  MMTIME time{};
  time.wType = TIME_BYTES;
  if (waveOutGetPosition(d.Wave.load(), &time, sizeof time) != MMSYSERR_NOERROR) return false;
  switch (time.wType) {
    case TIME_BYTES:
      bytes = time.u.cb;
      return true;
    case TIME_SAMPLES:
      bytes = time.u.sample * d.BlockAlign;
      return true;
    case TIME_MS:
      bytes = static_cast<DWORD>(ULONGLONG{time.u.ms} * d.BytesPerSec / 1000);
      return true;
    default:
      return false;
  }
}

// Cancels the write's timer, waiting for a callback of it that has already begun.
// User-interface thread (never the timer's own: the wait would never end).
void CancelDoneTimer(AudioDevice& d) {
  if (d.Timer == nullptr) return;
  DeleteTimerQueueTimer(nullptr, d.Timer, INVALID_HANDLE_VALUE);
  d.Timer = nullptr;
}

// A lost device may still hold the header in WinMM's queue, which neither an unprepare
// nor a close takes back: the reset returns it (its late WOM_DONE finds nothing playing).
// User-interface thread.
void ReleaseLostHeader(AudioDevice& d) {
  if (d.Lost.load() && d.Mapped != nullptr) waveOutReset(d.Wave.load());
}

// The timer's callback, on the timer queue's thread, every PositionCheckMs while the
// buffer plays. While the playing position moves on towards the buffer's end the buffer
// plays, however long the server's latency; it also notes how far the position is behind
// the clock. A buffer whose position has not moved for StallBoundMs and that WOM_DONE has
// not taken never ends: it is reported done, interrupted, and the device lost, as when a
// sound server goes away. A driver that reports no position is given the buffer's length
// and the silence before that bound starts. Asks WinMM only for the position (the device
// is neither closed nor unprepared while the timer runs) and takes no lock of its own.
void CALLBACK OnPositionCheck(PVOID instance, BOOLEAN) {
  auto& d = *static_cast<AudioDevice*>(instance);
  if (d.Playing.load() == nullptr) return;
  const ULONGLONG now = GetTickCount64();
  const DWORD length = d.Header.dwBufferLength;
  DWORD position = 0;
  if (PositionBytes(d, position)) {
    const DWORD played = std::min(static_cast<DWORD>(position - d.StartPosition), length);
    if (played > d.Played) {
      d.Played = played;
      d.AdvancedAt = now;
      const ULONGLONG elapsed = now - d.WrittenAt;
      const ULONGLONG playedMs = BytesToMs(d, played);
      const ULONGLONG behind = elapsed > playedMs ? elapsed - playedMs : 0;
      if (behind > d.LagMs.load()) d.LagMs.store(static_cast<DWORD>(behind));
    }
  } else if (now - d.WrittenAt < BytesToMs(d, length)) {
    d.AdvancedAt = now;
  }
  if (now - d.AdvancedAt < StallBoundMs) return;
  AudioBufferHeader* header = d.Playing.exchange(nullptr);
  if (header == nullptr) return;
  // Lost before done: whoever sees the header done sees the device lost.
  d.Lost.store(true);
  SetBufferFlags(*header, AudioBufferDone);
  if (d.Callback != nullptr) {
    d.Callback(&d, AudioDeviceMessage::Done, d.Instance, reinterpret_cast<std::uintptr_t>(header),
               AudioBufferInterrupted);
  }
}

// WinMM's callback, on a thread of WinMM's own (WOM_CLOSE may come on the thread that
// closes). Calls no WinMM function: it marks the header done and hands the message on.
void CALLBACK OnWaveOut(HWAVEOUT wave, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  auto& d = *reinterpret_cast<AudioDevice*>(instance);
  // WOM_OPEN may come before waveOutOpen has given the handle.
  if (message != WOM_OPEN && wave != d.Wave.load()) return;
  switch (message) {
    case WOM_OPEN:
      if (d.Callback != nullptr) d.Callback(&d, AudioDeviceMessage::Open, d.Instance, 0, 0);
      return;
    case WOM_DONE: {
      AudioBufferHeader* header = d.Playing.exchange(nullptr);
      if (header == nullptr) return;
      SetBufferFlags(*header, AudioBufferDone);
      if (d.Callback != nullptr) {
        d.Callback(&d, AudioDeviceMessage::Done, d.Instance,
                   reinterpret_cast<std::uintptr_t>(header), AudioBufferPlayed);
      }
      return;
    }
    case WOM_CLOSE:
      if (d.Callback != nullptr) d.Callback(&d, AudioDeviceMessage::Close, d.Instance, 0, 0);
      SetEvent(d.Closed);
      return;
    default:
      return;
  }
}

}  // namespace

// User-interface thread. The format goes to WinMM as it is; WinMM refuses what the
// device cannot play.
int AudioDeviceOpen(AudioDeviceHandle* handle, const AudioFormat& format,
                    AudioDeviceCallback callback, std::uintptr_t instance) {
  if (handle == nullptr || deviceInUse) return AudioDeviceError;
  AudioDevice& d = device;
  d.Wave.store(nullptr);
  d.Callback = callback;
  d.Instance = instance;
  d.Header = WAVEHDR{};
  d.Mapped = nullptr;
  d.Playing.store(nullptr);
  d.Lost.store(false);
  d.BytesPerSec = format.AvgBytesPerSec;
  d.BlockAlign = format.BlockAlign;
  d.LagMs.store(0);
  d.PadBytes = 0;
  if (format.BlockAlign != 0) {
    const DWORD blocks = format.AvgBytesPerSec / format.BlockAlign * TrailingSilenceMs / 1000;
    d.PadBytes = blocks * format.BlockAlign;
  }
  d.Timer = nullptr;
  if (d.Closed == nullptr) d.Closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (d.Closed == nullptr) return AudioDeviceError;
  ResetEvent(d.Closed);

  WAVEFORMATEX wave{};
  wave.wFormatTag = format.FormatTag;
  wave.nChannels = format.Channels;
  wave.nSamplesPerSec = format.SamplesPerSec;
  wave.nAvgBytesPerSec = format.AvgBytesPerSec;
  wave.nBlockAlign = format.BlockAlign;
  wave.wBitsPerSample = format.BitsPerSample;
  wave.cbSize = format.CbSize;
  // WOM_OPEN may arrive before waveOutOpen returns, so the device is set up first.
  UINT output = WAVE_MAPPER;
  if (!chosenOutput.empty()) {
    const int number = OutputNumber(chosenOutput);
    if (number < 0) return AudioDeviceNoSuchOutput;
    output = static_cast<UINT>(number);
  }
  HWAVEOUT opened = nullptr;
  if (waveOutOpen(&opened, output, &wave, reinterpret_cast<DWORD_PTR>(OnWaveOut),
                  reinterpret_cast<DWORD_PTR>(&d), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    return AudioDeviceError;
  }
  d.Wave.store(opened);
  deviceInUse = true;
  *handle = &d;
  return AudioDeviceOk;
}

// User-interface thread. The one WAVEHDR takes a copy of the header's data with the
// trailing silence after it, and its loops; the header's data is read only here.
int AudioDevicePrepare(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  // WinMM reads the WAVEHDR and its data while a buffer plays, so they are not touched then.
  if (d.Lost.load() || d.Playing.load() != nullptr || (d.Mapped != nullptr && d.Mapped != header)) {
    return AudioDeviceError;
  }
  const DWORD length = header->BufferLength;
  const DWORD padded = length == 0 ? 0 : length + d.PadBytes;
  if (padded < length) return AudioDeviceError;  // past what a WAVEHDR can say
  try {
    d.Padded.assign(padded, 0);
  } catch (const std::bad_alloc&) {
    return AudioDeviceError;
  }
  if (length != 0) std::memcpy(d.Padded.data(), header->Data, length);
  d.Header = WAVEHDR{};
  // WinMM refuses a buffer without data even when it is empty: an empty one keeps the
  // header's, of which nothing is read.
  d.Header.lpData = length == 0 ? reinterpret_cast<LPSTR>(const_cast<std::int16_t*>(header->Data))
                                : d.Padded.data();
  d.Header.dwBufferLength = padded;
  d.Header.dwLoops = header->Loops;
  const int result = Result(d, waveOutPrepareHeader(d.Wave.load(), &d.Header, sizeof d.Header));
  if (result != AudioDeviceOk) return result;
  d.Mapped = header;
  SetBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

// User-interface thread. An empty buffer is done inside waveOutWrite, so the header is
// marked playing before the call. The timer starts before the write, so that its bound
// passes before that of a caller who starts waiting once the write has returned; a timer
// that cannot be made refuses the write, since nothing could end the buffer then. The
// position before the write is where the buffer starts: WinMM counts on from the last.
int AudioDeviceWrite(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr || header != device.Mapped ||
      (LoadBufferFlags(*header) & AudioBufferPrepared) == 0) {
    return AudioDeviceError;
  }
  AudioDevice& d = *handle;
  // Only this thread sets Playing, so nothing can start playing between the test and the
  // store. The last buffer's timer (WOM_DONE beat it) goes first: its callback must not
  // find the new buffer.
  if (d.Lost.load() || d.Playing.load() != nullptr) return AudioDeviceError;
  CancelDoneTimer(d);
  ClearBufferFlags(*header, AudioBufferDone);
  d.StartPosition = 0;
  PositionBytes(d, d.StartPosition);
  d.WrittenAt = GetTickCount64();
  d.Played = 0;
  d.AdvancedAt = d.WrittenAt;
  d.Playing.store(header);
  if (!CreateTimerQueueTimer(&d.Timer, nullptr, OnPositionCheck, &d, PositionCheckMs,
                             PositionCheckMs, WT_EXECUTEINTIMERTHREAD)) {
    d.Timer = nullptr;
    d.Playing.store(nullptr);
    return AudioDeviceError;
  }
  const int result = Result(d, waveOutWrite(d.Wave.load(), &d.Header, sizeof d.Header));
  // Nothing plays after a refused write, and an empty buffer has already been reported.
  if (result != AudioDeviceOk || d.Playing.load() == nullptr) CancelDoneTimer(d);
  if (result != AudioDeviceOk) d.Playing.store(nullptr);
  return result;
}

// User-interface thread.
int AudioDeviceUnprepare(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr || header != device.Mapped) return AudioDeviceError;
  AudioDevice& d = *handle;
  if (d.Playing.load() == header) return AudioDeviceStillPlaying;
  CancelDoneTimer(d);
  ReleaseLostHeader(d);
  const int result = Result(d, waveOutUnprepareHeader(d.Wave.load(), &d.Header, sizeof d.Header));
  // A driver that has gone keeps nothing prepared.
  if (result != AudioDeviceOk && !d.Lost.load()) return result;
  d.Mapped = nullptr;
  ClearBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

// User-interface thread. A buffer still playing keeps the device open; otherwise WinMM
// closes it and reports WOM_CLOSE, which is waited for, so that Close has been reported
// when this returns. A lost device is let go without a waveOutClose, once WinMM has given
// back a header it may still hold: Wine's PulseAudio driver, closing a stream whose server
// has gone, took the process down with SIGSEGV in 3 of 60 runs on a loaded machine (none
// in 50 without the close). Its handle stays WinMM's until the program ends.
int AudioDeviceClose(AudioDeviceHandle handle) {
  if (!IsOpen(handle)) return AudioDeviceError;
  AudioDevice& d = *handle;
  if (d.Playing.load() != nullptr) return AudioDeviceStillPlaying;
  CancelDoneTimer(d);
  ReleaseLostHeader(d);
  const int result = d.Lost.load() ? AudioDeviceError : Result(d, waveOutClose(d.Wave.load()));
  if (result != AudioDeviceOk && !d.Lost.load()) return result;
  // Without WOM_CLOSE in time (or from a driver that has gone) the close is reported here;
  // a late WOM_CLOSE then finds the handle cleared and is dropped.
  const bool reported =
      result == AudioDeviceOk && WaitForSingleObject(d.Closed, CloseReportTimeoutMs) == WAIT_OBJECT_0;
  d.Wave.store(nullptr);
  if (!reported && d.Callback != nullptr) {
    d.Callback(&d, AudioDeviceMessage::Close, d.Instance, 0, 0);
  }
  d.Mapped = nullptr;
  deviceInUse = false;
  return AudioDeviceOk;
}

// User-interface thread. The level as WinMM reports it: low word left, high word right;
// a device with one level control reports it in the low word.
int AudioDeviceGetVolume(AudioDeviceHandle handle, std::uint32_t* level) {
  if (!IsOpen(handle) || level == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  DWORD value = 0;
  const int result = Result(d, waveOutGetVolume(d.Wave.load(), &value));
  if (result == AudioDeviceOk) *level = value;
  return result;
}

// User-interface thread.
int AudioDeviceSetVolume(AudioDeviceHandle handle, std::uint32_t level) {
  if (!IsOpen(handle)) return AudioDeviceError;
  return Result(*handle, waveOutSetVolume(handle->Wave.load(), level));
}

// User-interface thread.
bool AudioDeviceIsLost(AudioDeviceHandle handle) {
  return !IsOpen(handle) || handle->Lost.load();
}

// User-interface thread, while no device is open.
void AudioDeviceChooseOutput(const char* name) { chosenOutput = name != nullptr ? name : ""; }

// User-interface thread.
int AudioDeviceListOutputs(AudioOutputInfo* outputs, int capacity) {
  return ListWinmmDevices(outputs, capacity, waveOutMessage, waveOutGetNumDevs, waveOutGetDevCapsA);
}

// User-interface thread. WinMM reports no latency, so this is what the timer has seen:
// the most the playing position has been behind the clock, the silence after the
// samples, and how long the timer may take to end a buffer whose position has stopped.
// A buffer's end, played or interrupted, comes no later than that after its length.
int AudioDeviceGetLatency(AudioDeviceHandle handle, std::uint32_t* microseconds) {
  if (!IsOpen(handle) || microseconds == nullptr) return AudioDeviceError;
  const ULONGLONG ms =
      ULONGLONG{handle->LagMs.load()} + TrailingSilenceMs + StallBoundMs + PositionCheckMs;
  *microseconds = static_cast<std::uint32_t>(ms * 1000);
  return AudioDeviceOk;
}

// Any thread. WinMM opens the system's devices, not a server.
void AudioDeviceDescribeServer(char* text, std::size_t capacity) {
  if (capacity > 0) text[0] = '\0';
}

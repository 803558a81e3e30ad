// The device layer on WinMM: the default wave output (WAVE_MAPPER) with a callback function,
// the layer's one buffer header mapped onto one WAVEHDR, and WinMM's WOM_OPEN, WOM_DONE and
// WOM_CLOSE, which come from threads of its own, handed on to the layer's callback.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <string>

#include "audio/audio_device.h"
#include "audio/winmm_devices.h"

struct AudioDevice {
  // Set by the open, cleared by the close; the callback reads it to drop a message of a
  // device closed before.
  std::atomic<HWAVEOUT> Wave;
  AudioDeviceCallback Callback;
  std::uintptr_t Instance;
  // What WinMM is given for the layer's header: the same data, length and loops.
  WAVEHDR Header;
  AudioBufferHeader* Mapped;  // the layer's header behind Header, between prepare and unprepare
  // Written on the user-interface thread before a write, cleared by WOM_DONE.
  std::atomic<AudioBufferHeader*> Playing;
  // WinMM tells nobody that a device went away; a call that answers MMSYSERR_NODRIVER
  // (its driver is gone) is the only sign, and it is remembered until the close.
  bool Lost;
  HANDLE Closed;  // set by WOM_CLOSE
};

namespace {

// WinMM reports WOM_CLOSE before waveOutClose returns; the wait only bounds a driver that
// does not.
constexpr DWORD CloseReportTimeoutMs = 1000;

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
  if (result == MMSYSERR_NODRIVER) d.Lost = true;
  if (result == WAVERR_STILLPLAYING) return AudioDeviceStillPlaying;
  return AudioDeviceError;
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
  d.Lost = false;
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

// User-interface thread. The one WAVEHDR takes the header's data, length and loops.
int AudioDevicePrepare(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr) return AudioDeviceError;
  AudioDevice& d = *handle;
  // WinMM reads the WAVEHDR while a buffer plays, so it is not touched then.
  if (d.Lost || d.Playing.load() != nullptr || (d.Mapped != nullptr && d.Mapped != header)) {
    return AudioDeviceError;
  }
  d.Header = WAVEHDR{};
  d.Header.lpData = reinterpret_cast<LPSTR>(const_cast<std::int16_t*>(header->Data));
  d.Header.dwBufferLength = header->BufferLength;
  d.Header.dwLoops = header->Loops;
  const int result = Result(d, waveOutPrepareHeader(d.Wave.load(), &d.Header, sizeof d.Header));
  if (result != AudioDeviceOk) return result;
  d.Mapped = header;
  SetBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

// User-interface thread. An empty buffer is done inside waveOutWrite, so the header is
// marked playing before the call.
int AudioDeviceWrite(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr || header != device.Mapped ||
      (LoadBufferFlags(*header) & AudioBufferPrepared) == 0) {
    return AudioDeviceError;
  }
  AudioDevice& d = *handle;
  AudioBufferHeader* idle = nullptr;
  if (d.Lost || !d.Playing.compare_exchange_strong(idle, header)) return AudioDeviceError;
  ClearBufferFlags(*header, AudioBufferDone);
  const int result = Result(d, waveOutWrite(d.Wave.load(), &d.Header, sizeof d.Header));
  if (result != AudioDeviceOk) d.Playing.store(nullptr);
  return result;
}

// User-interface thread.
int AudioDeviceUnprepare(AudioDeviceHandle handle, AudioBufferHeader* header) {
  if (!IsOpen(handle) || header == nullptr || header != device.Mapped) return AudioDeviceError;
  AudioDevice& d = *handle;
  if (d.Playing.load() == header) return AudioDeviceStillPlaying;
  const int result = Result(d, waveOutUnprepareHeader(d.Wave.load(), &d.Header, sizeof d.Header));
  // A driver that has gone keeps nothing prepared.
  if (result != AudioDeviceOk && !d.Lost) return result;
  d.Mapped = nullptr;
  ClearBufferFlags(*header, AudioBufferPrepared);
  return AudioDeviceOk;
}

// User-interface thread. A buffer still playing keeps the device open; otherwise WinMM
// closes it and reports WOM_CLOSE, which is waited for, so that Close has been reported
// when this returns. A device whose driver has gone is let go whatever WinMM answers.
int AudioDeviceClose(AudioDeviceHandle handle) {
  if (!IsOpen(handle)) return AudioDeviceError;
  AudioDevice& d = *handle;
  if (d.Playing.load() != nullptr) return AudioDeviceStillPlaying;
  const int result = Result(d, waveOutClose(d.Wave.load()));
  if (result != AudioDeviceOk && !d.Lost) return result;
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
bool AudioDeviceIsLost(AudioDeviceHandle handle) { return !IsOpen(handle) || handle->Lost; }

// User-interface thread, while no device is open.
void AudioDeviceChooseOutput(const char* name) { chosenOutput = name != nullptr ? name : ""; }

// User-interface thread.
int AudioDeviceListOutputs(AudioOutputInfo* outputs, int capacity) {
  return ListWinmmDevices(outputs, capacity, waveOutMessage, waveOutGetNumDevs, waveOutGetDevCapsA);
}

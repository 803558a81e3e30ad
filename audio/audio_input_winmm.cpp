// The sound input on WinMM: a wave input (WAVE_MAPPER, or the input of a product name) that
// sets an event whenever it has filled a buffer, a ring of small buffers that the reader
// empties in order and hands back at once, and no wait longer than the caller allows.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstring>

#include "audio/audio_input.h"
#include "audio/winmm_devices.h"
#include "encoding/modem.h"

namespace {

// Ten milliseconds a buffer, as the libpulse input's fragments, so that a call's end
// reaches the receiver within a few of them; the ring holds a third of a second for a
// reader held up by its output.
constexpr int BufferSamples = 480;
constexpr int BufferCount = 32;
// WinMM tells nobody when the driver's server goes away (Wine's PulseAudio driver): the
// buffers just stop coming. A stream that has filled none for this long is lost.
constexpr ULONGLONG StallTimeoutMs = 3000;

struct Input {
  HWAVEIN Wave;
  HANDLE Filled;  // auto-reset; set by WinMM at the open, at each buffer filled, at the close
  WAVEHDR Headers[BufferCount];
  std::int16_t Samples[BufferCount][BufferSamples];
  int Next;          // the buffer read next: WinMM fills them in the order they were added
  DWORD TakenBytes;  // of Next, already read
  ULONGLONG LastFilledMs;
  bool Lost;
};

// The one stream; the caller's thread.
Input input{};
bool inputOpen = false;

// WinMM's thread sets WHDR_DONE while the reader looks.
bool IsFilled(WAVEHDR& header) {
  return (std::atomic_ref<DWORD>(header.dwFlags).load() & WHDR_DONE) != 0;
}

// The number of the input whose product name is `name`, or -1.
int InputNumber(const char* name) {
  const UINT count = waveInGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR &&
        std::strcmp(name, caps.szPname) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Stops the stream, takes every buffer back from WinMM and closes it.
void TearDown(Input& in, int prepared) {
  waveInReset(in.Wave);
  for (int i = 0; i < prepared; ++i) {
    waveInUnprepareHeader(in.Wave, &in.Headers[i], sizeof in.Headers[i]);
  }
  waveInClose(in.Wave);
  in.Wave = nullptr;
}

// Hands a buffer that has been read back to WinMM; false when WinMM refuses (its driver
// has gone).
bool Requeue(Input& in, WAVEHDR& header) {
  std::atomic_ref<DWORD>(header.dwFlags).fetch_and(~static_cast<DWORD>(WHDR_DONE));
  header.dwBytesRecorded = 0;
  return waveInAddBuffer(in.Wave, &header, sizeof header) == MMSYSERR_NOERROR;
}

}  // namespace

int OpenAudioInput(const char* source) {
  if (inputOpen) return AudioInputError;
  UINT number = WAVE_MAPPER;
  if (source != nullptr && source[0] != '\0') {
    const int found = InputNumber(source);
    if (found < 0) return AudioInputNoSuchSource;
    number = static_cast<UINT>(found);
  }
  Input& in = input;
  if (in.Filled == nullptr) in.Filled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (in.Filled == nullptr) return AudioInputError;

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(ProgramSampleFormat.Channels);
  format.nSamplesPerSec = static_cast<DWORD>(ProgramSampleFormat.RateHz);
  format.wBitsPerSample = static_cast<WORD>(ProgramSampleFormat.BitsPerSample);
  format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  HWAVEIN wave = nullptr;
  if (waveInOpen(&wave, number, &format, reinterpret_cast<DWORD_PTR>(in.Filled), 0,
                 CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    return AudioInputError;
  }
  in.Wave = wave;
  int prepared = 0;
  bool queued = true;
  for (; prepared < BufferCount && queued; ++prepared) {
    WAVEHDR& h = in.Headers[prepared];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(in.Samples[prepared]);
    h.dwBufferLength = sizeof in.Samples[prepared];
    if (waveInPrepareHeader(wave, &h, sizeof h) != MMSYSERR_NOERROR) break;
    queued = waveInAddBuffer(wave, &h, sizeof h) == MMSYSERR_NOERROR;
  }
  if (prepared < BufferCount || !queued || waveInStart(wave) != MMSYSERR_NOERROR) {
    TearDown(in, prepared);
    return AudioInputError;
  }
  in.Next = 0;
  in.TakenBytes = 0;
  in.LastFilledMs = GetTickCount64();
  in.Lost = false;
  inputOpen = true;
  return AudioInputOk;
}

int ReadAudioInput(std::int16_t* samples, int capacity, int timeoutMs) {
  if (!inputOpen || samples == nullptr || capacity <= 0) return -1;
  Input& in = input;
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    int copied = 0;
    // At most one round of the ring at a time, so that a driver that hands empty buffers
    // back at once cannot hold the reader here.
    for (int round = 0; round < BufferCount && copied < capacity && !in.Lost &&
                        IsFilled(in.Headers[in.Next]);) {
      WAVEHDR& h = in.Headers[in.Next];
      const DWORD recorded = h.dwBytesRecorded & ~DWORD{1};
      DWORD bytes = recorded - in.TakenBytes;
      const auto room = static_cast<DWORD>(capacity - copied) * 2;
      if (bytes > room) bytes = room;
      if (bytes > 0) std::memcpy(samples + copied, h.lpData + in.TakenBytes, bytes);
      copied += static_cast<int>(bytes / 2);
      in.TakenBytes += bytes;
      if (in.TakenBytes >= recorded) {
        if (!Requeue(in, h)) in.Lost = true;
        in.TakenBytes = 0;
        in.Next = (in.Next + 1) % BufferCount;
        ++round;
      }
    }
    const ULONGLONG now = GetTickCount64();
    if (copied > 0) {
      in.LastFilledMs = now;
      return copied;
    }
    if (in.Lost || now - in.LastFilledMs >= StallTimeoutMs) {
      in.Lost = true;
      return -1;
    }
    if (now >= until) return 0;
    WaitForSingleObject(in.Filled, static_cast<DWORD>(until - now));
  }
}

void CloseAudioInput() {
  if (!inputOpen) return;
  TearDown(input, BufferCount);
  inputOpen = false;
}

int AudioDeviceListInputs(AudioInputInfo* inputs, int capacity) {
  return ListWinmmDevices(inputs, capacity, waveInMessage, waveInGetNumDevs, waveInGetDevCapsA);
}

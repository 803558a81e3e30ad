// The audio output: the one sound-card device, its format, its single buffer header, the
// ready flag that serialises all playback, and the level saved at start. The device
// layer underneath (audio_device.h) is the libpulse stream or the tests' fake.
#include "audio/audio_output.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "audio/audio_output_internal.h"

namespace {

struct AudioOutput {
  // Written by the user-interface thread, cleared by the callback when the device
  // reports Close; read by both.
  std::atomic<AudioDeviceHandle> Device{nullptr};
  AudioFormat Format{};
  // Its Flags go through the atomic helpers of audio_device.h: the device marks it done
  // on its own thread.
  AudioBufferHeader Header{};
  // 1: idle, a buffer may be started; 0: busy or never opened. Written by both threads.
  std::atomic<std::int32_t> Ready{0};
  // Set by the callback when a buffer ended because the sound server went away; the
  // user-interface thread turns it into a notice on WM_PLAYBACK_DONE.
  std::atomic<std::int32_t> Interrupted{0};
  // The level read at start, and whether one was: a read that failed or timed out saves
  // nothing, so that no made-up level is written back at the end. User-interface thread.
  std::uint32_t SavedLevel = 0;
  bool LevelRead = false;
  std::atomic<PostMessageFunction> Owner{nullptr};
  AudioOutputNoticeFunction Notice = nullptr;  // user-interface thread
};

AudioOutput output;

// Shows a notice through the installed function, or on stderr. User-interface thread.
void Notify(const char* text, const char* caption) {
  if (output.Notice != nullptr) {
    output.Notice(text, caption);
  } else {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
}

// Unprepares the header if the device has finished with it. User-interface thread.
void UnprepareIfDone() {
  const std::uint32_t flags = LoadBufferFlags(output.Header);
  if ((flags & AudioBufferPrepared) != 0 && (flags & AudioBufferDone) != 0) {
    AudioDeviceUnprepare(output.Device.load(), &output.Header);
  }
}

}  // namespace

// User-interface thread, before OpenAudioOutput.
void SetAudioOutputOwner(PostMessageFunction post) { output.Owner.store(post); }

// User-interface thread.
void SetAudioOutputNotice(AudioOutputNoticeFunction notice) { output.Notice = notice; }

// User-interface thread, while the output is closed.
void SetAudioOutputDevice(const char* name) { AudioDeviceChooseOutput(name); }

// User-interface thread.
int OpenAudioOutput() {
  output.Format = AudioFormat{};
  output.Format.FormatTag = 1;  // PCM
  output.Format.Channels = static_cast<std::uint16_t>(ProgramSampleFormat.Channels);
  output.Format.SamplesPerSec = static_cast<std::uint32_t>(ProgramSampleFormat.RateHz);
  output.Format.BitsPerSample = static_cast<std::uint16_t>(ProgramSampleFormat.BitsPerSample);
  output.Format.BlockAlign =
      static_cast<std::uint16_t>(output.Format.Channels * output.Format.BitsPerSample / 8);
  output.Format.AvgBytesPerSec = output.Format.BlockAlign * output.Format.SamplesPerSec;
  output.Format.CbSize = 0;

  AudioDeviceHandle device = nullptr;
  const int opened = AudioDeviceOpen(&device, output.Format, AudioOutputCallback, 0);
  if (opened == AudioDeviceNoSuchOutput) return AudioOutputNoSuchDevice;
  if (opened != AudioDeviceOk) return -1;
  output.Device.store(device);
  output.Ready.store(1);
  return 0;
}

// User-interface thread. A lost device has already reported its buffer done (the device
// layer ends a playing buffer when the connection goes), so it closes.
int EnsureAudioOutputOpen() {
  const AudioDeviceHandle device = output.Device.load();
  if (device != nullptr) {
    if (!AudioDeviceIsLost(device)) return 0;
    CloseAudioOutput();
    if (output.Device.load() != nullptr) return -1;  // refused to close: still playing
  }
  if (OpenAudioOutput() != 0) {
    // Back to the state of a failed start-up: every request is refused as busy.
    output.Ready.store(0);
    return -1;
  }
  if (!output.LevelRead) SaveOutputLevel();
  return 0;
}

// User-interface thread.
bool IsAudioOutputLost() {
  const AudioDeviceHandle device = output.Device.load();
  return device != nullptr && AudioDeviceIsLost(device);
}

// User-interface thread.
std::uint32_t AudioOutputLatencyMs() {
  const AudioDeviceHandle device = output.Device.load();
  std::uint32_t microseconds = 0;
  if (device == nullptr || AudioDeviceGetLatency(device, &microseconds) != AudioDeviceOk) return 0;
  return microseconds / 1000 + (microseconds % 1000 != 0 ? 1 : 0);
}

// User-interface thread.
void SaveOutputLevel() {
  const AudioDeviceHandle device = output.Device.load();
  std::uint32_t level = 0;
  if (device != nullptr && AudioDeviceGetVolume(device, &level) == AudioDeviceOk) {
    output.SavedLevel = level;
    output.LevelRead = true;
  }
}

// Any thread; the answer is only stable on the user-interface thread.
bool IsAudioOutputReady() { return output.Ready.load() == 1; }

// User-interface thread.
void PlaySamples(const std::int16_t* samples, std::int32_t count) {
  if (output.Ready.load() == 0) {
    Notify("Busy playing buffer", "Audio");
    return;
  }
  output.Ready.store(0);

  const AudioDeviceHandle device = output.Device.load();
  if ((LoadBufferFlags(output.Header) & AudioBufferPrepared) != 0) {
    AudioDeviceUnprepare(device, &output.Header);
  }

  // The device reads BufferLength bytes from `samples`: a count out of range must not
  // become a length past the caller's buffer.
  const std::int32_t clamped = std::clamp(count, std::int32_t{0}, MaxPlaySamples);
  output.Header.Data = samples;
  output.Header.BufferLength = 2u * static_cast<std::uint32_t>(clamped);
  StoreBufferFlags(output.Header, 0);
  output.Header.Loops = 0;

  if (AudioDevicePrepare(device, &output.Header) != AudioDeviceOk) {
    Notify("Prepare failed", "Error");
    output.Ready.store(1);
    return;
  }
  // From here on only the completion makes the output ready again.
  if (AudioDeviceWrite(device, &output.Header) == AudioDeviceOk) return;

  Notify("Write failed", "Error");
  AudioDeviceUnprepare(device, &output.Header);
  output.Ready.store(1);
}

// The device's thread (Done), or the user-interface thread inside AudioDeviceClose
// (Close). Only atomic stores and the post: it must never wait for the other thread.
void AudioOutputCallback(AudioDeviceHandle, AudioDeviceMessage message, std::uintptr_t,
                         std::uintptr_t param1, std::uintptr_t param2) {
  switch (message) {
    case AudioDeviceMessage::Done:
      if (param1 == 0) return;
      if (param2 == AudioBufferInterrupted) output.Interrupted.store(1);
      // Ready before the post, so that the owner finds the output ready when it
      // handles WM_PLAYBACK_DONE.
      output.Ready.store(1);
      if (const PostMessageFunction post = output.Owner.load()) post(WM_PLAYBACK_DONE, 1, 0);
      return;
    case AudioDeviceMessage::Close:
      output.Device.store(nullptr);
      return;
    case AudioDeviceMessage::Open:
      return;
  }
}

// User-interface thread, on WM_PLAYBACK_DONE.
void ReleaseFinishedBuffer() {
  UnprepareIfDone();
  if (output.Interrupted.exchange(0) != 0) Notify("Playback interrupted", "Audio");
}

// User-interface thread.
void SetOutputLevel(std::uint16_t level) {
  const AudioDeviceHandle device = output.Device.load();
  if (device == nullptr) return;
  AudioDeviceSetVolume(device, static_cast<std::uint32_t>(level) |
                                   (static_cast<std::uint32_t>(level) << 16));
}

// User-interface thread.
void RestoreOutputLevel() {
  const AudioDeviceHandle device = output.Device.load();
  if (device != nullptr && output.LevelRead) AudioDeviceSetVolume(device, output.SavedLevel);
}

// User-interface thread. The device handle goes to none only when the device reports
// Close; a device that still plays a buffer refuses to close and plays it to the end.
void CloseAudioOutput() {
  const AudioDeviceHandle device = output.Device.load();
  if (device == nullptr) return;
  UnprepareIfDone();
  AudioDeviceClose(device);
}

// Test helpers of audio_output_internal.h; user-interface thread, no buffer playing.
void ResetAudioOutput() {
  output.Device.store(nullptr);
  output.Format = AudioFormat{};
  output.Header = AudioBufferHeader{};
  output.Ready.store(0);
  output.Interrupted.store(0);
  output.SavedLevel = 0;
  output.LevelRead = false;
  output.Owner.store(nullptr);
}

AudioDeviceHandle AudioOutputDevice() { return output.Device.load(); }
const AudioFormat& AudioOutputFormat() { return output.Format; }
AudioBufferHeader& AudioOutputHeader() { return output.Header; }
std::uint32_t SavedOutputLevel() { return output.SavedLevel; }

// The command line's play session: the audio output with a notice function that prints
// on standard error and an owner that wakes the main thread, which waits, bounded, for
// the one buffer's end; and the listing of the outputs it can play on.
#include "cli/play_session.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <semaphore>
#include <vector>

#include "audio/audio_output.h"
#include "audio/notice.h"
#include "cli/argument_echo.h"

namespace {

constexpr double SamplesPerSecond = 48000.0;
// How long after its own length a buffer's end may come. On a live server the end comes
// within about 45 ms of the buffer's length (playback starts 2-45 ms after the write, and
// the drain reports the last sample); this is over twenty times that, for a loaded machine
// or a sanitizer build, and keeps the longest buffer's fault within 5 s. A device that
// bounds its buffers itself (WinMM's ends one 750 ms after its length, as interrupted)
// thus always reports before this wait gives up.
constexpr auto PlaybackMargin = std::chrono::milliseconds(1000);
// A request that was refused or failed makes the output ready again at once and posts
// nothing; one that plays is not ready again before its completion has been posted.
constexpr auto NothingPlayingGrace = std::chrono::milliseconds(500);

std::binary_semaphore playbackDone{0};
int noticesShown = 0;  // main thread only

// Main thread.
void PrintNotice(NoticeOwner, const char* text, const char*) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", text);
  ++noticesShown;
}

// The audio service's thread: only wakes the main thread.
void WakeMainThread(unsigned message, std::uintptr_t, std::intptr_t) {
  if (message == WM_PLAYBACK_DONE) playbackDone.release();
}

// The longest wait for the end of a buffer of `samples` samples. Main thread.
std::chrono::milliseconds PlaybackBound(std::int32_t samples) {
  const std::chrono::duration<double> length((samples > 0 ? samples : 0) / SamplesPerSecond);
  return std::chrono::duration_cast<std::chrono::milliseconds>(length) + PlaybackMargin;
}

// Main thread. `restoreLevel` is false when the server would not answer: writing the
// level would only wait for its own timeout.
int EndSession(int status, bool restoreLevel) {
  if (restoreLevel && !IsAudioOutputLost()) RestoreOutputLevel();
  CloseAudioOutput();
  SetAudioOutputDevice(nullptr);
  SetAudioOutputOwner(nullptr);
  SetNoticeFunction(nullptr);
  return status;
}

constexpr const char* CannotOpen = "Unable To Initialize Sound Card";

}  // namespace

// Main thread.
int BeginPlaySession(int level, std::string_view device) {
  noticesShown = 0;
  while (playbackDone.try_acquire()) {
  }
  SetNoticeFunction(PrintNotice);
  SetAudioOutputOwner(WakeMainThread);
  const std::string name(device);
  SetAudioOutputDevice(name.c_str());
  if (const int opened = OpenAudioOutput(); opened != 0) {
    if (opened == AudioOutputNoSuchDevice) {
      std::fprintf(stderr,
                   "kovra-dsc-cli: no such output device '%s' (kovra-dsc-cli devices lists "
                   "them)\n",
                   EchoArgument(device).c_str());
    } else {
      ShowNotice(CannotOpen, "Audio");
    }
    SetAudioOutputDevice(nullptr);
    SetAudioOutputOwner(nullptr);
    SetNoticeFunction(nullptr);
    return 1;
  }
  SaveOutputLevel();
  if (level >= 0) SetOutputLevel(static_cast<std::uint16_t>(level));
  return 0;
}

// Main thread.
int FinishPlaySession(std::int32_t handedSamples) {
  if (noticesShown > 0) return EndSession(1, true);  // refused, or prepare or write failed
  const bool playing = !IsAudioOutputReady();
  const std::chrono::milliseconds bound =
      playing ? PlaybackBound(handedSamples) : NothingPlayingGrace;
  if (!playbackDone.try_acquire_for(bound)) {
    if (!playing) {
      std::fprintf(stderr, "kovra-dsc-cli: nothing was played\n");
      return EndSession(1, true);
    }
    std::fprintf(stderr, "kovra-dsc-cli: playback did not finish within %.2f s\n",
                 std::chrono::duration<double>(bound).count());
    return EndSession(1, false);
  }
  ReleaseFinishedBuffer();  // says so if the buffer was cut short
  return EndSession(noticesShown > 0 ? 1 : 0, true);
}

// Main thread. Asks again when the server has more outputs than the first answer held.
int ListOutputDevices(std::string& listing) {
  std::vector<AudioOutputInfo> outputs(16);
  int count = AudioDeviceListOutputs(outputs.data(), static_cast<int>(outputs.size()));
  if (count > static_cast<int>(outputs.size())) {
    outputs.resize(static_cast<std::size_t>(count));
    count = AudioDeviceListOutputs(outputs.data(), count);
  }
  if (count < 0) {
    std::fprintf(stderr, "kovra-dsc-cli: %s\n", CannotOpen);
    return 1;
  }
  listing.clear();
  for (int i = 0; i < count && i < static_cast<int>(outputs.size()); ++i) {
    const AudioOutputInfo& output = outputs[static_cast<std::size_t>(i)];
    std::string description = output.Description;
    for (char& c : description) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    listing += std::string("output\t") + output.Name + "\t" + description + "\t" +
               (output.IsDefault ? "default" : "") + "\n";
  }
  return 0;
}

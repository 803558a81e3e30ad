// The command line's play session: the audio output with a notice function that prints
// on standard error and an owner that wakes the main thread, which waits, bounded, for
// the one buffer's end; and the listing of the outputs it can play on.
#include "cli/play_session.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <semaphore>
#include <vector>

#include "app/notice.h"
#include "audio/audio_output.h"
#include "cli/argument_echo.h"
#include "encoding/modem.h"

namespace {

// How long after its own length and the latency the server reports a buffer's end may
// come. On a live server the end comes within about 45 ms of the buffer's length on a
// sink of low latency (playback starts 2-45 ms after the write, and the drain reports the
// last sample), and within 0.25 s of the length and the reported latency on a null sink
// that renders 2 s ahead; this is four times that, for a loaded machine or a sanitizer
// build. A server that stops answering is found by the device sooner (libpulse's ends the
// buffer interrupted after 1 s of silence); this bound is for one that answers but never
// ends it. A device that bounds its buffers itself (WinMM's ends one whose playing
// position has stood still for 750 ms, as interrupted, and counts that bound in the
// latency it reports) thus always reports before this wait gives up.
constexpr auto PlaybackMargin = std::chrono::milliseconds(1000);
// A request that was refused or failed makes the output ready again at once and posts
// nothing; one that plays is not ready again before its completion has been posted.
constexpr auto NothingPlayingGrace = std::chrono::milliseconds(500);

using Clock = std::chrono::steady_clock;

std::binary_semaphore playbackDone{0};
int noticesShown = 0;  // main thread only
bool outputLost = false;  // main thread only

// Main thread.
void PrintNotice(NoticeOwner, const char* text, const char*) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", text);
  ++noticesShown;
}

// The audio service's thread: only wakes the main thread.
void WakeMainThread(unsigned message, std::uintptr_t, std::intptr_t) {
  if (message == WM_PLAYBACK_DONE) playbackDone.release();
}

// The longest wait for the end of a buffer of `samples` samples: its length, the latency
// the server reports for the stream now, and the margin. Main thread.
std::chrono::milliseconds PlaybackBound(std::int32_t samples) {
  const std::chrono::duration<double> length((samples > 0 ? samples : 0) / SampleRateHz);
  return std::chrono::duration_cast<std::chrono::milliseconds>(length) +
         std::chrono::milliseconds(AudioOutputLatencyMs()) + PlaybackMargin;
}

// The line after CannotOpen that names the server the device layer tried, if it names one.
void SayWhichServer() {
  char server[512];
  AudioDeviceDescribeServer(server, sizeof server);
  if (server[0] != '\0') {
    std::fprintf(stderr, "kovra-dsc-cli: tried %s\n", EscapeTerminalText(server).c_str());
  }
}

// Main thread. `restoreLevel` is false when the server would not answer: writing the
// level would only wait for its own timeout.
int EndSession(int status, bool restoreLevel) {
  outputLost = IsAudioOutputLost();
  if (restoreLevel && !outputLost) RestoreOutputLevel();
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
  outputLost = false;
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
      SayWhichServer();
    }
    SetAudioOutputDevice(nullptr);
    SetAudioOutputOwner(nullptr);
    SetNoticeFunction(nullptr);
    return 1;
  }
  SaveOutputLevel();
  // A server that let the level request time out would let every later one time out too,
  // and would never end the buffer: nothing more is asked of it.
  if (!IsAudioOutputLost() && level >= 0) SetOutputLevel(static_cast<std::uint16_t>(level));
  if (IsAudioOutputLost()) {
    std::fprintf(stderr, "kovra-dsc-cli: the sound server stopped answering\n");
    return EndSession(1, false);
  }
  return 0;
}

// Main thread.
int FinishPlaySession(std::int32_t handedSamples) {
  if (noticesShown > 0) return EndSession(1, true);  // refused, or prepare or write failed
  const bool playing = !IsAudioOutputReady();
  const Clock::time_point start = Clock::now();
  Clock::time_point until = start + (playing ? PlaybackBound(handedSamples) : NothingPlayingGrace);
  // The server may report a longer latency while the buffer plays (its reply to the write
  // comes after this wait began): the wait then goes on to the later bound.
  while (!playbackDone.try_acquire_until(until)) {
    const Clock::time_point later = start + PlaybackBound(handedSamples);
    if (playing && later > until) {
      until = later;
      continue;
    }
    if (!playing) {
      std::fprintf(stderr, "kovra-dsc-cli: nothing was played\n");
      return EndSession(1, true);
    }
    std::fprintf(stderr, "kovra-dsc-cli: playback did not finish within %.2f s\n",
                 std::chrono::duration<double>(Clock::now() - start).count());
    return EndSession(1, false);
  }
  ReleaseFinishedBuffer();  // says so if the buffer was cut short
  return EndSession(noticesShown > 0 ? 1 : 0, true);
}

// Main thread.
bool TakePlaybackEnd() {
  if (!playbackDone.try_acquire()) return false;
  ReleaseFinishedBuffer();
  return true;
}

// Main thread.
void ClosePlaySession() { EndSession(0, true); }

// Main thread.
bool PlayLostItsOutput() { return outputLost; }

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
    SayWhichServer();
    return 1;
  }
  listing.clear();
  for (int i = 0; i < count && i < static_cast<int>(outputs.size()); ++i) {
    const AudioOutputInfo& output = outputs[static_cast<std::size_t>(i)];
    std::string description = output.Description;
    for (char& c : description) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    listing += "output\t" + EscapeTerminalText(output.Name) + "\t" +
               EscapeTerminalText(description) + "\t" + (output.IsDefault ? "default" : "") +
               "\n";
  }
  return 0;
}

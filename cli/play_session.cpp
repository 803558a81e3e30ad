// The command line's play session: the audio output with a notice function that prints
// on standard error and an owner that wakes the main thread, which waits, bounded, for
// the one buffer's end.
#include "cli/play_session.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <semaphore>

#include "audio/audio_output.h"
#include "audio/notice.h"

namespace {

// Far above the longest buffer (4 s), so only a stuck output gets there.
constexpr auto PlaybackTimeout = std::chrono::seconds(15);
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

int EndSession(int status) {
  RestoreOutputLevel();
  CloseAudioOutput();
  SetAudioOutputOwner(nullptr);
  SetNoticeFunction(nullptr);
  return status;
}

}  // namespace

// Main thread.
int BeginPlaySession(int level) {
  noticesShown = 0;
  while (playbackDone.try_acquire()) {
  }
  SetNoticeFunction(PrintNotice);
  SetAudioOutputOwner(WakeMainThread);
  if (OpenAudioOutput() != 0) {
    ShowNotice("Unable To Initialize Sound Card", "Audio");
    SetAudioOutputOwner(nullptr);
    SetNoticeFunction(nullptr);
    return 1;
  }
  SaveOutputLevel();
  if (level >= 0) SetOutputLevel(static_cast<std::uint16_t>(level));
  return 0;
}

// Main thread.
int FinishPlaySession() {
  if (noticesShown > 0) return EndSession(1);  // refused, or prepare or write failed
  const bool done = playbackDone.try_acquire_for(IsAudioOutputReady() ? NothingPlayingGrace
                                                                      : PlaybackTimeout);
  if (!done) {
    std::fprintf(stderr, "kovra-dsc-cli: %s\n",
                 IsAudioOutputReady() ? "nothing was played"
                                      : "playback did not finish within 15 s");
    return EndSession(1);
  }
  ReleaseFinishedBuffer();  // says so if the buffer was cut short
  return EndSession(noticesShown > 0 ? 1 : 0);
}

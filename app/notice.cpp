// The replaceable notice function, standard error by default, and the audio output's
// notices routed through it.
#include "app/notice.h"

#include <cstdio>

#include "audio/audio_output.h"

namespace {

void NoticeOnStandardError(NoticeOwner, const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

// The sound card's notices are the main window's.
void ShowAudioOutputNotice(const char* text, const char* caption) { ShowNotice(text, caption); }

NoticeFunction currentNotice = nullptr;

}  // namespace

void SetNoticeFunction(NoticeFunction notice) {
  currentNotice = notice;
  SetAudioOutputNotice(ShowAudioOutputNotice);
}

void ShowNotice(NoticeOwner owner, const char* text, const char* caption) {
  (currentNotice ? currentNotice : NoticeOnStandardError)(owner, text, caption);
}

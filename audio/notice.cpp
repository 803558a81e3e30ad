// The replaceable notice function, standard error by default.
#include "audio/notice.h"

#include <cstdio>

namespace {

void NoticeOnStandardError(NoticeOwner, const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

NoticeFunction currentNotice = nullptr;

}  // namespace

void SetNoticeFunction(NoticeFunction notice) { currentNotice = notice; }

// The installed function is tested at each call, so before any SetNoticeFunction, or after one
// with nullptr, the notice goes to NoticeOnStandardError and no null pointer is called.
void ShowNotice(NoticeOwner owner, const char* text, const char* caption) {
  (currentNotice ? currentNotice : NoticeOnStandardError)(owner, text, caption);
}

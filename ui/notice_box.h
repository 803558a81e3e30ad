// The desktop program's notice: a modal message box with the text, the caption and an OK
// button, owned by the main window or, for its own errors, the open call-group dialog.
// Installed by the entry point with SetNoticeFunction (app/notice.h).
#pragma once

#include "app/notice.h"

// Shows the box and returns when it has been dismissed. User-interface thread only.
void ShowNoticeBox(NoticeOwner owner, const char* text, const char* caption);

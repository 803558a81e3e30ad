// Whether the desktop program has a display to open its window on, judged before Qt starts:
// without one Qt ends the process with SIGABRT and a message about reinstalling it. Qt-free,
// so that the tests read it without a display.
#pragma once

// True when Qt can open a window: `platforms` is QT_QPA_PLATFORM's value (nullptr or empty
// for Qt's default, X11 or Wayland), a list such as "wayland;xcb" whose entries may carry
// ":options". An xcb entry needs `display` (DISPLAY), a wayland one `waylandDisplay`
// (WAYLAND_DISPLAY), each set and not empty; any other platform (offscreen, vnc, eglfs, ...)
// is left to Qt.
bool DesktopHasDisplay(const char* platforms, const char* display, const char* waylandDisplay);

// The one line on standard error, and the exit status, when there is none: 1, as for any
// other failure (2 is kept for a usage error).
extern const char* const DesktopNoDisplayText;
inline constexpr int DesktopNoDisplayStatus = 1;

// The program's modal notices (a text and a short caption) go through one replaceable
// function: a message box in the desktop program, a line on standard error in the
// command line, a recorder in tests. The audio output's notices come through it too.
// Called on the user-interface thread only.
#pragma once

#include <cstdint>

// Who owns a notice: a window of the front end (a QWidget, an HWND), which no layer below
// the front end reads; the front end turns it back into its window. MainWindow, the null
// window, is the main window, which owns the sound card's notices.
enum class NoticeOwner : std::uintptr_t { MainWindow = 0 };

// The owner that stands for `window`; nullptr gives MainWindow.
inline NoticeOwner NoticeOwnerOf(const void* window) {
  return static_cast<NoticeOwner>(reinterpret_cast<std::uintptr_t>(window));
}

using NoticeFunction = void (*)(NoticeOwner owner, const char* text, const char* caption);

// Installs `notice`; nullptr restores the default, one line "caption: text" on stderr.
// From the first call on, the audio output's notices are shown through it as the main
// window's.
void SetNoticeFunction(NoticeFunction notice);

// Shows `text` with `caption` and returns when the notice has been dismissed.
void ShowNotice(NoticeOwner owner, const char* text, const char* caption);

// A notice owned by the main window.
inline void ShowNotice(const char* text, const char* caption) {
  ShowNotice(NoticeOwner::MainWindow, text, caption);
}

// The program's modal notices (a text and a short caption) go through one replaceable
// function: a message box in the desktop program, a line on standard error in the
// command line, a recorder in tests. Called on the user-interface thread only.
#pragma once

// Who owns the notice: the main window (the sound card's notices), or the distress call
// dialog (its own errors).
enum class NoticeOwner { MainWindow, Dialog };

using NoticeFunction = void (*)(NoticeOwner owner, const char* text, const char* caption);

// Installs `notice`; nullptr restores the default, one line "caption: text" on stderr.
void SetNoticeFunction(NoticeFunction notice);

// Shows `text` with `caption` and returns when the notice has been dismissed.
void ShowNotice(NoticeOwner owner, const char* text, const char* caption);

// A notice owned by the main window.
inline void ShowNotice(const char* text, const char* caption) {
  ShowNotice(NoticeOwner::MainWindow, text, caption);
}

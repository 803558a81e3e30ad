// The desktop program's command line: only --help (-h) and --version, read before Qt
// starts so that none of Qt's own options is taken either. The help and the manual page
// are both made from these texts and rows.
#pragma once

#include <cstdio>

enum class DesktopAnswer { Help, Version };

// One option of the desktop program.
struct DesktopOption {
  const char* Short;  // "-h"; nullptr for none
  const char* Long;   // "--help"
  const char* Help;   // one line
  DesktopAnswer Answer;
};

inline constexpr int DesktopOptionCount = 2;
extern const DesktopOption DesktopOptions[DesktopOptionCount];

// The usage line, "kovra-dsc [--help | --version]"; the program in a few words, for the
// manual page's name line; the description, paragraphs separated by an empty line, each
// wrapped to fit the help's 79 columns; and the exit status line.
extern const char* const DesktopUsage;
extern const char* const DesktopSummary;
extern const char* const DesktopDescription;
extern const char* const DesktopExitStatus;

// Answers a command line of `argc` arguments after the program's name (at least one):
// the help or the version on `out` and 0, or one line on `err` and 2 for anything else,
// more than one argument included. The window is never shown for a command line.
int AnswerDesktopCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

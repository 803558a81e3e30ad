// The manual pages kovra-dsc-cli(1) and kovra-dsc(1) in roff, made from the rows and texts
// that the programs' --help is made from (and from the call catalogue), so that a page
// says what the program takes.
#pragma once

#include <string>
#include <string_view>

// `text` as roff prose: backslashes and minus signs escaped, and a line that would start
// with a control character made plain text.
std::string RoffText(std::string_view text);

// A usage line ("kovra-dsc-cli tone HZ [--seconds S] -o PATH") as the words of a synopsis
// after the program's name: literal words bold, placeholders (any upper-case letter)
// italic, and no line break inside a bracket or between an option and its value.
std::string RoffSynopsis(std::string_view usage);

// The pages; `version` as "0.1.0", `date` as "2025-01-31".
std::string CliManualPage(std::string_view version, std::string_view date);
std::string DesktopManualPage(std::string_view version, std::string_view date);

// The command lines of the EXAMPLES section of kovra-dsc-cli(1), after the program's name,
// each with what it does.
struct CliExample {
  const char* Arguments;  // "render 1 --utc 12:34 -o call.wav"
  const char* Does;
};
extern const CliExample CliExamples[];
extern const int CliExampleCount;

// The desktop program's options and help texts, and the answer to a command line. Qt-free,
// so that the program answers before it loads a platform plugin or opens a display, and the
// manual page tool links it without Qt.
#include "ui/desktop_command_line.h"

#include <cstring>
#include <string>

// Answers a command line from one table of options: the same rows are matched against the argument
// and printed as the help's option lines, so the two cannot drift apart. A match writes to the
// output stream and gives 0; when no row matches, a line goes to the error stream and the result
// is 2.
const DesktopOption DesktopOptions[DesktopOptionCount] = {
    {"-h", "--help", "prints this help and exits", DesktopAnswer::Help},
    {nullptr, "--version", "prints the version and exits", DesktopAnswer::Version},
};

const char* const DesktopUsage = "kovra-dsc [--help | --version]";
const char* const DesktopSummary = "maritime VHF DSC calls and test signals on the sound card";
const char* const DesktopDescription =
    "The KOVRA DSC Modulation Generator plays maritime VHF Digital Selective Calling\n"
    "calls, test tones and the dot pattern on the sound card, for testing marine\n"
    "radios and DSC decoders. It opens its window and takes no other arguments.\n"
    "\n"
    "It plays on the sound server's default output. The desktop's sound settings or\n"
    "mixer move it to another output, where it shows as \"KOVRA DSC Modulation\n"
    "Generator\". kovra-dsc-cli makes and plays the same calls from the command line,\n"
    "also on an output chosen by name.";
const char* const DesktopExitStatus =
    "Exit status: 0; 1 without a display for the window; 2 for any other argument.";

namespace {

// An option without a short form has a null name, which must match nothing and not reach strcmp.
bool Is(const char* arg, const char* name) { return name != nullptr && std::strcmp(arg, name) == 0; }

std::string HelpText() {
  std::string text = std::string("usage: ") + DesktopUsage + "\n" + DesktopDescription + "\n\n";
  for (const DesktopOption& option : DesktopOptions) {
    std::string names = option.Short ? std::string(option.Short) + ", " + option.Long : option.Long;
    // Pads the names to 16 columns so that the help texts line up: "-h, --help" has 10 characters
    // and gets 6 spaces, "--version" has 9 and gets 7. Longer names would be cut here.
    names.resize(16, ' ');
    text += "  " + names + option.Help + "\n";
  }
  return text + "\n" + DesktopExitStatus + "\n";
}

}  // namespace

int AnswerDesktopCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  for (const DesktopOption& option : DesktopOptions) {
    // A row can match only when there is a single argument, so two known options together fall
    // through to the error.
    if (argc != 1 || !(Is(argv[0], option.Short) || Is(argv[0], option.Long))) continue;
    if (option.Answer == DesktopAnswer::Help) {
      std::fputs(HelpText().c_str(), out);
    } else {
      std::fprintf(out, "kovra-dsc %s\n", KOVRA_VERSION);
    }
    return 0;
  }
  std::fputs("kovra-dsc: takes no arguments but --help or --version (see kovra-dsc --help)\n",
             err);
  return 2;
}

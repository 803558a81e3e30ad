// The parser of kovra-dsc-cli's arguments: the subcommand's row says which signals it
// makes, the signal rows read their positional arguments, and the option rows tell options
// from positionals and set them. Every refusal is one line naming the argument.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/argument_echo.h"
#include "cli/cli_options.h"

namespace {

const char* const HelpWords[] = {"--help", "-h"};

bool IsHelp(std::string_view arg) {
  for (const char* word : HelpWords) {
    if (arg == word) return true;
  }
  return false;
}

// "render", or "play tone" where play makes a test signal.
std::string CommandName(const CliSubcommand& sub, CliSignal signal) {
  std::string name = sub.Name;
  if (ChoosesSignalByWord(sub) && CliSignals[static_cast<int>(signal)].PlayWord) {
    name = name + " " + CliSignals[static_cast<int>(signal)].PlayWord;
  }
  return name;
}

}  // namespace

bool ParseCliRequest(int argc, const char* const* argv, CliRequest& r, std::string& error) {
  r = CliRequest{};
  ResetMessageDetails(r.Details);
  if (argc < 1) {
    error = "a subcommand is missing (see --help)";
    return false;
  }
  const CliSubcommand* sub = FindSubcommand(argv[0]);
  if (sub == nullptr) {
    error = "'" + EchoArgument(argv[0]) + "' is no subcommand (see --help)";
    return false;
  }
  r.Command = sub->Command;
  for (int i = 1; i < argc; ++i) {
    if (IsHelp(argv[i])) {
      r.Help = true;
      return true;
    }
  }
  const std::string seeHelp = std::string(" (see kovra-dsc-cli ") + sub->Name + " --help)";

  // The option rows say which options take a value, so one pass tells options from
  // positional arguments; the options are applied once the positionals have said what is
  // made.
  std::vector<std::string_view> positional;
  std::vector<GivenOption> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, eq);
    const CliOption* option = FindOption(name, sub->Command);
    if (option == nullptr) {
      error = EchoArgument(name) + ": no such option" + seeHelp;
      return false;
    }
    if (option->Value == nullptr) {
      if (eq != std::string_view::npos) {
        error = std::string(option->Name) + ": takes no value";
        return false;
      }
      given.push_back({option, {}});
    } else if (eq != std::string_view::npos) {
      given.push_back({option, arg.substr(eq + 1)});
    } else if (option->Value[0] == '[') {
      // A value that may be left out ("[SECONDS]") is the next argument when it is a
      // number, so a positional after the option stays one.
      const bool number = i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9';
      given.push_back({option, number ? std::string_view(argv[++i]) : std::string_view()});
    } else if (i + 1 < argc) {
      given.push_back({option, argv[++i]});
    } else {
      error = std::string(option->Name) + ": needs a value, " + option->Value;
      return false;
    }
  }

  std::size_t next = 0;  // the first positional not yet read
  const bool manySignals = ChoosesSignalByWord(*sub);
  for (const CliSignalInfo& signal : CliSignals) {
    if ((sub->Signals & Bit(signal.Signal)) == 0) continue;
    if (!manySignals) {
      r.Signal = signal.Signal;
    } else if (signal.PlayWord != nullptr && !positional.empty() &&
               positional[0] == signal.PlayWord) {
      r.Signal = signal.Signal;
      next = 1;
    }
  }

  std::uint64_t givenRows = 0;
  for (const GivenOption& g : given) {
    if (!OptionApplies(*g.Option, r.Command, r.Signal)) {
      error = std::string(g.Option->Name) + ": not an option of " + CommandName(*sub, r.Signal) +
              seeHelp;
      return false;
    }
    if (!g.Option->Set(g.Value, r, error)) return false;
    givenRows |= std::uint64_t{1} << (g.Option - CliOptions);
  }
  if (!CompleteNoPosition(given, r, error)) return false;

  // The signal's positional argument, then what it checks of all the arguments.
  const CliSignalInfo& signal = CliSignals[static_cast<int>(r.Signal)];
  if (sub->Signals != 0 && signal.Read != nullptr) {
    const std::string_view* text = next < positional.size() ? &positional[next] : nullptr;
    if (!signal.Read(text, r, error)) return false;
    if (text != nullptr) ++next;
  }
  if (next < positional.size()) {
    error = "'" + EchoArgument(positional[next]) + "': unexpected argument" + seeHelp;
    return false;
  }
  if (sub->Signals != 0 && signal.Check != nullptr && !signal.Check(given, r, error)) return false;

  for (int i = 0; i < CliOptionCount; ++i) {
    const CliOption& option = CliOptions[i];
    if (option.Required && OptionApplies(option, r.Command, r.Signal) &&
        (givenRows & (std::uint64_t{1} << i)) == 0) {
      error = std::string(option.Name) + " " + option.Value + " is missing: " + option.Help;
      return false;
    }
  }
  return true;
}

// Help and listing texts, laid out from the rows: usage lines from the options a
// subcommand takes, option lines wrapped to the terminal's customary width.
#include "cli/cli_help.h"

#include <utility>

#include "cli/cli_options.h"
#include "cli/sound_file.h"

namespace {

// Builds help, usage and listing text from the constant rows of subcommands, signals, options and
// calls. A public function looks up the subcommand by name; UsageLines composes its raw usage
// lines, and Indented wraps them. SubcommandHelp adds the options through AppendOption, sorted
// into general options and details of the call. Wrapped text ends up in AppendWrapped, which
// appends to a string the caller owns and has to be told how long the current line already is.
// Nothing is kept between calls; the defaults shown are read from a freshly reset request.
constexpr std::size_t LineWidth = 79;
// Leaves 79 - 26 = 53 characters a line for the help of an option.
constexpr std::size_t OptionColumn = 26;  // where an option's help starts

// The first blank of `text` that ends a word. In a usage line none inside brackets, and
// none between an option and its value, so that "[--format wav|raw]" and "-o PATH" stay
// whole.
std::size_t WordEnd(std::string_view text, bool usage) {
  // Plain text breaks at any blank; the rules below hold for usage lines.
  if (!usage) return text.find(' ');
  int depth = 0;
  bool valueMayFollow = !text.empty() && text[0] == '-';
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    if (text[i] != ' ' || depth > 0) continue;
    // In "-o PATH [--level L]" the blank before P joins the value to its option, so the word is
    // "-o PATH"; the next blank is followed by '[' and ends it.
    const bool value =
        valueMayFollow && i + 1 < text.size() && text[i + 1] != '-' && text[i + 1] != '[';
    if (!value) return i;
    // One value belongs to an option, so the next blank outside brackets ends the word.
    valueMayFollow = false;
  }
  return std::string_view::npos;
}

// `text` as words wrapped into lines of LineWidth, each after `indent` blanks; the first
// line continues what `out` holds, which is already `column` long.
void AppendWrapped(std::string_view text, std::size_t indent, std::size_t column, std::string& out,
                   bool usage = false) {
  // The first word is put down without a blank or a width test, since the caller has already
  // written the line up to `column`.
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = WordEnd(text, usage);
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The 1 is the blank before the word. At column 70 a word of 8 ends at 79 and stays; one of 9
    // moves to the next line. A word is never split, so one longer than the line runs past its
    // end.
    if (!first && column + 1 + word.size() > LineWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  out += '\n';
}

bool Has(std::uint8_t set, std::uint8_t bit) { return (set & bit) != 0; }

// Indexes by the enumerator's value, which holds because a static_assert beside the rows checks
// their order.
const CliSignalInfo& InfoOf(CliSignal signal) { return CliSignals[static_cast<int>(signal)]; }

// "--level L", "--refuse".
std::string Spelled(const CliOption& option) {
  return option.Value ? std::string(option.Name) + " " + option.Value : option.Name;
}

// "play tone HZ [--seconds S] [--level L]".
std::string UsageLine(const CliSubcommand& sub, CliSignal signal) {
  std::string line = std::string("kovra-dsc-cli ") + sub.Name;
  const CliSignalInfo& info = InfoOf(signal);
  if (ChoosesSignalByWord(sub) && info.PlayWord) line = line + " " + info.PlayWord;
  if (sub.Signals != 0 && info.Positional[0] != '\0') line = line + " " + info.Positional;
  bool details = false;
  std::string others;
  for (const CliOption& option : CliOptions) {
    // A subcommand that makes no signal gets just its name; the signal passed for it is a filler
    // and must not pick options.
    if (sub.Signals == 0 || !OptionApplies(option, sub.Command, signal)) continue;
    // The options that set details of the call are folded into one [DETAILS], placed before the
    // others.
    if (option.Detail != 0) {
      details = true;
    } else {
      others += ' ';
      others += option.Required ? Spelled(option) : '[' + Spelled(option) + ']';
    }
  }
  return line + (details ? " [DETAILS]" : "") + others;
}

// One line for each signal the subcommand makes, each ended by a newline, which Indented relies
// on.
std::string UsageLines(const CliSubcommand& sub) {
  std::string lines;
  for (const CliSignalInfo& signal : CliSignals) {
    if (Has(sub.Signals, Bit(signal.Signal))) lines += UsageLine(sub, signal.Signal) + "\n";
  }
  return sub.Signals == 0 ? UsageLine(sub, CliSignal::Call) + "\n" : lines;
}

void AppendOption(const CliSubcommand& sub, const CliOption& option, const CliRequest& defaults,
                  std::string& out) {
  std::string line = "  " + Spelled(option);
  // Up to 24 characters leave at least two blanks before the help. "  --area
  // LAT:H:LON:H:HEIGHT:WIDTH" has 33, so it gets a line of its own and the help starts below it,
  // after 26 blanks.
  if (line.size() + 1 >= OptionColumn) {
    out += line + "\n";
    line.clear();
  }
  line.resize(OptionColumn, ' ');
  out += line;
  std::string help = option.Help;
  const std::string shown = option.Default(defaults);
  if (!shown.empty()) help += " [" + shown + "]";
  // play takes some options for one signal only.
  if ((sub.Signals & option.Signals) != sub.Signals && option.Detail == 0) {
    for (const CliSignalInfo& signal : CliSignals) {
      if (Has(option.Signals, Bit(signal.Signal)) && signal.PlayWord) {
        help += std::string(" (") + sub.Name + " " + signal.PlayWord + ")";
      }
    }
  }
  AppendWrapped(help, OptionColumn, OptionColumn, out);
}

// Whether `sub` takes `option` for any signal it makes.
bool Takes(const CliSubcommand& sub, const CliOption& option) {
  // A subcommand without signals takes no option here, so its help has no OPTIONS part.
  for (const CliSignalInfo& signal : CliSignals) {
    if (Has(sub.Signals, Bit(signal.Signal)) && OptionApplies(option, sub.Command, signal.Signal)) {
      return true;
    }
  }
  return false;
}

// The natures of distress that --nature takes, a line each: the index, then the caption.
std::string NatureCaptions() {
  std::string text;
  AppendWrapped(CliNatureNote, 2, 0, text);
  for (int i = 0; i < NatureOfDistressCount; ++i) {
    const std::string index = std::to_string(i);
    // Right-aligns the index in four columns: three blanks before 0, two before 11. An index of
    // more than four digits would make the unsigned subtraction wrap.
    text += std::string(4 - index.size(), ' ') + index + " " + NatureOfDistress[i].Caption + "\n";
  }
  return text;
}

// Whether `sub` takes the option that sets the nature of distress.
bool TakesNature(const CliSubcommand& sub) {
  for (const CliOption& option : CliOptions) {
    if ((option.Detail & ReadsNature) != 0 && Takes(sub, option)) return true;
  }
  return false;
}

std::string CallNames() {
  std::string text;
  AppendWrapped("CALL: a call type 1 to " + std::to_string(CallTypeCount) +
                    " or its name, case-insensitive (kovra-dsc-cli calls lists what each "
                    "reads):",
                2, 0, text);
  std::string names;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (!names.empty()) names += ' ';
    names += row.Enumerator;
  }
  // AppendWrapped indents continuation lines only, so the first line's two blanks are written here
  // and passed as its column.
  text += "  ";
  AppendWrapped(names, 2, 2, text);
  return text;
}

// The usage lines, the first after `lead`, the others under it; a long one goes on
// further indented.
std::string Indented(const std::string& lines, const std::string& lead) {
  std::string text;
  for (std::size_t start = 0; start < lines.size();) {
    // Every line must end in a newline: without one `end` would be npos, `end + 1` would wrap to 0
    // and the loop would start over for ever.
    const std::size_t end = lines.find('\n', start);
    text += start == 0 ? lead : std::string(lead.size(), ' ');
    AppendWrapped(std::string_view(lines).substr(start, end - start), lead.size() + 4, lead.size(),
                  text, true);
    start = end + 1;
  }
  return text;
}

std::string SubcommandHelp(const CliSubcommand& sub) {
  std::string text = Indented(UsageLines(sub), "usage: ");
  AppendWrapped(std::string(sub.Name) + " " + sub.Summary + ".", 0, 0, text);
  if (const std::string notes = CliSubcommandNotes(sub.Name); !notes.empty()) {
    text += "\n";
    AppendWrapped(notes, 0, 0, text);
  }
  // The defaults in brackets are read from this request, so its details are reset to their initial
  // values first.
  CliRequest defaults;
  ResetMessageDetails(defaults.Details);
  std::string options;
  std::string details;
  for (const CliOption& option : CliOptions) {
    if (!Takes(sub, option)) continue;
    // Two buffers keep the two headings apart whatever the order of the option rows.
    AppendOption(sub, option, defaults, option.Detail != 0 ? details : options);
  }
  if (!options.empty()) text += "\nOPTIONS:\n" + options;
  if (!details.empty()) {
    text +=
        "\nDETAILS of CALL (text as typed into the dialog, with its limits; defaults in\n"
        "brackets):\n" +
        details + CliDetailsNotes + "\n\n" + (TakesNature(sub) ? NatureCaptions() + "\n" : "") +
        CallNames();
  }
  return text;
}

std::string ProgramHelp() {
  std::string text =
      std::string("usage: kovra-dsc-cli SUBCOMMAND [ARGUMENTS]\n") + CliProgramSummary + "\n\n";
  for (const CliSubcommand& sub : CliSubcommands) {
    const std::string indented = Indented(UsageLines(sub), "  ");
    text += indented + "      ";
    AppendWrapped(sub.Summary, 6, 6, text);
  }
  text += '\n' + CallNames() +
          "\nSUBCOMMAND --help lists its options; --version prints the version.\n" +
          CliExitStatusNote + "\n";
  return text;
}

}  // namespace

const char* const CliProgramSummary =
    "Maritime VHF DSC calls and test signals, as the desktop program makes them.";
const char* const CliDetailsNotes =
    "A part may be empty: --lat 5::N leaves the minutes empty (coded as 00).\n"
    "A call reads only the details of its layout; kovra-dsc-cli calls says which.";
const char* const CliNatureNote =
    "--nature N is an index or the exact caption, in quotes where it holds blanks:";
const char* const CliExitStatusNote =
    "Exit status: 0 done, 2 a usage error or a refused field, 1 any other failure.";

std::string CliSubcommandNotes(std::string_view name) {
  const CliSubcommand* sub = FindSubcommand(name);
  if (sub != nullptr && sub->Notes != nullptr) {
    std::string text = sub->Notes;
    const std::pair<std::string_view, std::string> fills[] = {
        {"{file}", SoundFileHelp},
        {"{rate}", std::to_string(ProgramSampleFormat.RateHz)},
        {"{rates}", std::to_string(MinInputRateHz) + " to " + std::to_string(MaxInputRateHz)},
        {"{channels}", std::to_string(MaxInputChannels)},
    };
    for (const auto& [token, value] : fills) {
      // Replaces the first occurrence of a token, so the notes can use each token once. The
      // closing brace is part of it, so {rate} does not match inside {rates}.
      if (const std::size_t at = text.find(token); at != std::string::npos) {
        text.replace(at, token.size(), value);
      }
    }
    return text;
  }
  return "";
}

std::string CliUsageLines(std::string_view name) {
  const CliSubcommand* sub = FindSubcommand(name);
  return sub ? UsageLines(*sub) : "";
}

std::string CliHelpText(std::string_view name) {
  const CliSubcommand* sub = FindSubcommand(name);
  return sub ? SubcommandHelp(*sub) : ProgramHelp();
}

std::string OptionsReadBy(const CallCatalogueRow& row) {
  const std::uint32_t reads = DetailsReadBy(row);
  std::string options;
  for (const CliOption& option : CliOptions) {
    // The station's rows that repeat a name such as --self-id have no detail bits and drop out, so
    // the name appears once. --to is listed when the call reads any of its three addressees.
    if ((option.Detail & reads) == 0) continue;
    if (!options.empty()) options += ' ';
    options += option.Name;
  }
  return options;
}

std::string CliCallsListing() {
  std::string text;
  for (const CallCatalogueRow& row : CallCatalogue) {
    text += std::to_string(static_cast<int>(row.Type)) + "\t" + row.Enumerator + "\t" +
            CallGroups[static_cast<int>(row.Group)].Name + "\t" + row.GroupCaption + " / " +
            row.Caption + "\t" + OptionsReadBy(row) + "\n";
  }
  return text;
}

// The two manual pages, laid out in the man macros from the command lines' own rows: the
// synopsis from the usage lines, a tagged paragraph per subcommand, option and call type,
// and the help's notes as prose. Only the surrounding prose is written here.
#include "packaging/manual_pages.h"

#include <cctype>

#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "ui/desktop_command_line.h"

namespace {

// The paragraphs of `text`, separated by an empty line, each as one roff paragraph.
std::string Paragraphs(std::string_view text) {
  std::string out;
  for (;;) {
    // The paragraph is written before the test for the last one, so text with no gap still gives
    // one .PP: "a\n\nb" becomes ".PP\na\n.PP\nb\n". Each piece goes through RoffText by itself,
    // which makes its first character count as the start of a line.
    const std::size_t gap = text.find("\n\n");
    out += ".PP\n" + RoffText(text.substr(0, gap)) + "\n";
    if (gap == std::string_view::npos) return out;
    text.remove_prefix(gap + 2);
  }
}

// "prints the symbols" as a sentence: "Prints the symbols."
std::string Sentence(std::string_view text) {
  std::string sentence(text);
  // Only the first character changes; a digit or a minus sign comes through as it is. Empty text
  // stays empty and gets no full stop.
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(sentence[0]));
  if (!sentence.empty() && sentence.back() != '.') sentence += '.';
  return sentence;
}

// The title line, then no hyphenation and no justification: option names and call names
// are not to be split, nor the blanks around them stretched.
std::string Header(std::string_view name, std::string_view version, std::string_view date) {
  // The date and version go into quoted macro arguments unescaped, so neither may hold a double
  // quote.
  return ".TH " + RoffText(name) + " 1 \"" + std::string(date) + "\" \"kovra-dsc " +
         std::string(version) + "\" \"User Commands\"\n.nr HY 0\n.nh\n.ad l\n";
}

// "Exit status: 0 done, ..." under its heading: "0 done, ...".
std::string ExitStatus(std::string_view line) {
  constexpr std::string_view lead = "Exit status: ";
  // The lead comes off before Sentence runs, so the capital goes to the first word of what is
  // left. A line without the lead is kept whole.
  if (line.substr(0, lead.size()) == lead) line.remove_prefix(lead.size());
  return Paragraphs(Sentence(line));
}

// The first word of `text` and the blank after it taken off; an option keeps its value.
std::string_view TakeWord(std::string_view& text) {
  std::size_t end = text.find(' ');
  // `text` must not be empty. For "-o call.wav --snr 6" the first blank is followed by 'c', so the
  // end moves to the second blank and the word is "-o call.wav". When another '-' follows the
  // blank, the option is taken alone.
  if (text[0] == '-' && end != std::string_view::npos && end + 1 < text.size() &&
      text[end + 1] != '-') {
    end = text.find(' ', end + 1);
  }
  const std::string_view word = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return word;
}

// A command line of an example, broken as a shell would continue it, within the width.
std::string ExampleLines(std::string_view command) {
  constexpr std::size_t width = 64;
  std::string lines;
  std::size_t column = 0;
  while (!command.empty()) {
    const std::string_view word = TakeWord(command);
    // The 1 is the blank before the word and the 2 the " \" that a later break would add. After
    // "kovra-dsc-cli render RoutineIndividual --to 247365000" the column is 53; "--channel 06"
    // would need 53 + 1 + 12 + 2 = 68, more than 64, so it opens a new line. A word too long for
    // the width still goes out whole, on a line of its own.
    if (column > 0 && column + 1 + word.size() + 2 > width) {
      lines += " \\\n    ";
      // The continuation's four blanks of indent count towards the width.
      column = 4;
    } else if (column > 0) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
  }
  return lines;
}

std::string Synopsis(std::string_view program, std::string_view usage) {
  // The usage line must begin with the program's name, which is cut off by length without being
  // compared: "kovra-dsc-cli --version" leaves "--version". The std::min keeps substr in range
  // when the line is the bare name, which gives an empty rest.
  const std::string rest(usage.substr(std::min(usage.size(), program.size() + 1)));
  return ".SY " + RoffText(program) + "\n" + RoffSynopsis(rest) + "\n.YS\n";
}

bool Has(std::uint8_t set, std::uint8_t bit) { return (set & bit) != 0; }

// The subcommands that take `option`, as typed: "render, tone, dotting, play".
std::string TakenBy(const CliOption& option) {
  std::string names;
  for (const CliSubcommand& sub : CliSubcommands) {
    std::string name;
    // `signals` counts the signals this subcommand can send and `taken` those among them that the
    // option applies to. Comparing the two decides whether the subcommand's name alone is enough.
    int signals = 0;
    int taken = 0;
    for (const CliSignalInfo& signal : CliSignals) {
      if (!Has(sub.Signals, Bit(signal.Signal))) continue;
      ++signals;
      if (!OptionApplies(option, sub.Command, signal.Signal)) continue;
      ++taken;
      // Gathered in case only some signals take the option: the entry then reads as typed, the
      // subcommand and the signal's word, separated by commas.
      if (ChoosesSignalByWord(sub) && signal.PlayWord != nullptr) {
        name += std::string(name.empty() ? "" : ", ") + sub.Name + " " + signal.PlayWord;
      }
    }
    if (taken == 0) continue;
    // When every signal takes the option, the words gathered above are dropped for the plain name.
    // The plain name also stands in when there were no words to gather.
    if (taken == signals || name.empty()) name = sub.Name;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

// An option's paragraph; `takenBy` false when the section says who takes them all.
std::string OptionEntry(const CliOption& option, const CliRequest& defaults, bool takenBy) {
  // RoffSynopsis sets the tag in the same style as the synopsis, so "-o PATH" has a bold option,
  // an italic placeholder and a blank that cannot break.
  const std::string spelled =
      option.Value ? std::string(option.Name) + " " + option.Value : option.Name;
  std::string text = ".TP\n" + RoffSynopsis(spelled) + "\n" + RoffText(Sentence(option.Help));
  // The default is read from a filled-in request, not written here, so the page follows the
  // program's own values. An empty string leaves the remark out.
  const std::string shown = option.Default(defaults);
  if (!shown.empty()) text += " Default: " + RoffText(shown) + ".";
  if (takenBy) text += " Taken by " + RoffText(TakenBy(option)) + ".";
  return text + "\n";
}

// Who takes every detail of a call, when they all have the same takers; "" otherwise.
std::string TakersOfEveryDetail() {
  std::string takers;
  for (const CliOption& option : CliOptions) {
    if (option.Detail == 0) continue;
    const std::string these = TakenBy(option);
    // One differing option is enough to give up. The caller then names the takers at each option
    // instead of once for the section.
    if (!takers.empty() && these != takers) return "";
    takers = these;
  }
  return takers;
}

// Below the option that sets it: the natures of distress, each index tagging its caption.
std::string NatureList() {
  // .RS indents the list under the option just written, and .PD 0 closes the gaps between its
  // entries. The .PD and .RE at the end undo both; without them the following options would be set
  // tight and indented.
  std::string list = ".RS\n.PP\n" + RoffText(CliNatureNote) + "\n.PD 0\n";
  for (int i = 0; i < NatureOfDistressCount; ++i) {
    list += ".TP 4\n" + std::to_string(i) + "\n" + RoffText(NatureOfDistress[i].Caption) + "\n";
  }
  return list + ".PD\n.RE\n";
}

std::string CallEntry(const CallCatalogueRow& row) {
  // The tag shows the type's number and its name, the two forms in which CALL can be given. The
  // text gives the group, the captions and the options read, or "no option" when the list is
  // empty.
  const std::string reads = OptionsReadBy(row);
  return ".TP\n\\fB" + std::to_string(static_cast<int>(row.Type)) + "\\fR, \\fB" +
         RoffText(row.Enumerator) + "\\fR\n" +
         RoffText(std::string(CallGroups[static_cast<int>(row.Group)].Name) + ": " +
                  row.GroupCaption + " / " + row.Caption + ". Reads " +
                  (reads.empty() ? "no option" : reads) + ".") +
         "\n";
}

}  // namespace

// Arguments leave out the program's name, which the page puts in front. They are split at blanks
// with no regard for quotes, and Does is printed as it stands, so it must already be a full
// sentence.
const CliExample CliExamples[] = {
    {"calls", "Lists the call types and the options each reads."},
    {"symbols 1 --utc 12:34", "Prints the symbols of a distress alert sent at 12:34 UTC."},
    {"render RoutineIndividual --to 247365000 --channel 06 -o call.wav",
     "Writes a routine call to a station on channel 06 into call.wav."},
    {"render 1 -o -", "Writes the raw samples of a distress alert to standard output."},
    {"tone 1700 --seconds 2 -o tone.wav", "Writes two seconds of a 1700 Hz tone."},
    {"devices", "Lists the outputs of the sound server."},
    {"play 1 --level 32768 --device alsa_output.pci-0000_00_1f.3.analog-stereo",
     "Plays a distress alert at half level on that output and waits for its end."},
    {"render TestCall --amplitude 0.15 --snr 6 --lead 0.5 -o test.wav",
     "Writes a test call at 6 dB SNR after half a second of noise, for a receiver under test; "
     "at 0.15 of full scale the noise's peaks stay within the 16 bits."},
    {"decode test.wav --format json", "Prints each call in test.wav as a JSON object."},
    {"listen --device alsa_input.usb-radio.analog-mono --format nmea",
     "Prints the NMEA sentence of each call on that input as it ends, until interrupted."},
};
// The header declares the array without a size, so other files need this count. Inside this file
// the size is known, which is what lets the page loop over the array directly.
const int CliExampleCount = static_cast<int>(std::size(CliExamples));

// Apply this once, as the last step: a second pass would escape the backslashes of the first,
// turning "\-" into "\e\-".
std::string RoffText(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    // A leading period or apostrophe would make roff read the line as a request. The "\&" in front
    // prints nothing and has no width, so it also does no harm when a piece beginning with a
    // period is joined to the middle of a line.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// "tone HZ [--seconds S] -o PATH" gives a breakable blank before HZ, before the bracket and before
// -o, and a fixed one between --seconds and S and between -o and PATH.
std::string RoffSynopsis(std::string_view usage) {
  std::string out;
  int depth = 0;
  bool valueMayFollow = false;  // after an option outside brackets: "-o PATH" stays whole
  std::size_t i = 0;
  while (i < usage.size()) {
    const char c = usage[i];
    if (c == '[' || c == ']' || c == '|') {
      depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      out += c;
      ++i;
      continue;
    }
    if (c == ' ') {
      // A blank after an option leads to its value unless another option or a bracket comes next.
      // The flag is cleared after this blank, so only the first word after the option is tied to
      // it.
      const bool value = valueMayFollow && i + 1 < usage.size() && usage[i + 1] != '-' &&
                         usage[i + 1] != '[';
      out += depth > 0 || value ? "\\ " : " ";
      valueMayFollow = false;
      ++i;
      continue;
    }
    // The character here is no separator, so the word has at least one character: word[0] is valid
    // and the loop moves on.
    std::size_t end = usage.find_first_of(" []|", i);
    if (end == std::string_view::npos) end = usage.size();
    const std::string_view word = usage.substr(i, end - i);
    bool placeholder = false;
    for (const char w : word) placeholder = placeholder || (w >= 'A' && w <= 'Z');
    out += (placeholder ? "\\fI" : "\\fB") + RoffText(word) + "\\fR";
    // Inside brackets the flag is not needed, since every blank there is already fixed.
    valueMayFollow = depth == 0 && word[0] == '-';
    i = end;
  }
  return out;
}

std::string CliManualPage(std::string_view version, std::string_view date) {
  std::string page = Header("KOVRA-DSC-CLI", version, date);
  page += ".SH NAME\nkovra\\-dsc\\-cli \\- " +
          RoffText("maritime VHF DSC calls and test signals from the command line") + "\n";

  page += ".SH SYNOPSIS\n";
  // Each usage line gets its own .SY block, so the forms of a subcommand stand one under the
  // other.
  for (const CliSubcommand& sub : CliSubcommands) {
    const std::string lines = CliUsageLines(sub.Name);
    for (std::size_t start = 0; start < lines.size();) {
      const std::size_t end = lines.find('\n', start);
      page += Synopsis("kovra-dsc-cli", std::string_view(lines).substr(start, end - start));
      start = end + 1;
    }
  }
  // These two forms are written here as they belong to no single subcommand. They carry the
  // program's name because Synopsis cuts it off.
  page += Synopsis("kovra-dsc-cli", "kovra-dsc-cli [SUBCOMMAND] --help");
  page += Synopsis("kovra-dsc-cli", "kovra-dsc-cli --version");

  page += ".SH DESCRIPTION\n" +
          Paragraphs(std::string(CliProgramSummary) +
                     " It composes, frames, modulates and plays exactly as the desktop program "
                     "kovra-dsc does, on the same code: the samples it writes are those the "
                     "desktop program hands to the sound card.\n\n"
                     "Each subcommand's --help lists the options it takes, as below.");

  page += ".SH SUBCOMMANDS\n";
  for (const CliSubcommand& sub : CliSubcommands) {
    page += ".TP\n.B " + RoffText(sub.Name) + "\n" + RoffText(Sentence(sub.Summary)) + "\n";
    // .IP without a tag keeps the notes at the indent of the subcommand's paragraph above.
    if (const std::string notes = CliSubcommandNotes(sub.Name); !notes.empty()) {
      page += ".IP\n" + RoffText(notes) + "\n";
    }
  }

  // The details have to be reset before any OptionEntry call, because each option reads its
  // default out of this request.
  CliRequest defaults;
  ResetMessageDetails(defaults.Details);
  page += ".SH OPTIONS\n";
  for (const CliOption& option : CliOptions) {
    // Options with a Detail are held back for the next section, so each option appears once on the
    // page.
    if (option.Detail == 0) page += OptionEntry(option, defaults, true);
  }
  page += ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nPrints the help of the program or of the "
          "subcommand, and nothing else is done.\n";

  // If all the details share the same takers, the introduction names them and the entries stay
  // silent; otherwise the introduction says nothing and each entry names its own.
  const std::string takers = TakersOfEveryDetail();
  page += ".SH DETAILS OF A CALL\n" +
          Paragraphs("Each sets fields of the call as text, exactly as an operator types it into "
                     "the desktop program's dialog, with the same limits and the same checks. "
                     "The defaults are the dialog's." +
                     (takers.empty() ? "" : " They are taken by " + takers + "."));
  for (const CliOption& option : CliOptions) {
    if (option.Detail != 0) page += OptionEntry(option, defaults, takers.empty());
    // This must directly follow the entry of the option that reads the nature, since the list is
    // indented beneath it.
    if ((option.Detail & ReadsNature) != 0) page += NatureList();
  }
  page += Paragraphs(CliDetailsNotes);

  page += ".SH CALL TYPES\n" +
          Paragraphs("CALL is a call type 1 to " + std::to_string(CallTypeCount) +
                     " or its name, in any case.");
  for (const CallCatalogueRow& row : CallCatalogue) page += CallEntry(row);

  page += ".SH EXIT STATUS\n" + ExitStatus(CliExitStatusNote) +
          Paragraphs("A refusal or failure prints one line on standard error; the sound card's "
                     "own messages are \"Unable To Initialize Sound Card\" (followed by a line "
                     "naming the sound server tried), \"Prepare failed\" and \"Write failed\".");

  page += ".SH ENVIRONMENT\n.TP\n.B PULSE_SERVER\n" +
          RoffText("The sound server that play, listen and devices connect to, as for every "
                   "libpulse client; unset, the user's own.") +
          "\n";

  page += ".SH FILES\n" +
          Paragraphs("-o PATH writes the whole file under a new name beside PATH and renames it "
                     "to PATH once it is complete: a write that fails (a full disk, a file-size "
                     "limit) leaves the file that was there as it was, and nothing beside it. A "
                     "new file gets the permissions the umask gives; a file replaced keeps its "
                     "permissions, and its owner and group as far as the user may give them.\n\n"
                     "A symbolic link is written through, as cp and sox do: the file it names is "
                     "replaced and the link stays. A link to a file that does not exist gets "
                     "that file, made the same way, as sox makes it (GNU cp refuses such a "
                     "link). In a sticky folder that everyone may write, such as /tmp, a link is "
                     "followed only when it is the user's own or the folder owner's, as the "
                     "kernel's protected links allow even where they are turned off: another "
                     "user's link there is refused with exit status 1, and nothing is written. "
                     "A device or a pipe (/dev/null, /dev/stdout) is written as it is.");

  page += ".SH EXAMPLES\n";
  for (const CliExample& example : CliExamples) {
    // The command is broken before it is escaped: RoffText then turns the continuation backslashes
    // into "\e", so they print. .EX switches off filling, which keeps the breaks where
    // ExampleLines put them.
    page += ".PP\n" + RoffText(example.Does) + "\n.PP\n.RS\n.EX\n" +
            RoffText(ExampleLines(std::string("kovra-dsc-cli ") + example.Arguments)) +
            "\n.EE\n.RE\n";
  }

  page += ".SH SEE ALSO\n\\fBkovra\\-dsc\\fR(1), \\fBpactl\\fR(1)\n";
  return page;
}

// Built with the same helpers as the other page, but from the desktop program's own texts and
// options. Those entries name no default and no takers.
std::string DesktopManualPage(std::string_view version, std::string_view date) {
  std::string page = Header("KOVRA-DSC", version, date);
  page += ".SH NAME\nkovra\\-dsc \\- " + RoffText(DesktopSummary) + "\n";
  page += ".SH SYNOPSIS\n" + Synopsis("kovra-dsc", DesktopUsage);
  page += ".SH DESCRIPTION\n" + Paragraphs(DesktopDescription);
  page += ".SH OPTIONS\n";
  for (const DesktopOption& option : DesktopOptions) {
    page += ".TP\n";
    // An option without a short form has a null Short, and its tag is then the long form alone.
    if (option.Short != nullptr) page += "\\fB" + RoffText(option.Short) + "\\fR, ";
    page += "\\fB" + RoffText(option.Long) + "\\fR\n" + RoffText(Sentence(option.Help)) + "\n";
  }
  page += ".SH EXIT STATUS\n" + ExitStatus(DesktopExitStatus);
  // .BR alternates bold and roman, so the two variable names are bold and the quoted comma between
  // them is plain.
  page += ".SH ENVIRONMENT\n.TP\n.B PULSE_SERVER\n" +
          RoffText("The sound server it plays on, as for every libpulse client; unset, the "
                   "user's own.") +
          "\n.TP\n.BR DISPLAY \", \" WAYLAND_DISPLAY\n" +
          RoffText("The X or Wayland display the window opens on; with neither the program "
                   "says so in one line and ends (kovra-dsc-cli needs none).") +
          "\n.TP\n.B QT_QPA_PLATFORM\n" +
          RoffText("The Qt platform plugin (xcb, wayland, or offscreen, which needs no "
                   "display); Qt's options are not taken on the command line.") +
          "\n";
  page += ".SH SEE ALSO\n\\fBkovra\\-dsc\\-cli\\fR(1)\n";
  return page;
}

// The manual pages against the rows they are made from: every usage line, subcommand,
// option, call type, nature of distress and desktop option is there, every example is a
// command line the parser takes and clips nothing, and the roff escapes are those that keep
// text from being read as requests.
#include "packaging/manual_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "ui/desktop_command_line.h"

namespace {

// Name labels the row in a failure message, Text is the plain input, and Roff is the exact output
// expected. Backslashes are doubled for C++, so "\\-" stands for the two characters \- on the
// page.
struct RoffRow {
  const char* Name;
  const char* Text;
  const char* Roff;
};

// A dot or apostrophe needs the zero-width \& only at the start of a line, where roff would take
// it for a request. That includes the start after a newline inside the text, so "first\n.second"
// gets one and "call.wav" does not.
const RoffRow RoffTextRows[] = {
    {"PlainWords", "plays a call", "plays a call"},
    {"MinusSigns", "--level -1", "\\-\\-level \\-1"},
    {"Backslash", "a\\b", "a\\eb"},
    {"DotStartingALine", ".wav files", "\\&.wav files"},
    {"ApostropheStartingALine", "'quoted'", "\\&'quoted'"},
    {"DotOnALaterLine", "first\n.second", "first\n\\&.second"},
    {"DotInsideALine", "call.wav", "call.wav"},
};

TEST(RoffText, EscapesWhatRoffWouldReadAsARequestOrAnEscape) {
  for (const RoffRow& row : RoffTextRows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(RoffText(row.Text), row.Roff);
  }
}

const RoffRow RoffSynopsisRows[] = {
    {"PlaceholdersItalicWordsBold", "tone HZ", "\\fBtone\\fR \\fIHZ\\fR"},
    {"ABracketStaysWhole", "[--seconds S]", "[\\fB\\-\\-seconds\\fR\\ \\fIS\\fR]"},
    {"AnOptionKeepsItsValue", "-o PATH", "\\fB\\-o\\fR\\ \\fIPATH\\fR"},
    {"AFlagDoesNotTakeTheNextOption", "--refuse -o PATH",
     "\\fB\\-\\-refuse\\fR \\fB\\-o\\fR\\ \\fIPATH\\fR"},
    {"LiteralChoicesBold", "[--format wav|raw]",
     "[\\fB\\-\\-format\\fR\\ \\fBwav\\fR|\\fBraw\\fR]"},
    {"PlaceholderWithColons", "--utc HH:MM", "\\fB\\-\\-utc\\fR\\ \\fIHH:MM\\fR"},
    {"APlaceholderOrAWord", "[--termination SECONDS|off]",
     "[\\fB\\-\\-termination\\fR\\ \\fISECONDS\\fR|\\fBoff\\fR]"},
    {"AlternativesInOneBracket", "[--help | --version]",
     "[\\fB\\-\\-help\\fR\\ |\\ \\fB\\-\\-version\\fR]"},
};

TEST(RoffSynopsis, MarksLiteralsAndPlaceholdersAndKeepsGroupsTogether) {
  for (const RoffRow& row : RoffSynopsisRows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(RoffSynopsis(row.Text), row.Roff);
  }
}

bool Contains(const std::string& page, const std::string& part) {
  return page.find(part) != std::string::npos;
}

// What follows the program's name in each usage line of `sub`.
std::vector<std::string> UsageArguments(const CliSubcommand& sub) {
  // Each usage line must end in a newline and start with the program's name. Without the final
  // newline, find would give npos, and end + 1 would wrap start back to 0 and repeat the loop.
  const std::string lines = CliUsageLines(sub.Name);
  const std::string program = "kovra-dsc-cli ";
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start);
    arguments.push_back(lines.substr(start + program.size(), end - start - program.size()));
    start = end + 1;
  }
  return arguments;
}

// Expected text is built with RoffText and RoffSynopsis, so this checks that each row reaches the
// page in the right place; the escapes themselves are pinned by the tables above.
TEST(CliManualPage, HasEveryUsageLineSubcommandOptionAndCallType) {
  const std::string page = CliManualPage("9.8.7", "2030-01-02");
  // Searching backwards from position 0 can match only at the start, so the title line must be the
  // first thing on the page.
  EXPECT_EQ(page.rfind(".TH KOVRA\\-DSC\\-CLI 1 \"2030-01-02\" \"kovra-dsc 9.8.7\"", 0), 0u);
  for (const CliSubcommand& sub : CliSubcommands) {
    SCOPED_TRACE(sub.Name);
    for (const std::string& usage : UsageArguments(sub)) {
      EXPECT_TRUE(Contains(page, ".SY kovra\\-dsc\\-cli\n" + RoffSynopsis(usage) + "\n.YS\n"))
          << usage;
    }
    EXPECT_TRUE(Contains(page, ".TP\n.B " + RoffText(sub.Name) + "\n"));
    // Compared from the second character on, so a first letter whose case differs on the page
    // still passes.
    EXPECT_TRUE(Contains(page, RoffText(std::string(sub.Summary).substr(1))));
    const std::string notes = CliSubcommandNotes(sub.Name);
    if (!notes.empty()) {
      EXPECT_TRUE(Contains(page, ".IP\n" + RoffText(notes) + "\n"));
    }
  }
  for (const CliOption& option : CliOptions) {
    SCOPED_TRACE(option.Name);
    // A null Value marks an option without a value, which is looked for by its name alone.
    const std::string spelled =
        option.Value ? std::string(option.Name) + " " + option.Value : option.Name;
    EXPECT_TRUE(Contains(page, ".TP\n" + RoffSynopsis(spelled) + "\n"));
    EXPECT_TRUE(Contains(page, RoffText(std::string(option.Help).substr(1))));
  }
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    // The tag holds both spellings of a call type, its number and its enumerator, each in bold.
    EXPECT_TRUE(Contains(page, ".TP\n\\fB" + std::to_string(static_cast<int>(row.Type)) +
                                   "\\fR, \\fB" + row.Enumerator + "\\fR\n"));
    EXPECT_TRUE(Contains(page, RoffText(OptionsReadBy(row))));
  }
  EXPECT_TRUE(Contains(page, RoffText(std::string(CliExitStatusNote).substr(13))));
}

// The natures of distress, each caption tagged by its index, under the option that takes them.
TEST(CliManualPage, ListsTheNaturesOfDistressUnderNature) {
  const std::string page = CliManualPage("9.8.7", "2030-01-02");
  // The position is carried from one search to the next, so the option, its note and the captions
  // must follow in this order; a caption found only earlier on the page does not count.
  std::size_t at = page.find(".TP\n" + RoffSynopsis("--nature N") + "\n");
  ASSERT_NE(at, std::string::npos);
  at = page.find(".RS\n.PP\n" + RoffText(CliNatureNote) + "\n", at);
  ASSERT_NE(at, std::string::npos);
  for (int i = 0; i < NatureOfDistressCount; ++i) {
    SCOPED_TRACE(NatureOfDistress[i].Caption);
    at = page.find(".TP 4\n" + std::to_string(i) + "\n" + RoffText(NatureOfDistress[i].Caption) +
                       "\n",
                   at);
    ASSERT_NE(at, std::string::npos);
  }
  // The list closed with the paragraph spacing set back, for what follows.
  EXPECT_EQ(page.find(".RE\n", at), page.find(".PD\n.RE\n", at) + 4);
}

// The request the parser makes of an example's command line.
bool ParseExample(const CliExample& example, CliRequest& request, std::string& error) {
  const std::string arguments = example.Arguments;
  std::vector<std::string> words;
  // Splits at single spaces and knows no quotes. For "a b", size 3, the words end at 1 and 3, and
  // start then becomes 4 and stops the loop; min turns the npos of the last word into the size.
  for (std::size_t start = 0; start <= arguments.size();) {
    const std::size_t end = std::min(arguments.find(' ', start), arguments.size());
    words.push_back(arguments.substr(start, end - start));
    start = end + 1;
  }
  // The pointers are taken only once words is complete, since a later push_back could move the
  // strings and leave them dangling. The program's name is not in front.
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ParseCliRequest(static_cast<int>(argv.size()), argv.data(), request, error);
}

// An example that the program would refuse teaches the wrong thing.
TEST(CliManualPage, EveryExampleIsACommandLineTheParserTakes) {
  // Without examples the loop would pass having checked nothing.
  ASSERT_GT(CliExampleCount, 0);
  for (int i = 0; i < CliExampleCount; ++i) {
    SCOPED_TRACE(CliExamples[i].Arguments);
    CliRequest request;
    std::string error;
    EXPECT_TRUE(ParseExample(CliExamples[i], request, error)) << error;
    EXPECT_FALSE(request.Help);
  }
}

// Nor may an example make a signal that the 16 bits cannot hold: each render with noise or
// other impairments, rendered as render does, clips no sample.
TEST(CliManualPage, NoExampleClips) {
  // Counts the examples that get as far as rendering, so that the test fails if every one is
  // skipped.
  int impaired = 0;
  for (int i = 0; i < CliExampleCount; ++i) {
    SCOPED_TRACE(CliExamples[i].Arguments);
    CliRequest r;
    std::string error;
    ASSERT_TRUE(ParseExample(CliExamples[i], r, error)) << error;
    if (r.Command != CliCommand::Render || !ImpairsSamples(r.Impair)) continue;
    // An example without a time gets a fixed one, so the rendered signal does not depend on when
    // the test runs.
    const UtcTime utc = r.HasUtc ? UtcTime{r.UtcHour, r.UtcMinute, 0} : UtcTime{12, 34, 0};
    const PreparedCall call = PrepareCall(r.Call, r.Details, utc);
    ASSERT_EQ(call.Refusal, nullptr);
    const auto buffer = std::make_unique<SampleBuffer>();
    const std::int32_t n = RenderBitStream(call.Bits, r.Amplitude, *buffer);
    // The output is sized by ImpairedLength beforehand, and ApplyImpairments must then report
    // exactly that many samples.
    std::vector<std::int16_t> out(static_cast<std::size_t>(ImpairedLength(n, r.Impair)));
    // Starts at -1 so that a count never written cannot pass for zero clipped samples.
    std::int32_t clipped = -1;
    ASSERT_EQ(ApplyImpairments(buffer->Samples, n, r.Impair, out.data(),
                               static_cast<std::int32_t>(out.size()), &clipped),
              static_cast<std::int32_t>(out.size()));
    EXPECT_EQ(clipped, 0);
    ++impaired;
  }
  EXPECT_GT(impaired, 0);
}

TEST(DesktopManualPage, HasTheUsageTheOptionsAndTheDescription) {
  const std::string page = DesktopManualPage("9.8.7", "2030-01-02");
  EXPECT_EQ(page.rfind(".TH KOVRA\\-DSC 1 \"2030-01-02\" \"kovra-dsc 9.8.7\"", 0), 0u);
  const std::string usage = DesktopUsage;
  // The program's name is cut off at the first space because the .SY line already carries it.
  EXPECT_TRUE(Contains(page, ".SY kovra\\-dsc\n" +
                                 RoffSynopsis(usage.substr(usage.find(' ') + 1)) + "\n.YS\n"));
  for (const DesktopOption& option : DesktopOptions) {
    SCOPED_TRACE(option.Long);
    EXPECT_TRUE(Contains(page, "\\fB" + RoffText(option.Long) + "\\fR\n"));
    EXPECT_TRUE(Contains(page, RoffText(std::string(option.Help).substr(1))));
  }
  const std::string description = DesktopDescription;
  // The description must hold a blank line: the text before the first one and the text after it
  // are each expected as a paragraph of their own. Adding 2 steps over both newlines.
  const std::size_t gap = description.find("\n\n");
  EXPECT_TRUE(Contains(page, ".PP\n" + RoffText(description.substr(0, gap)) + "\n"));
  EXPECT_TRUE(Contains(page, ".PP\n" + RoffText(description.substr(gap + 2)) + "\n"));
}

}  // namespace

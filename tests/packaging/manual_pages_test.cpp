// The manual pages against the rows they are made from: every usage line, subcommand,
// option, call type and desktop option is there, every example is a command line the
// parser takes, and the roff escapes are those that keep text from being read as requests.
#include "packaging/manual_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "encoding/call_catalogue.h"
#include "ui/desktop_command_line.h"

namespace {

struct RoffRow {
  const char* Name;
  const char* Text;
  const char* Roff;
};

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

TEST(CliManualPage, HasEveryUsageLineSubcommandOptionAndCallType) {
  const std::string page = CliManualPage("9.8.7", "2030-01-02");
  EXPECT_EQ(page.rfind(".TH KOVRA\\-DSC\\-CLI 1 \"2030-01-02\" \"kovra-dsc 9.8.7\"", 0), 0u);
  for (const CliSubcommand& sub : CliSubcommands) {
    SCOPED_TRACE(sub.Name);
    for (const std::string& usage : UsageArguments(sub)) {
      EXPECT_TRUE(Contains(page, ".SY kovra\\-dsc\\-cli\n" + RoffSynopsis(usage) + "\n.YS\n"))
          << usage;
    }
    EXPECT_TRUE(Contains(page, ".TP\n.B " + RoffText(sub.Name) + "\n"));
    EXPECT_TRUE(Contains(page, RoffText(std::string(sub.Summary).substr(1))));
    const std::string notes = CliSubcommandNotes(sub.Name);
    if (!notes.empty()) {
      EXPECT_TRUE(Contains(page, ".IP\n" + RoffText(notes) + "\n"));
    }
  }
  for (const CliOption& option : CliOptions) {
    SCOPED_TRACE(option.Name);
    const std::string spelled =
        option.Value ? std::string(option.Name) + " " + option.Value : option.Name;
    EXPECT_TRUE(Contains(page, ".TP\n" + RoffSynopsis(spelled) + "\n"));
    EXPECT_TRUE(Contains(page, RoffText(std::string(option.Help).substr(1))));
  }
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    EXPECT_TRUE(Contains(page, ".TP\n\\fB" + std::to_string(static_cast<int>(row.Type)) +
                                   "\\fR, \\fB" + row.Enumerator + "\\fR\n"));
    EXPECT_TRUE(Contains(page, RoffText(OptionsReadBy(row))));
  }
  EXPECT_TRUE(Contains(page, RoffText(std::string(CliExitStatusNote).substr(13))));
}

// An example that the program would refuse teaches the wrong thing.
TEST(CliManualPage, EveryExampleIsACommandLineTheParserTakes) {
  ASSERT_GT(CliExampleCount, 0);
  for (int i = 0; i < CliExampleCount; ++i) {
    const std::string arguments = CliExamples[i].Arguments;
    SCOPED_TRACE(arguments);
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= arguments.size();) {
      const std::size_t end = std::min(arguments.find(' ', start), arguments.size());
      words.push_back(arguments.substr(start, end - start));
      start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    CliRequest request;
    std::string error;
    EXPECT_TRUE(ParseCliRequest(static_cast<int>(argv.size()), argv.data(), request, error))
        << error;
    EXPECT_FALSE(request.Help);
  }
}

TEST(DesktopManualPage, HasTheUsageTheOptionsAndTheDescription) {
  const std::string page = DesktopManualPage("9.8.7", "2030-01-02");
  EXPECT_EQ(page.rfind(".TH KOVRA\\-DSC 1 \"2030-01-02\" \"kovra-dsc 9.8.7\"", 0), 0u);
  const std::string usage = DesktopUsage;
  EXPECT_TRUE(Contains(page, ".SY kovra\\-dsc\n" +
                                 RoffSynopsis(usage.substr(usage.find(' ') + 1)) + "\n.YS\n"));
  for (const DesktopOption& option : DesktopOptions) {
    SCOPED_TRACE(option.Long);
    EXPECT_TRUE(Contains(page, "\\fB" + RoffText(option.Long) + "\\fR\n"));
    EXPECT_TRUE(Contains(page, RoffText(std::string(option.Help).substr(1))));
  }
  const std::string description = DesktopDescription;
  const std::size_t gap = description.find("\n\n");
  EXPECT_TRUE(Contains(page, ".PP\n" + RoffText(description.substr(0, gap)) + "\n"));
  EXPECT_TRUE(Contains(page, ".PP\n" + RoffText(description.substr(gap + 2)) + "\n"));
}

}  // namespace

// The bash completion, run in bash on typed words: subcommands, call names and play's
// signal words where the first argument goes, each subcommand's options as the parser
// takes them, the words of the options that take one of a few, the captions of the natures
// of distress, and the outputs that the program being completed lists.
#include "packaging/bash_completion.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"

namespace {

using Words = std::set<std::string>;

class BashCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kovra-completion-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::ofstream(folder + "/completion") << CliBashCompletion();
    // A stand-in for the program, for the outputs: only its `devices` is asked.
    std::ofstream(folder + "/kovra-dsc-cli")
        << "#!/bin/sh\n"
           "[ \"$1\" = devices ] || exit 2\n"
           "printf 'output\\tkovra_a\\tFirst output\\tdefault\\n'\n"
           "printf 'output\\tkovra_b\\tSecond output\\t\\n'\n"
           "printf 'input\\tkovra_mic\\tA microphone\\t\\n'\n";
    std::filesystem::permissions(folder + "/kovra-dsc-cli", std::filesystem::perms::owner_all);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The completions bash offers for `words`, the last being the one completed.
  Words Complete(const std::vector<std::string>& words) {
    std::string script = "source '" + folder + "/completion' || exit 1\nCOMP_WORDS=(";
    for (const std::string& word : words) script += " '" + word + "'";
    script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
              "\n_kovra_dsc_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::ofstream(folder + "/run") << script;
    const std::string command = "cd '" + folder + "' && bash ./run 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    Words offered;
    for (std::size_t start = 0; start < out.size();) {
      const std::size_t end = out.find('\n', start);
      if (end > start) offered.insert(out.substr(start, end - start));
      start = end + 1;
    }
    return offered;
  }

  std::string folder;
};

Words CallNamesStartingWith(const std::string& prefix) {
  Words names;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (std::string(row.Enumerator).rfind(prefix, 0) == 0) names.insert(row.Enumerator);
  }
  return names;
}

Words Subcommands() {
  Words names;
  for (const CliSubcommand& sub : CliSubcommands) names.insert(sub.Name);
  return names;
}

Words Plus(Words words, const Words& more) {
  words.insert(more.begin(), more.end());
  return words;
}

struct CompletionRow {
  const char* Name;
  std::vector<std::string> Typed;  // after the program's name
  Words Offered;
};

TEST_F(BashCompletionTest, OffersWhatMayBeTypedThere) {
  const CompletionRow rows[] = {
      {"AllSubcommands", {""}, Plus(Subcommands(), {"--help", "--version"})},
      {"ASubcommandByItsStart", {"pl"}, {"play"}},
      {"TheHelpOfASubcommand", {"--help", "re"}, {"render"}},
      {"CallNames", {"render", "Relay"}, CallNamesStartingWith("Relay")},
      {"PlaysSignalWords", {"play", "to"}, {"tone"}},
      {"PlaysCallsAndSignalWords", {"play", ""}, Plus(CallNamesStartingWith(""), {"tone", "dotting"})},
      {"TheCallAfterAnOptionAndItsValue", {"symbols", "--utc", "12:00", "Test"},
       CallNamesStartingWith("Test")},
      {"TheCallAfterAnOptionJoinedByEquals", {"symbols", "--utc", "=", "12:00", "Test"},
       CallNamesStartingWith("Test")},
      {"NothingAfterTheCall", {"render", "1", ""}, {}},
      {"NothingForTheTonesFrequency", {"play", "tone", ""}, {}},
      {"NothingForATypedValue", {"render", "1", "--self-id", ""}, {}},
      {"TheOutputsOfTheProgramCompleted", {"play", "1", "--device", ""}, {"kovra_a", "kovra_b"}},
      {"AnOutputByItsStart", {"play", "tone", "1300", "--device", "=", "kovra_b"}, {"kovra_b"}},
      {"StandardOutputForO", {"render", "1", "-o", ""}, {"-", "completion", "kovra-dsc-cli", "run"}},
      {"TheInputsForListen", {"listen", "--device", ""}, {"kovra_mic"}},
      {"AStationsInputAndOutput", {"station", "--input", ""}, {"kovra_mic"}},
      {"ACallsOutput", {"call", "1", "--output", ""}, {"kovra_a", "kovra_b"}},
      {"FilesAndStandardInputForDecode", {"decode", ""}, {"-", "completion", "kovra-dsc-cli", "run"}},
      {"NothingAfterDecodesFile", {"decode", "call.wav", ""}, {}},
      {"DecodesFormatsNotRenders", {"decode", "--format", ""}, {"text", "symbols", "json", "nmea"}},
      {"RendersFormatsNotDecodes", {"render", "1", "--format", ""}, {"wav", "raw"}},
  };
  for (const CompletionRow& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> words = {folder + "/kovra-dsc-cli"};
    words.insert(words.end(), row.Typed.begin(), row.Typed.end());
    EXPECT_EQ(Complete(words), row.Offered);
  }
}

// A caption as one word without quotes: its blanks and commas escaped.
std::string Escaped(const std::string& caption) {
  std::string word;
  for (const char c : caption) {
    if (c == ' ' || c == ',') word += '\\';
    word += c;
  }
  return word;
}

// The captions of --nature hold blanks and commas: they are offered escaped, as one word
// each, or as they are after an opening quote, which readline closes.
TEST_F(BashCompletionTest, NaturesOfDistressAreOfferedAsOneWordEach) {
  Words every;
  for (const NatureOfDistressEntry& nature : NatureOfDistress) every.insert(Escaped(nature.Caption));
  const CompletionRow rows[] = {
      {"EveryCaption", {"render", "1", "--nature", ""}, every},
      {"ACaptionByItsStart", {"symbols", "1", "--nature", "Fi"}, {"Fire\\,\\ explosion"}},
      {"AfterEscapesTyped", {"play", "1", "--nature", "Disabled\\ a"}, {"Disabled\\ and\\ adrift"}},
      {"AfterADoubleQuote", {"render", "1", "--nature", "\"Listing, in"},
       {"Listing, in danger of capsizing"}},
      {"JoinedByEquals", {"render", "1", "--nature", "=", "Man"}, {"Man\\ overboard"}},
      {"TheCallAfterAQuotedCaption", {"render", "--nature", "\"Fire, explosion\"", "Test"},
       CallNamesStartingWith("Test")},
  };
  for (const CompletionRow& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> words = {"kovra-dsc-cli"};
    words.insert(words.end(), row.Typed.begin(), row.Typed.end());
    EXPECT_EQ(Complete(words), row.Offered);
  }
}

// For every subcommand and signal, "--" offers exactly the options the parser lets it take.
TEST_F(BashCompletionTest, OptionsAreThoseTheParserTakes) {
  for (const CliSubcommand& sub : CliSubcommands) {
    for (const CliSignalInfo& signal : CliSignals) {
      const bool makes = (sub.Signals & Bit(signal.Signal)) != 0;
      if (!makes && !(sub.Signals == 0 && signal.Signal == CliSignal::Call)) continue;
      std::vector<std::string> words = {"kovra-dsc-cli", sub.Name};
      if (ChoosesSignalByWord(sub) && signal.PlayWord) words.push_back(signal.PlayWord);
      if (makes && signal.Signal == CliSignal::Call) words.push_back("1");
      if (makes && signal.Signal == CliSignal::Tone) words.push_back("1300");
      SCOPED_TRACE(words.back());
      Words want = {"--help"};
      for (const CliOption& option : CliOptions) {
        if (makes && OptionApplies(option, sub.Command, signal.Signal) &&
            std::string(option.Name).rfind("--", 0) == 0) {
          want.insert(option.Name);
        }
      }
      words.push_back("--");
      EXPECT_EQ(Complete(words), want) << sub.Name;
    }
  }
}

// An option whose placeholder is "a|b|c" is completed with those words, but for one in
// capitals: --termination SECONDS|off offers off.
TEST_F(BashCompletionTest, AChoiceOfWordsIsOffered) {
  int checked = 0;
  for (const CliOption& option : CliOptions) {
    const std::string value = option.Value ? option.Value : "";
    if (value.find('|') == std::string::npos) continue;
    SCOPED_TRACE(option.Name);
    Words want;
    for (std::size_t start = 0; start <= value.size();) {
      const std::size_t bar = std::min(value.find('|', start), value.size());
      const std::string word = value.substr(start, bar - start);
      start = bar + 1;
      // A word in capitals ("SECONDS|off") is a value of the user's own, never offered.
      if (word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) want.insert(word);
    }
    // After the first subcommand that takes this row.
    std::vector<std::string> words = {"kovra-dsc-cli"};
    for (const CliSubcommand& sub : CliSubcommands) {
      for (const CliSignalInfo& signal : CliSignals) {
        if (words.size() > 1 || (sub.Signals & Bit(signal.Signal)) == 0 ||
            !OptionApplies(option, sub.Command, signal.Signal)) {
          continue;
        }
        words.push_back(sub.Name);
        if (ChoosesSignalByWord(sub) && signal.PlayWord) words.push_back(signal.PlayWord);
        if (signal.Signal == CliSignal::Call) words.push_back("1");
      }
    }
    ASSERT_GT(words.size(), 1u);
    words.insert(words.end(), {option.Name, ""});
    EXPECT_EQ(Complete(words), want);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

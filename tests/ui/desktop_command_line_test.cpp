// The desktop program's command line, the real binary: --help and --version are answered
// and anything else is a usage error, all before Qt starts, so that none of Qt's own
// options is taken and no window opens.
#include "ui/desktop_command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"

namespace {

const char* const UsageError =
    "kovra-dsc: takes no arguments but --help or --version (see kovra-dsc --help)\n";

struct ArgumentsRow {
  const char* Name;
  std::vector<std::string> Args;
  int Status;
  const char* Out;  // nullptr: the help
  const char* Err;
};

// Qt's own options would start a window offscreen, or abort without a display; the rows
// end within the bound only when the program answers them itself.
const ArgumentsRow ArgumentsRows[] = {
    {"Help", {"--help"}, 0, nullptr, ""},
    {"ShortHelp", {"-h"}, 0, nullptr, ""},
    {"Version", {"--version"}, 0, "kovra-dsc " KOVRA_VERSION "\n", ""},
    {"QtPlatform", {"-platform", "offscreen"}, 2, "", UsageError},
    {"QtPlatformJoined", {"-platform=offscreen"}, 2, "", UsageError},
    {"QtStyle", {"-style", "fusion"}, 2, "", UsageError},
    {"QtGeometry", {"-qwindowgeometry", "100x100"}, 2, "", UsageError},
    {"UnknownOption", {"--bogus"}, 2, "", UsageError},
    {"AWord", {"help"}, 2, "", UsageError},
    {"AnEmptyArgument", {""}, 2, "", UsageError},
    {"HelpAndVersion", {"--help", "--version"}, 2, "", UsageError},
    {"HelpAndMore", {"--help", "-platform", "offscreen"}, 2, "", UsageError},
};

class DesktopCommandLineTest : public ::testing::TestWithParam<ArgumentsRow> {};

TEST_P(DesktopCommandLineTest, AnswersBeforeQtStarts) {
  const ArgumentsRow& row = GetParam();
  char folder[] = "/tmp/kovra-desktop-args-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  PrivatePulseServer nobody;  // no sound server, and no display either
  nobody.Folder = folder;
  nobody.Socket = nobody.Folder + "/nobody-listens-here";
  std::vector<std::string> env;
  for (const std::string& e : PrivatePulseEnvironment(nobody)) {
    if (e.rfind("DISPLAY=", 0) != 0 && e.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(e);
  }
  std::vector<std::string> argv = {KOVRA_DESKTOP_PATH};
  argv.insert(argv.end(), row.Args.begin(), row.Args.end());
  const ProcessResult run = RunProcess(argv, env, folder, 10000);
  StopPrivatePulseServer(nobody);

  ASSERT_TRUE(run.Finished) << "a window opened";
  EXPECT_EQ(run.ExitStatus, row.Status);
  EXPECT_EQ(run.Err, row.Err);
  if (row.Out != nullptr) {
    EXPECT_EQ(run.Out, row.Out);
    return;
  }
  EXPECT_EQ(run.Out.rfind(std::string("usage: ") + DesktopUsage + "\n", 0), 0u) << run.Out;
  for (const DesktopOption& option : DesktopOptions) {
    EXPECT_NE(run.Out.find(std::string(option.Long) + " "), std::string::npos) << option.Long;
    EXPECT_NE(run.Out.find(option.Help), std::string::npos) << option.Long;
  }
  for (std::size_t start = 0; start < run.Out.size();) {
    const std::size_t end = run.Out.find('\n', start);
    EXPECT_LE(end - start, 79u) << run.Out.substr(start, end - start);
    start = end + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, DesktopCommandLineTest, ::testing::ValuesIn(ArgumentsRows),
                         [](const ::testing::TestParamInfo<ArgumentsRow>& row) {
                           return std::string(row.param.Name);
                         });

}  // namespace

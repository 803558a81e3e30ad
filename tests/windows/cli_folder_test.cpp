// The scratch folder of the command lines' file tests, and their runs in it.
#include "tests/windows/cli_folder_test.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "tests/windows/wine_process.h"

// Gives each test a new folder under /tmp and runs either program with it as the working folder,
// while WithCrLf turns Linux output into the form expected from Windows.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An LF already after a CR gains nothing, so CR LF stays as it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void CliFolderTest::SetUp() {
  ASSERT_TRUE(std::filesystem::exists(KOVRA_WINDOWS_CLI_PATH))
      << KOVRA_WINDOWS_CLI_PATH << " is not built: scripts/windows-test.sh builds it";
  // mkdtemp writes the name it chose over the six X's, so this must be a writable array.
  char pattern[] = "/tmp/kovra-windows-cli-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder = pattern;
}

void CliFolderTest::TearDown() { std::filesystem::remove_all(folder); }

ProcessResult CliFolderTest::RunLinux(std::vector<std::string> args) {
  args.insert(args.begin(), KOVRA_CLI_PATH);
  return RunProcess(args, ThisEnvironment(), folder, 30000);
}

ProcessResult CliFolderTest::RunWindows(const std::vector<std::string>& args, const std::string& input) {
  ChildSetup setup;
  setup.Input = input;
  return RunUnderWine(KOVRA_WINDOWS_CLI_PATH, args, ThisEnvironment(), folder, 60000, setup);
}

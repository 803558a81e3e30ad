// The command-line tests' runs: one scratch folder per test program for the runner's files.
#include "tests/cli/cli_run.h"

#include <stdlib.h>

#include <filesystem>

namespace {

// Long enough for the slowest run on a loaded machine under a sanitizer.
constexpr int RunTimeoutMs = 120000;

struct ScratchFolder {
  std::string Path;
  ScratchFolder() {
    char pattern[] = "/tmp/kovra-cli-runs-XXXXXX";
    if (mkdtemp(pattern) != nullptr) Path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
};

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const ChildSetup& setup) {
  static const ScratchFolder folder;
  std::vector<std::string> argv = {KOVRA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildSetup piped = setup;
  piped.OutputToPipe = setup.OutputPath.empty();
  const ProcessResult p = RunProcess(argv, ThisEnvironment(), folder.Path, RunTimeoutMs, piped);
  return {p.ExitStatus, p.Out, p.Err};
}

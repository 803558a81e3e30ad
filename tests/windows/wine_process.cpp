// Windows programs under Wine for the Linux tests, with the one retry of a start that
// never reached the program.
#include "tests/windows/wine_process.h"

#include <cstdio>

ProcessResult RunUnderWine(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& folder,
                           int timeoutMs, const ChildSetup& setup) {
  std::vector<std::string> command = {KOVRA_WINE_RUN_PATH, program};
  command.insert(command.end(), args.begin(), args.end());
  ProcessResult result = RunProcess(command, env, folder, timeoutMs, setup);
  if (result.Finished && result.ExitStatus != 0 && result.Out.empty() && result.Err.empty()) {
    std::fprintf(stderr, "note: Wine ended %s with status %d before it said anything; once more\n",
                 program.c_str(), result.ExitStatus);
    result = RunProcess(command, env, folder, timeoutMs, setup);
  }
  return result;
}

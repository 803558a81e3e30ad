// kovra-dsc-cli: the desktop program's calls and test signals from the command line, on
// the same encoding, synthesis and audio code. Exit status 0 done, 2 usage error or
// refused field, 1 anything else that failed. What each subcommand does is its row's
// (CliSubcommands); here are only the program's own words and the end of the output.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "cli/listen_session.h"
#include "cli/play_session.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef KOVRA_VERSION
#define KOVRA_VERSION "0"
#endif

int main(int argc, char** argv) {
  // Beyond a file-size limit a write then fails with EFBIG and is reported, instead of the
  // signal ending the program with a partial file.
  // (Windows has no such limit and no such signal.)
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  if (argc < 2) {
    std::fputs(CliHelpText("").c_str(), stderr);
    return CliExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::fputs(CliHelpText(argc > 2 ? argv[2] : "").c_str(), stdout);
    return CliExitDone;
  }
  if (first == "--version") {
    std::printf("kovra-dsc-cli %s\n", KOVRA_VERSION);
    return CliExitDone;
  }
  CliRequest request;
  std::string error;
  if (!ParseCliRequest(argc - 1, argv + 1, request, error)) return CliFail(CliExitUsage, error);
  if (request.Help) {
    std::fputs(CliHelpText(first).c_str(), stdout);
    return CliExitDone;
  }
  const int status = FindSubcommand(first)->Run(request);
  if (std::fflush(stdout) != 0) {
    return CliFail(CliExitFailed, std::string("standard output: ") + std::strerror(errno));
  }
#ifdef _WIN32
  // Under Wine, a process whose sound server went away or froze under its stream could
  // crash (SIGSEGV) in the teardown of its DLLs at exit, after every line was written, and
  // lose its exit status: once the output is flushed, such a process ends without it.
  if (ListenLostItsInput() || PlayLostItsOutput()) {
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  }
#endif
  return status;
}

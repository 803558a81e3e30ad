// kovra-dsc-cli as scripts call it, the real binary in a child process through the tests'
// one runner (tests/support/child_process.h), for the tests of its output and its files.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

struct CliRun {
  int Status = -1;  // the exit status; -1 when a signal ended the program
  std::string Out;
  std::string Err;
};

// Runs the command line with `args` in this process's environment, standard output through
// a pipe unless `setup` names a file, standard input as `setup` says.
CliRun RunCli(const std::vector<std::string>& args, const ChildSetup& setup = {});

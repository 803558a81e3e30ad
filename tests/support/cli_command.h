// The command line under test as a child's argument list: the build gives each test program
// the path of its kovra-dsc-cli as KOVRA_CLI_PATH.
#pragma once

#include <string>
#include <vector>

#ifndef KOVRA_CLI_PATH
#error "a test that runs kovra-dsc-cli is built with KOVRA_CLI_PATH"
#endif

// kovra-dsc-cli with `args`, for SpawnProcess and RunProcess.
inline std::vector<std::string> Command(std::vector<std::string> args) {
  args.insert(args.begin(), KOVRA_CLI_PATH);
  return args;
}

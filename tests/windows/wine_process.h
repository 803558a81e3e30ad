// Running a Windows program of the cross build under Wine from a Linux test, through the
// same wrapper as CTest's emulator (cmake/wine64-run.sh).
#pragma once

#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"

// Runs `program` (a .exe) with `args` under Wine in `env`, its files in `folder`, killed
// after `timeoutMs`. The programs tested here always say why they fail; a run that ends
// with a failure and not a byte on either stream never reached the program (Wine did
// not start it: seen once in some hundreds of starts on a busy machine), and is run once
// more, with a line on this test's standard error that says so.
ProcessResult RunUnderWine(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& folder,
                           int timeoutMs, const ChildSetup& setup = {});

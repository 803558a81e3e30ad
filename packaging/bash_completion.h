// The bash completion of kovra-dsc-cli, made from its subcommand and option rows and the
// call catalogue, so that it completes what the parser takes: subcommands, call names,
// the options of each subcommand and the words of those that take one of a few.
#pragma once

#include <string>

// The script for bash-completion's completions folder: defines _kovra_dsc_cli and
// registers it for kovra-dsc-cli. Output names for --device come from running the
// program being completed with `devices`.
std::string CliBashCompletion();

// The texts kovra-dsc-cli prints about itself: the help of the program and of each
// subcommand, and the `calls` listing. All are made from the subcommand and option rows
// and from the call catalogue, so they name what the parser takes.
#pragma once

#include <string>
#include <string_view>

#include "encoding/call_catalogue.h"

// The help of subcommand `name`, or of the program for "" or a name that is none.
std::string CliHelpText(std::string_view name);

// The parts of the help that the manual page shows too: the program's one line, the
// notes below the details of a call (two lines), the line above the natures of distress,
// and the exit status line.
extern const char* const CliProgramSummary;
extern const char* const CliDetailsNotes;
extern const char* const CliNatureNote;
extern const char* const CliExitStatusNote;

// What subcommand `name` prints, for those that print a listing, as one paragraph; ""
// for the others.
std::string CliSubcommandNotes(std::string_view name);

// The usage lines of subcommand `name`, a line each, unwrapped:
// "kovra-dsc-cli play tone HZ [--seconds S] [--level L] [--device NAME]"; "" for a name
// that is none.
std::string CliUsageLines(std::string_view name);

// The options that a call of `row` reads, in the order of the option rows, separated by
// blanks: "--self-id --to --channel".
std::string OptionsReadBy(const CallCatalogueRow& row);

// The `calls` listing: a line per call type in the order of their values, five fields
// separated by tabs: value, enumerator name, group name, "branch / leaf" of the dialog
// tree, and OptionsReadBy.
std::string CliCallsListing();

// listen: the sound input read in small blocks into the receiver until SIGINT or SIGTERM,
// each call printed as soon as it has ended; and the inputs' lines of the devices listing.
#pragma once

#include <string>

#include "cli/cli_options.h"

// Installs the handlers of SIGINT and SIGTERM, opens the request's NMEA sink, then the input
// it names (Device; empty for the default) and decodes until one of them comes. 0 when
// stopped so; 1 with one line on standard error when the sink cannot be opened (before the
// input is), or the input cannot be opened ("Unable To Initialize Sound Card"
// and a line naming the server it tried, or "no such input device" and the name, before
// anything is read) or is lost ("the sound input was lost": the server went away, or the
// input delivered nothing for 3 s).
int ListenLive(const CliRequest& request);

// For station and call, which listen as listen does: SIGINT and SIGTERM set a flag, cleared
// now, that StopRequested reads; and the input `device` names (empty: the default) opened
// as ListenLive opens it: 0, or 1 after its lines on standard error.
void CatchStopSignals();
bool StopRequested();
int OpenLiveInput(const std::string& device);

// Whether the last ListenLive ended because its input was lost.
bool ListenLostItsInput();

// The inputs' lines of the devices listing: "input", the name, the description (tabs and
// line ends as blanks), and "default" for the one the server records from without a name;
// name and description as EscapeTerminalText writes them. 0 with the lines appended to
// `listing`, 1 with "Unable To Initialize Sound Card" and the server it tried on standard
// error when the server cannot be asked.
int ListInputDevices(std::string& listing);

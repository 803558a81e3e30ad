// station and call: the station core (station/) on the live sound input and output. One loop
// listens in small blocks, hands every call the receiver reports to the station, tells it
// when the channel is busy, ticks it, and plays each call it gives to send.
#pragma once

#include "cli/cli_options.h"

// station: runs a station as the request configures it until SIGINT or SIGTERM (0), printing
// each event as a line and taking the operator's choices as lines on standard input. 2 when
// the configuration cannot run; 1 when the log cannot be opened, the sound output or input
// cannot be opened, or either is lost.
int RunStation(const CliRequest& request);

// call: sends the request's call as a sending procedure (the prioritised wait first). Without
// --await, 0 once it has been played; with it, waits for the acknowledgement: 0 and the reply
// when it came, CliExitUnable and the reply when "unable to comply" came, CliExitNoAnswer when
// none came in time; 1 on a sound fault; 2 when the call is refused.
int RunCall(const CliRequest& request);

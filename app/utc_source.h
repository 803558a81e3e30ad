// Where the front ends read the current UTC time: the time of a picked call and the clock
// both come from here. The source is replaceable so that tests can fix it; by default it
// is the system clock in UTC. Called on the user-interface thread only.
#pragma once

#include "encoding/utc_time.h"

using UtcSource = UtcTime (*)();

// The current UTC time from the installed source.
UtcTime ReadUtcTime();

// Installs `source`; nullptr restores the system clock.
void SetUtcSource(UtcSource source);

// The system clock in UTC.
UtcTime SystemUtcTime();

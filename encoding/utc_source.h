// Where the program reads the current UTC time: the calls' time symbols and the clock
// both come from here. The source is replaceable so that tests and `--utc` can fix it;
// by default it is the system clock in UTC. Called on the user-interface thread only.
#pragma once

struct UtcTime {
  int Hour;    // 0 to 23
  int Minute;  // 0 to 59
  int Second;  // 0 to 59
};

using UtcSource = UtcTime (*)();

// The current UTC time from the installed source.
UtcTime ReadUtcTime();

// Installs `source`; nullptr restores the system clock.
void SetUtcSource(UtcSource source);

// The system clock in UTC.
UtcTime SystemUtcTime();

// A UTC time of day as the calls carry it. The composer is handed one; where it comes
// from (the system clock, a fixed time) is the caller's business.
#pragma once

struct UtcTime {
  int Hour;    // 0 to 23
  int Minute;  // 0 to 59
  int Second;  // 0 to 59
};

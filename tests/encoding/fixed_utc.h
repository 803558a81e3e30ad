// A UTC source that the encoding tests set to any hour and minute.
#pragma once

#include "encoding/utc_source.h"

inline UtcTime& FixedUtcTime() {
  static UtcTime time{12, 34, 0};
  return time;
}

// Installs the fixed source at hour:minute for the lifetime of the object.
struct FixedUtc {
  FixedUtc(int hour, int minute) {
    FixedUtcTime() = UtcTime{hour, minute, 0};
    SetUtcSource([] { return FixedUtcTime(); });
  }
  ~FixedUtc() { SetUtcSource(nullptr); }
  FixedUtc(const FixedUtc&) = delete;
  FixedUtc& operator=(const FixedUtc&) = delete;
};

// The replaceable UTC time source, the system clock by default.
#include "app/utc_source.h"

#include <ctime>

namespace {
UtcSource currentSource = nullptr;
}  // namespace

UtcTime SystemUtcTime() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);  // the C runtime's thread-safe form, arguments swapped
#else
  gmtime_r(&now, &utc);
#endif
  return UtcTime{utc.tm_hour, utc.tm_min, utc.tm_sec};
}

UtcTime ReadUtcTime() { return currentSource ? currentSource() : SystemUtcTime(); }

void SetUtcSource(UtcSource source) { currentSource = source; }

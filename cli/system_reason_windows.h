// The system's words for a Windows error code, for the command line's one-line messages:
// the whole-file write's and the NMEA sink's (Winsock's codes are the system's too).
#pragma once

#include <windows.h>

#include <string>

// The system's one-line reason for `code`, without the line end and the full stop that
// the system's messages carry; "system error N" where the system has no words for it.
inline std::string SystemReason(DWORD code) {
  char text[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "system error " + std::to_string(code);
  return reason;
}

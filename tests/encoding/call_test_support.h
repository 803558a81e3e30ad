// Helpers of the encoding tests: the built-in details, the time most tests compose at,
// and calls as lists of numbers so that a failure prints the symbols.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "encoding/call_composer.h"
#include "encoding/message_details.h"
#include "encoding/utc_time.h"

inline constexpr UtcTime At1234{12, 34, 0};

inline MessageDetails DefaultDetails() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return d;
}

inline std::vector<int> SymbolList(const CallSymbols& call) {
  return std::vector<int>(call.Symbols, call.Symbols + call.Count);
}

// "120 120 23 45 ..." as numbers; pairs may keep their leading zero as the calls are
// written down ("00", "06").
inline std::vector<int> ParseSymbols(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> symbols;
  for (int s = 0; in >> s;) symbols.push_back(s);
  return symbols;
}

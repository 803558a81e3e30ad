// The distress call composer: one of thirteen call types and the message details become
// the symbols of one call, from the format specifier to the repeated end-of-sequence.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"
#include "encoding/message_details.h"

enum class CallType : std::int32_t {
  None = 0,
  AlertDistressRt = 1,
  AckDistressRt = 2,
  AckDistressEpirb = 3,
  AckSelfCancel = 4,
  RelayIndividualRt = 5,
  RelayMobIndividual = 6,
  RelayMobGroup = 7,
  RelayGeographicArea = 8,
  RelayAllShips = 9,
  RelayAckIndividualRt = 10,
  RelayAckMobGroup = 11,
  RelayAckMobIndividual = 12,
  RelayAckAllShips = 13,
};

inline constexpr int CallTypeCount = 13;

struct CallSymbols {
  DscSymbol Symbols[32];
  std::int32_t Count;  // 20, 27 or 32 for a composed call; 0 when nothing was composed
};

struct CallTypeInfo {
  const char* Enumerator;    // "AlertDistressRt"
  const char* GroupCaption;  // "A1-4.1 ALERT"
  const char* Caption;       // "Distress (RT)"
};

// Names and captions of call types 1 to 13; nullptr for any other value.
const CallTypeInfo* DescribeCallType(CallType type);

// Composes `type` from `details` and the current UTC time, read once. A value outside
// 1 to 13 gives Count 0. Fields are coded as they stand: check them first with
// CheckDetailsForCall (details_validation.h).
CallSymbols ComposeCall(CallType type, const MessageDetails& details);

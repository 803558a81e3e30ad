// Random valid message details for any call type, from a seed: the loopback tests and the
// sensitivity benchmark send every call type with fields drawn anew for each call.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "encoding/utc_time.h"

struct RandomCall {
  MessageDetails Details;
  UtcTime Utc;
};

// Details that CheckDetailsForCall accepts for `type`, drawn from `seed`.
RandomCall MakeRandomCall(CallType type, std::uint64_t seed);

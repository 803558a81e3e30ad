// The call composer: a call type of the catalogue, the message details and the UTC time
// become the symbols of one call, from the format specifier to the repeated
// end-of-sequence character.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/dsc_symbol.h"
#include "encoding/message_details.h"
#include "encoding/utc_time.h"

struct CallSymbols {
  DscSymbol Symbols[MaxCallSymbols];
  std::int32_t Count;  // the call's length; 0 when nothing was composed
};

// Composes `type` from `details` at `utc`, as its catalogue row lays it out. A value
// outside the catalogue, or a nature index outside the table, gives Count 0. Fields are
// coded as they stand: check them first with CheckDetailsForCall (details_validation.h).
CallSymbols ComposeCall(CallType type, const MessageDetails& details, const UtcTime& utc);

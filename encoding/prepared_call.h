// A call end to end, as a pick in a dialog or a command-line request makes it: the details
// are checked, the call is composed at the given time, laid out with phasing and time
// diversity, and coded into the bit stream that goes on air.
#pragma once

#include "encoding/bit_stream.h"
#include "encoding/call_composer.h"
#include "encoding/details_validation.h"
#include "encoding/message_details.h"
#include "encoding/transmit_sequence.h"
#include "encoding/utc_time.h"

struct PreparedCall {
  const char* Refusal;        // nullptr when prepared; else the field refused, and no call
  DetailsField Refused;       // what Refusal is about; None for a time outside the day
  CallSymbols Symbols;        // the composed call; Count 0 when refused
  TransmitSequence Sequence;  // its on-air order
  BitStream Bits;             // dot pattern and codewords
};

// Checks `details` for `type` (CheckDetails) and `utc` (a time of day), composes at
// `utc`, builds the sequence and the bit stream.
PreparedCall PrepareCall(CallType type, const MessageDetails& details, const UtcTime& utc);

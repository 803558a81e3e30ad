// Refusal, composition, sequence and bit stream in one step.
#include "encoding/prepared_call.h"

#include "encoding/details_validation.h"

PreparedCall PrepareCall(CallType type, const MessageDetails& details, const UtcTime& utc) {
  PreparedCall call{};
  call.Refusal = CheckDetailsForCall(type, details);
  if (call.Refusal != nullptr) return call;
  call.Symbols = ComposeCall(type, details, utc);
  BuildTransmitSequence(call.Symbols.Symbols, call.Symbols.Count, call.Sequence);
  // Checked details give symbols of 0 to 127 only, so the stream is always built.
  BuildBitStream(call.Sequence, call.Bits);
  return call;
}

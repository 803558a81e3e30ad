// Refusal, composition, sequence and bit stream in one step.
#include "encoding/prepared_call.h"

#include "encoding/details_validation.h"

PreparedCall PrepareCall(CallType type, const MessageDetails& details, const UtcTime& utc) {
  PreparedCall call{};
  const DetailsRefusal refusal = CheckDetails(type, details);
  call.Refusal = refusal.Text;
  call.Refused = refusal.Field;
  const bool timeOfDay = utc.Hour >= 0 && utc.Hour <= 23 && utc.Minute >= 0 && utc.Minute <= 59;
  if (call.Refusal == nullptr && !timeOfDay) call.Refusal = "UTC time must be 00:00 to 23:59";
  if (call.Refusal != nullptr) return call;
  call.Symbols = ComposeCall(type, details, utc);
  BuildTransmitSequence(call.Symbols.Symbols, call.Symbols.Count, call.Sequence);
  // Checked details give symbols of 0 to 127 only, so the stream is always built.
  BuildBitStream(call.Sequence, call.Bits);
  return call;
}

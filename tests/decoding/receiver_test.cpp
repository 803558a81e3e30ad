// Loopback: every call type, rendered with random fields as CALL renders it, impaired, and
// decoded to the same symbols and fields.
#include "decoding/receiver.h"

#include <gtest/gtest.h>

#include "tests/decoding/loopback.h"
#include "tests/decoding/random_details.h"

namespace {

TEST(Smoke, Clean) {
  for (int type = 1; type <= CallTypeCount; ++type) {
    SCOPED_TRACE(type);
    const RandomCall rc = MakeRandomCall(static_cast<CallType>(type), 7);
    const PreparedCall call = PrepareCall(static_cast<CallType>(type), rc.Details, rc.Utc);
    ASSERT_EQ(call.Refusal, nullptr);
    Impairments im;
    im.LeadS = 0.3;
    im.TailS = 0.3;
    const auto calls = DecodeAll(Impair(RenderCall(call.Bits), im));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count),
              SymbolText(call.Symbols.Symbols, call.Symbols.Count));
    EXPECT_EQ(FieldMismatch(static_cast<CallType>(type), rc.Details, rc.Utc, calls[0]), "");
  }
}

}  // namespace

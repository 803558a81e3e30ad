// PrepareCall's refusal: the refused field, the same text as the check, and no call. The
// calls it prepares are pinned in call_catalogue_test.cpp.
#include "encoding/prepared_call.h"

#include <gtest/gtest.h>

#include "encoding/details_validation.h"
#include "tests/encoding/call_test_support.h"

namespace {

TEST(PrepareCall, RefusalGivesNoCall) {
  struct Row {
    const char* name;
    CallType type;
    void (*edit)(MessageDetails&);
  };
  const Row rows[] = {
      {"self id", CallType::AlertDistressRt,
       [](MessageDetails& d) { CopyField(d.SelfId, "12345678"); }},
      {"channel", CallType::RoutineIndividual,
       [](MessageDetails& d) { CopyField(d.Channel, "29"); }},
      {"number", CallType::AutoVhfRequest, [](MessageDetails& d) { CopyField(d.Number, ""); }},
      {"call type", CallType::None, [](MessageDetails&) {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MessageDetails d = DefaultDetails();
    r.edit(d);
    const PreparedCall call = PrepareCall(r.type, d, At1234);
    ASSERT_NE(call.Refusal, nullptr);
    EXPECT_STREQ(call.Refusal, CheckDetailsForCall(r.type, d));
    EXPECT_EQ(call.Symbols.Count, 0);
    EXPECT_EQ(call.Sequence.Length, 0);
    EXPECT_EQ(call.Bits.Count, 0);
  }
}

}  // namespace

// A time that no clock gives would code as symbols that stand for no time, or none at all.
TEST(PrepareCall, RefusesATimeOutsideTheDay) {
  const UtcTime times[] = {{24, 0, 0}, {12, 60, 0}, {-1, 0, 0}, {200, 0, 0}};
  for (const UtcTime& utc : times) {
    SCOPED_TRACE(utc.Hour * 100 + utc.Minute);
    const PreparedCall call = PrepareCall(CallType::AlertDistressRt, DefaultDetails(), utc);
    EXPECT_STREQ(call.Refusal, "UTC time must be 00:00 to 23:59");
    EXPECT_EQ(call.Bits.Count, 0);
  }
  EXPECT_EQ(PrepareCall(CallType::AlertDistressRt, DefaultDetails(), {23, 59, 0}).Refusal, nullptr);
}

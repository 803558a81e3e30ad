// The thirteen calls from the defaults, which fields each call type reads, and the ECC.
#include "encoding/call_composer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "encoding/field_encoders.h"
#include "tests/encoding/fixed_utc.h"

namespace {

std::string Join(const CallSymbols& call) {
  std::ostringstream out;
  for (int i = 0; i < call.Count; ++i) out << (i ? " " : "") << int(call.Symbols[i]);
  return out.str();
}

MessageDetails Defaults() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return d;
}

CallSymbols Compose(int type, const MessageDetails& d) {
  FixedUtc utc(12, 34);
  return ComposeCall(static_cast<CallType>(type), d);
}

// The thirteen call types composed from the built-in defaults at 12:34 UTC.
const char* const GoldenCalls[CallTypeCount] = {
    "112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127",
    "116 116 112 12 34 56 78 90 110 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 41 127 127",
    "116 116 112 12 34 56 78 90 110 98 76 54 32 10 112 23 40 0 18 0 12 34 126 127 40 127 127",
    "116 116 112 12 34 56 78 90 110 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 25 127 127",
    "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 117 "
    "39 117 117",
    "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 117 "
    "56 117 117",
    "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 127 "
    "56 127 127",
    "102 102 22 20 16 12 16 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 "
    "43 127 127",
    "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 55 127 127",
    "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 "
    "40 122 122",
    "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 "
    "61 122 122",
    "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 "
    "55 122 122",
    "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 50 122 122",
};

TEST(CallComposer, ThirteenCallsFromTheDefaultsAt1234) {
  const MessageDetails d = Defaults();
  for (int type = 1; type <= CallTypeCount; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Join(Compose(type, d)), GoldenCalls[type - 1]);
  }
}

TEST(CallComposer, EccCoversSecondFormatSpecifierThroughFirstEos) {
  const MessageDetails d = Defaults();
  for (int type = 1; type <= CallTypeCount; ++type) {
    SCOPED_TRACE(type);
    const CallSymbols call = Compose(type, d);
    ASSERT_TRUE(call.Count == 20 || call.Count == 27 || call.Count == 32);
    const int eccAt = call.Count - 3;
    EXPECT_EQ(call.Symbols[eccAt], ComputeEcc(call.Symbols + 1, eccAt - 1));
    EXPECT_EQ(call.Symbols[eccAt - 1], call.Symbols[eccAt + 1]);
    EXPECT_EQ(call.Symbols[eccAt - 1], call.Symbols[eccAt + 2]);
  }
}

TEST(CallComposer, ValuesOutsideOneToThirteenComposeNothing) {
  const MessageDetails d = Defaults();
  for (int type : {0, 14, -1}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Compose(type, d).Count, 0);
  }
}

// Which call types change when one field changes: the set of calls that read it.
TEST(CallComposer, EachCallTypeReadsItsFields) {
  struct Row {
    const char* name;
    void (*edit)(MessageDetails&);
    const char* changed;  // one character per call type 1..13: x changed, . unchanged
  };
  const Row rows[] = {
      {"SelfId", [](MessageDetails& d) { CopyField(d.SelfId, "111111111"); }, "xxxxxxxxxxxxx"},
      {"DistressId", [](MessageDetails& d) { CopyField(d.DistressId, "222222222"); },
       ".xx.xxxxxxxxx"},
      {"Mmsi", [](MessageDetails& d) { CopyField(d.Mmsi, "333333333"); }, "....xxx..xxx."},
      {"area", [](MessageDetails& d) { CopyField(d.AreaHeight, "5"); }, ".......x....."},
      {"area hemisphere",
       [](MessageDetails& d) { d.AreaNorth = 1, d.AreaSouth = 0; }, ".......x....."},
      {"NatureIndex",
       [](MessageDetails& d) {
         d.NatureIndex = 5;
         CopyField(d.NatureText, NatureOfDistress[5].Caption);
       },
       "xx.xx..xxx..x"},
      {"position", [](MessageDetails& d) { CopyField(d.LonMin, "30"); }, "xxxxxxxxxxxxx"},
  };
  const MessageDetails base = Defaults();
  for (const Row& r : rows) {
    MessageDetails edited = base;
    r.edit(edited);
    for (int type = 1; type <= CallTypeCount; ++type) {
      SCOPED_TRACE(testing::Message() << r.name << ", call type " << type);
      const bool changed = Join(Compose(type, base)) != Join(Compose(type, edited));
      EXPECT_EQ(changed, r.changed[type - 1] == 'x');
    }
  }
}

TEST(CallComposer, SelfCancelNamesTheOwnIdentityTwice) {
  MessageDetails d = Defaults();
  CopyField(d.SelfId, "246813579");
  const CallSymbols call = Compose(4, d);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call.Symbols[3 + i], call.Symbols[9 + i]) << i;
}

TEST(CallComposer, TimeIsReadAtComposition) {
  const MessageDetails d = Defaults();
  FixedUtc utc(0, 5);
  const CallSymbols call = ComposeCall(CallType::AlertDistressRt, d);
  EXPECT_EQ(call.Symbols[13], 0);
  EXPECT_EQ(call.Symbols[14], 5);
}

TEST(CallComposer, NamesAndCaptions) {
  EXPECT_STREQ(DescribeCallType(CallType::AlertDistressRt)->Caption, "Distress (RT)");
  EXPECT_STREQ(DescribeCallType(CallType::RelayIndividualRt)->GroupCaption, "A1-4.3 RELAY");
  EXPECT_STREQ(DescribeCallType(CallType::RelayAckIndividualRt)->GroupCaption, "A1-4.4 RELAY ACK");
  EXPECT_STREQ(DescribeCallType(CallType::RelayAckAllShips)->Enumerator, "RelayAckAllShips");
  EXPECT_EQ(DescribeCallType(CallType::None), nullptr);
  EXPECT_EQ(DescribeCallType(static_cast<CallType>(14)), nullptr);
}

}  // namespace

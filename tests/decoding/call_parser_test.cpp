// The call parser: calls received off the air read back into their fields, the row chosen
// where several could fit, fields of every kind, and symbols that fit no row.
#include "decoding/call_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/call_composer.h"
#include "tests/support/random_details.h"

namespace {

DecodedCall Parse(const std::vector<int>& symbols) {
  std::vector<DscSymbol> s(symbols.begin(), symbols.end());
  return ParseCall(s.data(), static_cast<std::int32_t>(s.size()));
}

// The three calls of the notes received off the air, with the fields they carry.
TEST(CallParser, RoutineIndividualOffTheAir) {
  const DecodedCall c = Parse({120, 120, 24, 73, 65, 0, 0, 100, 24, 73, 65, 0, 0, 100, 126, 90, 0,
                               6, 126, 126, 126, 117, 81, 117, 117});
  EXPECT_EQ(c.Type, CallType::RoutineIndividual);
  EXPECT_EQ(c.AddressField, CallField::CalledId);
  EXPECT_STREQ(c.Address, "247365000");
  EXPECT_STREQ(c.SelfId, "247365000");
  EXPECT_EQ(c.Category, 100);
  EXPECT_EQ(c.FirstTelecommand, 100);
  EXPECT_EQ(c.SecondTelecommand, 126);
  EXPECT_STREQ(c.Channel, "06");
  EXPECT_STREQ(c.TxChannel, "");
  EXPECT_EQ(c.Eos, 117);
}

TEST(CallParser, TestCallOffTheAir) {
  const DecodedCall c = Parse({120, 120, 0, 36, 69, 92, 80, 108, 0, 36, 69, 90, 10, 118, 126, 126,
                               126, 126, 126, 126, 126, 117, 53, 117, 117});
  EXPECT_EQ(c.Type, CallType::TestCall);
  EXPECT_STREQ(c.Address, "003669928");
  EXPECT_STREQ(c.SelfId, "003669901");
  EXPECT_EQ(c.Category, 108);
  EXPECT_EQ(c.FirstTelecommand, 118);
}

TEST(CallParser, AllShipsSafetyOffTheAir) {
  const DecodedCall c = Parse({116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126,
                               127, 92, 127, 127});
  EXPECT_EQ(c.Type, CallType::AllShipsSafety);
  EXPECT_EQ(c.AddressField, CallField::End);
  EXPECT_STREQ(c.Address, "");
  EXPECT_STREQ(c.SelfId, "002241024");
  EXPECT_STREQ(c.Channel, "16");
  EXPECT_EQ(c.Category, 108);
}

// Every call type composed from random details parses back to its own type: the rows that
// share a layout (a distress acknowledgement and a self-cancel, a request and its
// acknowledgement) are told apart by their fixed symbols, field values and EOS.
TEST(CallParser, EveryComposedCallParsesToItsType) {
  for (int type = 1; type <= CallTypeCount; ++type) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(CallCatalogue[type - 1].Enumerator) + " seed " + std::to_string(seed));
      RandomCall rc = MakeRandomCall(static_cast<CallType>(type), seed);
      if (static_cast<CallType>(type) == CallType::AckSelfCancel) {
        CopyField(rc.Details.DistressId, rc.Details.SelfId);
      }
      const CallSymbols s = ComposeCall(static_cast<CallType>(type), rc.Details, rc.Utc);
      EXPECT_EQ(ParseCall(s.Symbols, s.Count).Type, static_cast<CallType>(type));
    }
  }
}

// A distress acknowledgement whose distress identity is the sender's own is a self-cancel.
TEST(CallParser, SelfCancelWinsOverAcknowledgementWhenTheIdentitiesAgree) {
  RandomCall rc = MakeRandomCall(CallType::AckDistressRt, 3);
  CopyField(rc.Details.DistressId, rc.Details.SelfId);
  const CallSymbols s = ComposeCall(CallType::AckDistressRt, rc.Details, rc.Utc);
  EXPECT_EQ(ParseCall(s.Symbols, s.Count).Type, CallType::AckSelfCancel);
}

struct FieldRow {
  const char* Name;
  std::vector<int> Symbols;
  CallType Type;
  const char* Channel;
  const char* TxChannel;
  const char* Number;
};

class CallParserFields : public testing::TestWithParam<FieldRow> {};

TEST_P(CallParserFields, ReadsChannelsAndNumbers) {
  const FieldRow& row = GetParam();
  const DecodedCall c = Parse(row.Symbols);
  EXPECT_EQ(c.Type, row.Type);
  EXPECT_STREQ(c.Channel, row.Channel);
  EXPECT_STREQ(c.TxChannel, row.TxChannel);
  EXPECT_STREQ(c.Number, row.Number);
}

// The number rows are automatic VHF requests to coast station
// 002345678 from 123456789 on channel 26.
INSTANTIATE_TEST_SUITE_P(
    Rows, CallParserFields,
    testing::Values(
        FieldRow{"ship_simplex_and_coast_simplex",
                 {116, 116, 110, 12, 34, 56, 78, 90, 100, 126, 90, 10, 78, 90, 20, 19, 127, 62, 127, 127},
                 CallType::AllShipsUrgency, "1078", "2019", ""},
        FieldRow{"odd_number_drops_its_padding",
                 {123, 123, 0, 23, 45, 67, 80, 100, 12, 34, 56, 78, 90, 100, 126, 90, 0, 26, 105, 0,
                  1, 23, 45, 117, 73, 117, 117},
                 CallType::AutoVhfRequest, "26", "", "0012345"},
        FieldRow{"even_number",
                 {123, 123, 0, 23, 45, 67, 80, 100, 12, 34, 56, 78, 90, 100, 126, 90, 0, 26, 106, 0,
                  12, 34, 56, 117, 103, 117, 117},
                 CallType::AutoVhfRequest, "26", "", "00123456"},
        FieldRow{"shortest_number",
                 {123, 123, 0, 23, 45, 67, 80, 100, 12, 34, 56, 78, 90, 100, 126, 90, 0, 26, 105, 7,
                  117, 117, 117, 117},
                 CallType::AutoVhfRequest, "26", "", "7"}),
    [](const testing::TestParamInfo<FieldRow>& row) { return std::string(row.param.Name); });

TEST(CallParser, PositionAndTimeOfADistressAlert) {
  // 42 31 N 083 12 W at 20:19: quadrant 1.
  const DecodedCall c = Parse({112, 112, 12, 34, 56, 78, 90, 106, 14, 23, 10, 83, 12, 20, 19, 100,
                               127, 72, 127, 127});
  EXPECT_EQ(c.Type, CallType::AlertDistressRt);
  EXPECT_EQ(c.Nature, 106);
  ASSERT_TRUE(c.Position.Known);
  EXPECT_EQ(c.Position.Quadrant, 1);
  EXPECT_EQ(c.Position.LatitudeDegrees, 42);
  EXPECT_EQ(c.Position.LatitudeMinutes, 31);
  EXPECT_EQ(c.Position.LongitudeDegrees, 83);
  EXPECT_EQ(c.Position.LongitudeMinutes, 12);
  EXPECT_TRUE(c.Time.Known);
  EXPECT_EQ(c.Time.Hour, 20);
  EXPECT_EQ(c.Time.Minute, 19);
  EXPECT_EQ(c.FirstTelecommand, 100);
}

TEST(CallParser, UnknownPositionAndTime) {
  const DecodedCall c = Parse({112, 112, 12, 34, 56, 78, 90, 107, 99, 99, 99, 99, 99, 88, 88, 100,
                               127, 97, 127, 127});
  EXPECT_EQ(c.Type, CallType::AlertDistressRt);
  EXPECT_TRUE(c.Position.Present);
  EXPECT_FALSE(c.Position.Known);
  EXPECT_TRUE(c.Time.Present);
  EXPECT_FALSE(c.Time.Known);
}

// One row per reason a call fits no row (the ECC is not the parser's business).
TEST(CallParser, SymbolsThatFitNoRow) {
  const struct {
    const char* Why;
    std::vector<int> Symbols;
  } rows[] = {
      {"no such format", {118, 118, 1, 2, 3, 4, 5, 127, 0, 127, 127}},
      {"format specifiers differ", {116, 120, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 0, 127, 127}},
      {"a wrong fixed symbol", {116, 116, 109, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 0, 127, 127}},
      {"no VHF channel", {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 29, 126, 126, 126, 127, 0, 127, 127}},
      {"an identity digit above 99", {116, 116, 108, 0, 22, 41, 102, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 0, 127, 127}},
      {"one symbol short", {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 127, 0, 127, 127}},
      {"the EOS of another row", {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 117, 0, 117, 117}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    const DecodedCall c = Parse(row.Symbols);
    EXPECT_EQ(c.Type, CallType::None);
    EXPECT_EQ(c.Count, static_cast<std::int32_t>(row.Symbols.size()));
    EXPECT_EQ(c.Format, row.Symbols[0]);
  }
}

TEST(CallParser, EccAndEos) {
  const std::vector<DscSymbol> s = {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 92, 127, 127};
  EXPECT_TRUE(EccMatches(s.data(), 16));
  EXPECT_FALSE(EccMatches(s.data(), 15));  // no EOS there
  std::vector<DscSymbol> wrong = s;
  wrong[17] = 93;
  EXPECT_FALSE(EccMatches(wrong.data(), 16));
}

}  // namespace

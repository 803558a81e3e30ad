// The call parser: calls received off the air read back into their fields, the row chosen
// where several could fit, fields of every kind, symbols that fit no row and fields out of
// their range.
#include "decoding/call_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/call_composer.h"
#include "encoding/details_validation.h"
#include "tests/support/random_details.h"

namespace {

// Test calls are written as plain ints so that a call reads as the list of symbols on the air. The
// iterator-pair constructor converts them to DscSymbol, and the parser gets a pointer and a count,
// with the ECC and both trailing EOS symbols included in the count.
DecodedCall Parse(const std::vector<int>& symbols) {
  std::vector<DscSymbol> s(symbols.begin(), symbols.end());
  return ParseCall(s.data(), static_cast<std::int32_t>(s.size()));
}

// The three calls of the notes received off the air, with the fields they carry.
TEST(CallParser, RoutineIndividualOffTheAir) {
  // After the doubled format 120 come the called identity, the category, the sender's identity,
  // two telecommands, two channel elements of three symbols, the EOS 117, the ECC 81 and two more
  // EOS. An identity is five digit pairs whose tenth digit is a filling 0: 24 73 65 0 0 spells
  // 2473650000, and the first nine digits are the identity 247365000.
  const DecodedCall c = Parse({120, 120, 24, 73, 65, 0, 0, 100, 24, 73, 65, 0, 0, 100, 126, 90, 0,
                               6, 126, 126, 126, 117, 81, 117, 117});
  EXPECT_EQ(c.Type, CallType::RoutineIndividual);
  EXPECT_EQ(c.AddressField, CallField::CalledId);
  EXPECT_STREQ(c.Address, "247365000");
  EXPECT_STREQ(c.SelfId, "247365000");
  EXPECT_EQ(c.Category, 100);
  EXPECT_EQ(c.FirstTelecommand, 100);
  EXPECT_EQ(c.SecondTelecommand, 126);
  // The element 90 0 6 gives "06", not "6": a channel below 100 keeps two digits. The second
  // element is 126 three times, no information, and is read back as an empty string.
  EXPECT_STREQ(c.Channel, "06");
  EXPECT_STREQ(c.TxChannel, "");
  EXPECT_EQ(c.Eos, 117);
}

TEST(CallParser, TestCallOffTheAir) {
  // The two identities differ only in their last pairs, so a parser that mixed up the called and
  // the calling station would show here: 0 36 69 92 80 is 003669928 and 0 36 69 90 10 is
  // 003669901.
  const DecodedCall c = Parse({120, 120, 0, 36, 69, 92, 80, 108, 0, 36, 69, 90, 10, 118, 126, 126,
                               126, 126, 126, 126, 126, 117, 53, 117, 117});
  EXPECT_EQ(c.Type, CallType::TestCall);
  EXPECT_STREQ(c.Address, "003669928");
  EXPECT_STREQ(c.SelfId, "003669901");
  EXPECT_EQ(c.Category, 108);
  EXPECT_EQ(c.FirstTelecommand, 118);
}

TEST(CallParser, AllShipsSafetyOffTheAir) {
  // A call to all ships has no address: the category 108 follows the format directly and the
  // sender's identity comes next. AddressField is then CallField::End and Address is empty, while
  // 0 22 41 2 40 still gives SelfId 002241024.
  const DecodedCall c = Parse({116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126,
                               127, 92, 127, 127});
  EXPECT_EQ(c.Type, CallType::AllShipsSafety);
  EXPECT_EQ(c.AddressField, CallField::End);
  EXPECT_STREQ(c.Address, "");
  EXPECT_STREQ(c.SelfId, "002241024");
  EXPECT_STREQ(c.Channel, "16");
  EXPECT_EQ(c.Category, 108);
}

// Details at the edges of what the dialogs accept, each applied to random details.
struct EdgeDetails {
  const char* Name;
  // A plain function pointer, so the lambdas in the table must not capture anything. It changes
  // the details in place, after they are drawn and before they are checked and composed.
  void (*Apply)(RandomCall& call);
};

// Each entry is applied to every call type, also to types that do not send the fields it sets. An
// entry must therefore leave details that CheckDetailsForCall accepts for all of them, or the test
// stops at its assertion.
const EdgeDetails Edges[] = {
    {"random details as they are", [](RandomCall&) {}},
    {"latitude 90 00, longitude 180 00",
     [](RandomCall& c) {
       CopyField(c.Details.LatDeg, "90");
       CopyField(c.Details.LatMin, "00");
       CopyField(c.Details.LonDeg, "180");
       // An empty string has to pass as zero minutes. At 180 degrees, as at latitude 90, no
       // minutes may follow: 180 01 is among the refused fields further down.
       CopyField(c.Details.LonMin, "");
     }},
    {"latitude 89 59, longitude 179 59 north-west",
     [](RandomCall& c) {
       CopyField(c.Details.LatDeg, "89");
       CopyField(c.Details.LatMin, "59");
       CopyField(c.Details.LonDeg, "179");
       CopyField(c.Details.LonMin, "59");
       // Both flags of each pair are set, because the random details may hold either hemisphere
       // and exactly one flag of a pair should be left standing.
       c.Details.LatNorth = 1, c.Details.LatSouth = 0, c.Details.LonWest = 1, c.Details.LonEast = 0;
     }},
    {"no position information",
     [](RandomCall& c) {
       // Nines in all four fields stand for an unknown position, although 99 and 999 lie outside
       // the range of a real one. On the air this is five symbols 99, as in the test of the
       // unknown position below.
       CopyField(c.Details.LatDeg, "99");
       CopyField(c.Details.LatMin, "99");
       CopyField(c.Details.LonDeg, "999");
       CopyField(c.Details.LonMin, "99");
     }},
    {"the area's corner at 90 180, the largest extent, south-west",
     [](RandomCall& c) {
       CopyField(c.Details.AreaLat, "90");
       CopyField(c.Details.AreaLon, "180");
       CopyField(c.Details.AreaHeight, "99");
       CopyField(c.Details.AreaWidth, "99");
       c.Details.AreaNorth = 0, c.Details.AreaSouth = 1, c.Details.AreaEast = 0, c.Details.AreaWest = 1;
     }},
    {"the area's corner at 0 0, no extent",
     [](RandomCall& c) {
       CopyField(c.Details.AreaLat, "");
       CopyField(c.Details.AreaLon, "0");
       CopyField(c.Details.AreaHeight, "");
       CopyField(c.Details.AreaWidth, "0");
     }},
    {"the last minute of the day, the longest duration",
     [](RandomCall& c) {
       // The time field of a call is two symbols, hour and minute, so 23 59 is the largest pair it
       // can carry.
       c.Utc = UtcTime{23, 59, 59};
       CopyField(c.Details.DurationHours, "99");
       CopyField(c.Details.DurationMinutes, "59");
       CopyField(c.Details.DurationSeconds, "59");
     }},
    {"midnight, no duration",
     [](RandomCall& c) {
       c.Utc = UtcTime{0, 0, 0};
       // Three spellings of zero, the empty string, "0" and "00", are all to be accepted and
       // composed.
       CopyField(c.Details.DurationHours, "");
       CopyField(c.Details.DurationMinutes, "0");
       CopyField(c.Details.DurationSeconds, "00");
     }},
    {"the channels at the ends of the band",
     [](RandomCall& c) {
       CopyField(c.Details.Channel, "2088");
       CopyField(c.Details.TxChannel, "1");
     }},
    {"a declined position reply", [](RandomCall& c) { c.Details.Refuse = 1; }},
    {"the longest and the shortest number",
     [](RandomCall& c) { CopyField(c.Details.Number, c.Utc.Minute % 2 ? "9999999999999999" : "0"); }},
};

// Every call type composed from random details, and from details at their edges, parses back
// to its own type: the parser takes whatever the composer makes of details the dialogs accept.
// The rows that share a layout (a distress acknowledgement and a self-cancel, a request and
// its acknowledgement) are told apart by their fixed symbols, field values and EOS.
TEST(CallParser, EveryComposedCallParsesToItsType) {
  for (const EdgeDetails& edge : Edges) {
    // Call types count from 1 and the catalogue from 0, hence the index type - 1. The loop takes
    // in every row, so a type added to the catalogue is tested without a change here.
    for (int type = 1; type <= CallTypeCount; ++type) {
      for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // The trace names the edge, the type and the seed, which together pick out one case of the
        // three loops.
        SCOPED_TRACE(std::string(edge.Name) + ": " + CallCatalogue[type - 1].Enumerator +
                     " seed " + std::to_string(seed));
        // The details are drawn anew for each edge, so that one edge's changes never carry over
        // into the next.
        RandomCall rc = MakeRandomCall(static_cast<CallType>(type), seed);
        edge.Apply(rc);
        // What marks a self-cancel is a distress identity equal to the sender's own. Identities
        // drawn at random do not promise that, so it is set here before the details are checked
        // and composed.
        if (static_cast<CallType>(type) == CallType::AckSelfCancel) {
          CopyField(rc.Details.DistressId, rc.Details.SelfId);
        }
        // A null result means the details are acceptable. Asserting it first keeps a failure of
        // the parser apart from a bad entry in the edge table.
        ASSERT_EQ(CheckDetailsForCall(static_cast<CallType>(type), rc.Details), nullptr);
        const CallSymbols s = ComposeCall(static_cast<CallType>(type), rc.Details, rc.Utc);
        EXPECT_EQ(ParseCall(s.Symbols, s.Count).Type, static_cast<CallType>(type));
      }
    }
  }
}

// A distress acknowledgement whose distress identity is the sender's own is a self-cancel.
TEST(CallParser, SelfCancelWinsOverAcknowledgementWhenTheIdentitiesAgree) {
  RandomCall rc = MakeRandomCall(CallType::AckDistressRt, 3);
  CopyField(rc.Details.DistressId, rc.Details.SelfId);
  // The call is composed as an acknowledgement, yet expected back as a self-cancel: the parser
  // sees only symbols, and with equal identities both rows fit. The test pins which of them is
  // chosen.
  const CallSymbols s = ComposeCall(CallType::AckDistressRt, rc.Details, rc.Utc);
  EXPECT_EQ(ParseCall(s.Symbols, s.Count).Type, CallType::AckSelfCancel);
}

struct FieldRow {
  // Also used as the suffix of the generated test's name, so it must be unique among the rows and
  // made of letters, digits and underscores, without spaces.
  const char* Name;
  std::vector<int> Symbols;
  CallType Type;
  const char* Channel;
  const char* TxChannel;
  // Empty where the call carries no number. An odd count of digits is filled with a leading 0 and
  // marked 105: 105 0 1 23 45 spells 00012345, and dropping one 0 leaves 0012345. An even count is
  // marked 106 and kept whole: 106 0 12 34 56 gives 00123456. Zeros that belong to the number must
  // survive.
  const char* Number;
};

// The fixture holds no state; it only ties the tests to their parameter type.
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
  // Asserted, not merely expected, since the degrees and minutes below mean nothing for an unknown
  // position.
  ASSERT_TRUE(c.Position.Known);
  // The five symbols 14 23 10 83 12 are ten digits that do not break at the symbol borders:
  // quadrant 1, latitude 42 31, longitude 083 12. The first symbol thus holds the quadrant and the
  // tens of the latitude.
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
  // Present says that this type of call has the field, Known that its contents are a real value.
  // Five symbols 99 and the time 88 88 are valid contents, so the call still fits its row.
  EXPECT_TRUE(c.Position.Present);
  EXPECT_FALSE(c.Position.Known);
  EXPECT_TRUE(c.Time.Present);
  EXPECT_FALSE(c.Time.Known);
}

// One row per reason a call fits no row (the ECC is not the parser's business).
TEST(CallParser, SymbolsThatFitNoRow) {
  // Apart from the first row, these are the all-ships safety call from above with one thing
  // spoiled: 120 for the second 116, 109 for 108, channel 29, 102 inside the identity, one 126
  // left out, or the EOS 117 for 127.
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
    // A refused call still reports its symbol count and its format. The format is the first symbol
    // as received, even where it is unknown, as 118, or where the second specifier differs from
    // it.
    EXPECT_EQ(c.Count, static_cast<std::int32_t>(row.Symbols.size()));
    EXPECT_EQ(c.Format, row.Symbols[0]);
  }
}

// A field out of its range fits no row. Each frame is a call composed from the built-in
// details (position 34 00 S 018 00 E, area 22 S 016 E 12 16, channel 16 and second channel
// 1078, number 0012345, duration 00:05:30) at 12:34, its field `Field` replaced by `With`.
struct RefusedField {
  const char* Why;
  CallType Type;
  // A pointer to the member of CallLayout that holds the field's place. The table names a field
  // without giving its position, which differs between call types and is looked up when the row is
  // run.
  SymbolSpan CallLayout::*Field;
  // May be shorter or longer than the field it replaces, as in the telephone numbers without
  // digits and with 17 digits; the call then changes its length too.
  std::vector<int> With;
};

// To read or add a row, write the symbols out as digits and split them by field. 29 10 0 18 0 is 2
// 91 00 018 00, latitude 91; 29 0 10 18 0 is 2 90 01 018 00, one minute past the pole; 23 46 0 18
// 0 is 2 34 60 018 00, sixty minutes. Only the field under test should be out of range.
const RefusedField RefusedFields[] = {
    // A position: quadrant, latitude 2 + 2 digits, longitude 3 + 2, packed two digits a symbol.
    {"quadrant 4", CallType::AlertDistressRt, &CallLayout::Position, {43, 40, 0, 18, 0}},
    {"quadrant 9 of a known position", CallType::AlertDistressRt, &CallLayout::Position, {93, 40, 0, 18, 0}},
    {"latitude 91", CallType::AlertDistressRt, &CallLayout::Position, {29, 10, 0, 18, 0}},
    {"latitude minutes 60", CallType::AlertDistressRt, &CallLayout::Position, {23, 46, 0, 18, 0}},
    {"latitude 90 01", CallType::AlertDistressRt, &CallLayout::Position, {29, 0, 10, 18, 0}},
    {"longitude 181", CallType::AlertDistressRt, &CallLayout::Position, {23, 40, 1, 81, 0}},
    {"longitude minutes 60", CallType::AlertDistressRt, &CallLayout::Position, {23, 40, 0, 18, 60}},
    {"longitude 180 01", CallType::AlertDistressRt, &CallLayout::Position, {23, 40, 1, 80, 1}},
    {"a position symbol above 99", CallType::AlertDistressRt, &CallLayout::Position, {23, 40, 0, 18, 100}},
    {"the unknown position but one symbol", CallType::AlertDistressRt, &CallLayout::Position, {99, 99, 99, 99, 98}},
    {"a position reply at latitude 91", CallType::PositionReply, &CallLayout::Position, {29, 10, 0, 18, 0, 126}},
    {"a position reply at longitude 180 01", CallType::PositionReply, &CallLayout::Position, {23, 40, 1, 80, 1, 126}},
    {"a position reply without its closing 126", CallType::PositionReply, &CallLayout::Position, {23, 40, 0, 18, 0, 0}},
    {"a position reply declined in part", CallType::PositionReply, &CallLayout::Position, {126, 126, 126, 126, 126, 0}},
    // An area: quadrant, the corner's latitude 2 digits and longitude 3, height 2, width 2.
    {"area quadrant 4", CallType::RelayGeographicArea, &CallLayout::Area, {42, 20, 16, 12, 16}},
    {"area latitude 91", CallType::RelayGeographicArea, &CallLayout::Area, {29, 10, 16, 12, 16}},
    {"area longitude 181", CallType::RelayGeographicArea, &CallLayout::Area, {22, 21, 81, 12, 16}},
    {"an area symbol above 99", CallType::RelayGeographicArea, &CallLayout::Area, {22, 20, 16, 12, 116}},
    // Times.
    {"hour 24", CallType::AlertDistressRt, &CallLayout::Time, {24, 34}},
    {"minute 60", CallType::AlertDistressRt, &CallLayout::Time, {12, 60}},
    {"an unknown hour with a minute", CallType::AlertDistressRt, &CallLayout::Time, {88, 34}},
    {"an hour with an unknown minute", CallType::AlertDistressRt, &CallLayout::Time, {12, 88}},
    {"a position reply at hour 24", CallType::PositionReply, &CallLayout::Time, {24, 34}},
    // Channel elements: VhfChannel, M H, T U; or no information three times.
    {"channel 00", CallType::RoutineIndividual, &CallLayout::Channel, {90, 0, 0}},
    {"channel 29", CallType::RoutineIndividual, &CallLayout::Channel, {90, 0, 29}},
    {"channel 59", CallType::RoutineIndividual, &CallLayout::Channel, {90, 0, 59}},
    {"channel 89", CallType::RoutineIndividual, &CallLayout::Channel, {90, 0, 89}},
    {"channel 3016", CallType::RoutineIndividual, &CallLayout::Channel, {90, 30, 16}},
    {"channel 0116", CallType::RoutineIndividual, &CallLayout::Channel, {90, 1, 16}},
    {"a channel symbol above 99", CallType::RoutineIndividual, &CallLayout::Channel, {90, 0, 116}},
    {"no VHF channel symbol", CallType::RoutineIndividual, &CallLayout::Channel, {91, 0, 16}},
    {"no information in part", CallType::RoutineIndividual, &CallLayout::Channel, {126, 126, 16}},
    {"a second channel without a first", CallType::RoutineIndividual, &CallLayout::Channel, {126, 126, 126}},
    {"second channel 1029", CallType::RoutineIndividual, &CallLayout::TxChannel, {90, 10, 29}},
    {"an auto VHF call on channel 29", CallType::AutoVhfRequest, &CallLayout::Channel, {90, 0, 29}},
    // A duration: hours, minutes, seconds.
    {"100 hours", CallType::AutoVhfEndOfCallAck, &CallLayout::Duration, {100, 5, 30}},
    {"60 minutes", CallType::AutoVhfEndOfCallAck, &CallLayout::Duration, {0, 60, 30}},
    {"60 seconds", CallType::AutoVhfEndOfCallAck, &CallLayout::Duration, {0, 5, 60}},
    // A telephone number: OddNumber or EvenNumber, then 1 to 16 digits two a symbol.
    {"neither an odd nor an even number", CallType::AutoVhfRequest, &CallLayout::Number, {107, 0, 1, 23, 45}},
    {"an odd number without its padding 0", CallType::AutoVhfRequest, &CallLayout::Number, {105, 10, 1, 23, 45}},
    {"a number symbol above 99", CallType::AutoVhfRequest, &CallLayout::Number, {105, 0, 1, 123, 45}},
    {"a number without digits", CallType::AutoVhfRequest, &CallLayout::Number, {105}},
    {"a number of 17 digits", CallType::AutoVhfRequest, &CallLayout::Number, {105, 1, 23, 45, 67, 89, 1, 23, 45, 67}},
    // Identities: five digit pairs, the last a multiple of 10; a group's 0 and then 1 to 9, a
    // coast station's 00.
    {"an own identity of ten digits", CallType::TestCall, &CallLayout::SelfId, {12, 34, 56, 78, 91}},
    {"an identity symbol above 99", CallType::TestCall, &CallLayout::Address, {23, 45, 67, 100, 0}},
    {"a distress identity of ten digits", CallType::AckDistressRt, &CallLayout::DistressId, {98, 76, 54, 32, 11}},
    {"a group of 00", CallType::RoutineGroup, &CallLayout::Address, {0, 34, 56, 78, 90}},
    {"a group without its 0", CallType::RoutineGroup, &CallLayout::Address, {12, 34, 56, 78, 90}},
    {"a coast station without its 00", CallType::AutoVhfRequest, &CallLayout::Address, {1, 23, 45, 67, 80}},
    // The symbols taken from lists.
    {"nature 111", CallType::AlertDistressRt, &CallLayout::Nature, {111}},
    {"nature 99", CallType::AlertDistressRt, &CallLayout::Nature, {99}},
    {"duplex in a routine acknowledgement", CallType::RoutineAck, &CallLayout::FirstTelecommand, {101}},
    {"data to all ships", CallType::AllShipsUrgency, &CallLayout::FirstTelecommand, {106}},
    {"mode 102", CallType::RoutineIndividual, &CallLayout::FirstTelecommand, {102}},
    {"category distress in an acknowledgement", CallType::UrgencySafetyAck, &CallLayout::Category, {112}},
    {"category 109", CallType::UrgencySafetyAck, &CallLayout::Category, {109}},
    {"reason 110", CallType::UrgencySafetyUnable, &CallLayout::SecondTelecommand, {110}},
    {"reason 99", CallType::RoutineUnable, &CallLayout::SecondTelecommand, {99}},
};

TEST(CallParser, AFieldOutOfRangeFitsNoRow) {
  MessageDetails d{};
  ResetMessageDetails(d);
  CopyField(d.Channel, "16");
  // A second channel is needed by the rows that spoil it and by the one that removes the first
  // channel while a second remains.
  CopyField(d.TxChannel, "1078");
  for (const RefusedField& row : RefusedFields) {
    SCOPED_TRACE(row.Why);
    ASSERT_EQ(CheckDetailsForCall(row.Type, d), nullptr);
    const CallSymbols call = ComposeCall(row.Type, d, UtcTime{12, 34, 0});
    // The untouched call must parse to its own type first. Otherwise the None expected at the end
    // could come from something other than the replaced field.
    ASSERT_EQ(ParseCall(call.Symbols, call.Count).Type, row.Type);
    CallLayout layout;
    // The layout depends on the symbol count as well as on the type, because a telephone number
    // makes a call longer or shorter.
    ASSERT_TRUE(LayOutCall(row.Type, call.Count, layout));
    const SymbolSpan span = layout.*row.Field;
    // A width of 0 would mean that this type does not carry the field. The new symbols would then
    // be inserted instead of replacing anything, and the row would prove nothing.
    ASSERT_GT(span.Width, 0);
    // The call is rebuilt from three pieces: what precedes the field, the replacement, and what
    // follows it. In a distress alert the position starts at index 8, after two format symbols,
    // five of identity and the nature, and the rest resumes at index 13.
    std::vector<int> s(call.Symbols, call.Symbols + span.At);
    s.insert(s.end(), row.With.begin(), row.With.end());
    // The ECC is carried over as composed and no longer suits the changed symbols. That does not
    // disturb the result, since the parser leaves the ECC alone.
    s.insert(s.end(), call.Symbols + span.At + span.Width, call.Symbols + call.Count);
    EXPECT_EQ(Parse(s).Type, CallType::None);
  }
}

TEST(CallParser, EccAndEos) {
  // The EOS 127 stands at index 16 and the ECC 92 at index 17. The ECC is the exclusive or of the
  // symbols from one format specifier through the EOS: 116, 108, 0, 22 and so on up to 127 come to
  // 92. The format is sent twice but counts once; counted twice it would cancel out.
  const std::vector<DscSymbol> s = {116, 116, 108, 0, 22, 41, 2, 40, 100, 126, 90, 0, 16, 126, 126, 126, 127, 92, 127, 127};
  // The second argument is the index of the EOS, not a symbol count; the ECC is taken from the
  // place after it.
  EXPECT_TRUE(EccMatches(s.data(), 16));
  EXPECT_FALSE(EccMatches(s.data(), 15));  // no EOS there
  std::vector<DscSymbol> wrong = s;
  // 93 differs from 92 in a single bit, the smallest error the check has to notice.
  wrong[17] = 93;
  EXPECT_FALSE(EccMatches(wrong.data(), 16));
}

}  // namespace

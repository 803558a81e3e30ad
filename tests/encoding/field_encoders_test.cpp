// The field encoders on the defaults, on padded, empty and odd texts; channels, telephone
// numbers and durations; the ECC.
#include "encoding/field_encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "tests/encoding/call_test_support.h"

namespace {

using Five = std::array<int, 5>;

// Gathers five symbols so that they can be compared by value and printed on failure; the pointer
// must have at least five behind it.
Five Symbols(const DscSymbol* s) { return {s[0], s[1], s[2], s[3], s[4]}; }

TEST(FieldEncoders, DefaultsEncodeAsDocumented) {
  const MessageDetails d = DefaultDetails();
  DscSymbol s[5];
  EncodeIdentity(d.SelfId, s);
  // Nine digits are sent in pairs with a zero filling the tenth place, so 123456789 becomes 12 34
  // 56 78 90.
  EXPECT_EQ(Symbols(s), (Five{12, 34, 56, 78, 90}));
  EncodeIdentity(d.DistressId, s);
  EXPECT_EQ(Symbols(s), (Five{98, 76, 54, 32, 10}));
  EncodeIdentity(d.Mmsi, s);
  EXPECT_EQ(Symbols(s), (Five{13, 57, 92, 46, 80}));
  EncodePosition(d, s);
  // Quadrant 2, 34 00 and 018 00 run together as 2340001800 before they are cut into pairs.
  EXPECT_EQ(Symbols(s), (Five{23, 40, 0, 18, 0}));
  EncodeArea(d, s);
  EXPECT_EQ(Symbols(s), (Five{22, 20, 16, 12, 16}));
  EXPECT_EQ(NatureOfDistress[d.NatureIndex].Symbol, 107);
  EXPECT_STREQ(d.NatureText, "Undesignated distress");
}

TEST(FieldEncoders, TenthCharacterOfAnIdentityIsUnused) {
  DscSymbol nine[5], ten[5];
  // The extra terminator in the literal makes a tenth character that can be read, so the two texts
  // differ only there.
  EncodeIdentity("123456789\0", nine);
  EncodeIdentity("1234567895", ten);
  EXPECT_EQ(Symbols(nine), Symbols(ten));
  EXPECT_EQ(ten[4] % 10, 0);
}

TEST(FieldEncoders, ShortAndEmptyNumbersArePaddedWithZeros) {
  MessageDetails d = DefaultDetails();
  CopyField(d.LatDeg, "5");
  CopyField(d.LatMin, "");
  CopyField(d.LonDeg, "7");
  CopyField(d.LonMin, "3");
  // North and west give quadrant 1. The flags of a direction are separate fields and must be set
  // as a pair.
  d.LatNorth = 1, d.LatSouth = 0, d.LonWest = 1, d.LonEast = 0;
  DscSymbol s[5];
  EncodePosition(d, s);
  EXPECT_EQ(Symbols(s), (Five{10, 50, 0, 7, 3}));  // text 1050000703
}

TEST(FieldEncoders, QuadrantsInPositionAndArea) {
  struct Row {
    int north, east, digit;
  };
  // South counts 2 and west counts 1, which gives 3 for south-west.
  for (const Row& r : {Row{1, 1, 0}, Row{1, 0, 1}, Row{0, 1, 2}, Row{0, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "north " << r.north << " east " << r.east);
    EXPECT_EQ(QuadrantDigit(r.north, r.east), r.digit);
    MessageDetails d = DefaultDetails();
    d.LatNorth = r.north, d.LatSouth = !r.north, d.LonEast = r.east, d.LonWest = !r.east;
    d.AreaNorth = r.north, d.AreaSouth = !r.north, d.AreaEast = r.east, d.AreaWest = !r.east;
    DscSymbol s[5];
    EncodePosition(d, s);
    EXPECT_EQ(s[0], r.digit * 10 + 3);  // quadrant, then the tens of the latitude degrees
    EncodeArea(d, s);
    EXPECT_EQ(s[0], r.digit * 10 + 2);  // quadrant, then the tens of the corner latitude
  }
}

TEST(FieldEncoders, TextToNumber) {
  struct Row {
    const char* text;
    long value;
  };
  // Leading blanks and a sign are read, then digits up to the first other character; no digits at
  // all give 0. 018 is decimal, not octal.
  for (const Row& r : {Row{"5", 5}, Row{"", 0}, Row{"1a", 1}, Row{"-5", -5}, Row{"+7", 7},
                       Row{"  42", 42}, Row{"\t9", 9}, Row{"a1", 0}, Row{"018", 18}}) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(TextToNumber(r.text), r.value);
  }
}

TEST(FieldEncoders, NoGeographicSenseIsChecked) {
  MessageDetails d = DefaultDetails();
  CopyField(d.LatDeg, "99");
  CopyField(d.LatMin, "75");
  CopyField(d.LonDeg, "999");
  DscSymbol s[5];
  EncodePosition(d, s);
  // The encoder sends 99 75 and 999 as they stand; ranges are the business of CheckDetailsForCall,
  // which has to run first.
  EXPECT_EQ(Symbols(s), (Five{29, 97, 59, 99, 0}));  // text 2997599900
}

TEST(FieldEncoders, NatureSymbols) {
  // 111 is skipped between the last two entries, so a symbol has to be read from the table and not
  // worked out as 100 plus the index.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(NatureOfDistress[i].Symbol, 100 + i) << i;
  EXPECT_STREQ(NatureOfDistress[10].Caption, "Man overboard");
  EXPECT_EQ(NatureOfDistress[11].Symbol, 112);
  EXPECT_STREQ(NatureOfDistress[11].Caption, "EPIRB emission");
}

TEST(FieldEncoders, UtcTimeIsHourThenMinute) {
  for (const UtcTime& t : {UtcTime{0, 5, 0}, UtcTime{23, 59, 59}, UtcTime{12, 34, 56}}) {
    SCOPED_TRACE(testing::Message() << t.Hour << ":" << t.Minute);
    DscSymbol s[2];
    // Seconds are dropped without rounding: 23:59:59 gives 23 and 59.
    EncodeUtcTime(t, s);
    EXPECT_EQ(s[0], t.Hour);
    EXPECT_EQ(s[1], t.Minute);
  }
}

TEST(FieldEncoders, ChannelNumbers) {
  struct Row {
    const char* text;
    int number;  // -1: no channel
  };
  // The thousands may be 0, 1 or 2 and the rest must be a channel: 2160 leaves 160 and fails.
  // 00016 is refused for its five digits although its value is 16.
  const Row rows[] = {
      {"01", 1},      {"6", 6},       {"06", 6},      {"0006", 6},    {"16", 16},
      {"28", 28},     {"60", 60},     {"88", 88},     {"1078", 1078}, {"2019", 2019},
      {"1001", 1001}, {"2088", 2088}, {"", -1},       {"0", -1},      {"00", -1},
      {"29", -1},     {"59", -1},     {"89", -1},     {"99", -1},     {"100", -1},
      {"1000", -1},   {"1029", -1},   {"1100", -1},   {"2160", -1},   {"3016", -1},
      {"12345", -1},  {"00016", -1},  {"1a", -1},     {" 16", -1},    {"-16", -1},
      {"+16", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(ChannelNumber(r.text), r.number);
  }
}

TEST(FieldEncoders, ChannelElement) {
  struct Row {
    const char* text;
    std::array<int, 3> symbols;
  };
  // The channels written out in the channel element's description.
  for (const Row& r : {Row{"16", {90, 0, 16}}, Row{"06", {90, 0, 6}}, Row{"1078", {90, 10, 78}},
                       Row{"2019", {90, 20, 19}}, Row{"", {126, 126, 126}}}) {
    SCOPED_TRACE(r.text);
    // 55 marks the place after the element, which must stay untouched. The number is split at the
    // hundreds, so 1078 gives 10 and 78 after the 90.
    DscSymbol s[4] = {0, 0, 0, 55};
    EncodeChannel(r.text, s);
    EXPECT_EQ((std::array<int, 3>{s[0], s[1], s[2]}), r.symbols);
    EXPECT_EQ(s[3], 55);
  }
}

TEST(FieldEncoders, TelephoneNumbers) {
  struct Row {
    const char* digits;
    std::vector<int> symbols;
  };
  // The first symbol tells whether the count of digits is odd, 105, or even, 106. An odd count
  // sends the first digit alone: 0012345 gives 0, then 01 23 45.
  const Row rows[] = {
      // The two numbers written out in the telephone number's description.
      {"0012345", {105, 0, 1, 23, 45}},
      {"00123456", {106, 0, 12, 34, 56}},
      {"7", {105, 7}},
      {"42", {106, 42}},
      {"123456789012345", {105, 1, 23, 45, 67, 89, 1, 23, 45}},
      {"1234567890123456", {106, 12, 34, 56, 78, 90, 12, 34, 56}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.digits);
    ASSERT_TRUE(NumberIsValid(r.digits));
    // Sixteen digits take nine symbols, so ten places leave one mark to check behind the longest
    // number.
    DscSymbol s[10];
    std::fill(std::begin(s), std::end(s), DscSymbol{55});
    const int written = EncodeNumber(r.digits, s);
    EXPECT_EQ(std::vector<int>(s, s + written), r.symbols);
    EXPECT_EQ(s[written], 55);
  }
}

TEST(FieldEncoders, NumbersThatAreNotSent) {
  for (const char* text : {"", "12345678901234567", "12a4", " 12", "+12", "-12", "12 "}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(NumberIsValid(text));
  }
}

TEST(FieldEncoders, Duration) {
  struct Row {
    const char *hours, *minutes, *seconds;
    std::array<int, 3> symbols;
  };
  for (const Row& r : {Row{"01", "02", "03", {1, 2, 3}}, Row{"99", "59", "59", {99, 59, 59}},
                       Row{"", "0", "7", {0, 0, 7}}}) {
    SCOPED_TRACE(testing::Message() << r.hours << ":" << r.minutes << ":" << r.seconds);
    MessageDetails d = DefaultDetails();
    CopyField(d.DurationHours, r.hours);
    CopyField(d.DurationMinutes, r.minutes);
    CopyField(d.DurationSeconds, r.seconds);
    DscSymbol s[3];
    EncodeDuration(d, s);
    EXPECT_EQ((std::array<int, 3>{s[0], s[1], s[2]}), r.symbols);
  }
}

TEST(FieldEncoders, Ecc) {
  const DscSymbol one[] = {77};
  EXPECT_EQ(ComputeEcc(one, 1), 77);
  EXPECT_EQ(ComputeEcc(one, 0), 0);
  const DscSymbol twice[] = {12, 99, 127, 12, 127, 99};
  // The ECC is the exclusive or of the symbols: equal values cancel wherever they stand, and 1, 2,
  // 4 and 8 give 15.
  EXPECT_EQ(ComputeEcc(twice, 6), 0);
  const DscSymbol mixed[] = {1, 2, 4, 8};
  EXPECT_EQ(ComputeEcc(mixed, 4), 15);
}

TEST(MessageDetails, ResetRestoresEveryDefaultAfterEdits) {
  MessageDetails d = DefaultDetails();
  const MessageDetails fresh = d;
  CopyField(d.SelfId, "000000000");
  d.NatureIndex = 5;
  CopyField(d.NatureText, "Sinking");
  d.LatNorth = 1, d.LatSouth = 0;
  CopyField(d.Channel, "16");
  d.Mode = ModeData;
  CopyField(d.Number, "1");
  ResetMessageDetails(d);
  EXPECT_STREQ(d.SelfId, fresh.SelfId);
  // Pinned by value as well: comparing with the fresh copy alone would show only that two resets
  // agree.
  EXPECT_EQ(d.NatureIndex, 7);
  EXPECT_STREQ(d.NatureText, "Undesignated distress");
  EXPECT_EQ(d.LatNorth, 0);
  EXPECT_EQ(d.LatSouth, 1);
  EXPECT_STREQ(d.Channel, "");
  EXPECT_EQ(d.Mode, ModeTelephony);
  EXPECT_STREQ(d.Number, fresh.Number);
}

TEST(MessageDetails, CopyFieldKeepsAtMostOneLessThanItsSize) {
  // No terminator is there to begin with, so the one that ends 12 must come from CopyField, which
  // takes the size from the array.
  char field[3] = {'x', 'x', 'x'};
  CopyField(field, "12345");
  EXPECT_STREQ(field, "12");
  CopyField(field, "");
  EXPECT_STREQ(field, "");
}

}  // namespace

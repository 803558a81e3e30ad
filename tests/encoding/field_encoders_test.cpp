// The field encoders on the defaults, on padded, empty and odd texts, and the ECC.
#include "encoding/field_encoders.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/encoding/fixed_utc.h"

namespace {

using Five = std::array<int, 5>;

Five Symbols(const DscSymbol* s) { return {s[0], s[1], s[2], s[3], s[4]}; }

MessageDetails Defaults() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return d;
}

TEST(FieldEncoders, DefaultsEncodeAsDocumented) {
  const MessageDetails d = Defaults();
  DscSymbol s[5];
  EncodeIdentity(d.SelfId, s);
  EXPECT_EQ(Symbols(s), (Five{12, 34, 56, 78, 90}));
  EncodeIdentity(d.DistressId, s);
  EXPECT_EQ(Symbols(s), (Five{98, 76, 54, 32, 10}));
  EncodeIdentity(d.Mmsi, s);
  EXPECT_EQ(Symbols(s), (Five{13, 57, 92, 46, 80}));
  EncodePosition(d, s);
  EXPECT_EQ(Symbols(s), (Five{23, 40, 0, 18, 0}));
  EncodeArea(d, s);
  EXPECT_EQ(Symbols(s), (Five{22, 20, 16, 12, 16}));
  EXPECT_EQ(NatureOfDistress[d.NatureIndex].Symbol, 107);
  EXPECT_STREQ(d.NatureText, "Undesignated distress");
}

TEST(FieldEncoders, TenthCharacterOfAnIdentityIsUnused) {
  DscSymbol nine[5], ten[5];
  EncodeIdentity("123456789\0", nine);
  EncodeIdentity("1234567895", ten);
  EXPECT_EQ(Symbols(nine), Symbols(ten));
  EXPECT_EQ(ten[4] % 10, 0);
}

TEST(FieldEncoders, ShortAndEmptyNumbersArePaddedWithZeros) {
  MessageDetails d = Defaults();
  CopyField(d.LatDeg, "5");
  CopyField(d.LatMin, "");
  CopyField(d.LonDeg, "7");
  CopyField(d.LonMin, "3");
  d.LatNorth = 1, d.LatSouth = 0, d.LonWest = 1, d.LonEast = 0;
  DscSymbol s[5];
  EncodePosition(d, s);
  EXPECT_EQ(Symbols(s), (Five{10, 50, 0, 7, 3}));  // text 1050000703
}

TEST(FieldEncoders, QuadrantsInPositionAndArea) {
  struct Row {
    int north, east, digit;
  };
  for (const Row& r : {Row{1, 1, 0}, Row{1, 0, 1}, Row{0, 1, 2}, Row{0, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "north " << r.north << " east " << r.east);
    EXPECT_EQ(QuadrantDigit(r.north, r.east), r.digit);
    MessageDetails d = Defaults();
    d.LatNorth = r.north, d.LatSouth = !r.north, d.LonEast = r.east, d.LonWest = !r.east;
    d.AreaNorth = r.north, d.AreaSouth = !r.north, d.AreaEast = r.east, d.AreaWest = !r.east;
    DscSymbol s[5];
    EncodePosition(d, s);
    EXPECT_EQ(s[0], r.digit * 10 + 3);  // quadrant, then the 3 of 34 degrees
    EncodeArea(d, s);
    EXPECT_EQ(s[0], r.digit * 10 + 2);  // quadrant, then the 2 of 22 degrees
  }
}

TEST(FieldEncoders, TextToNumber) {
  struct Row {
    const char* text;
    long value;
  };
  for (const Row& r : {Row{"5", 5}, Row{"", 0}, Row{"1a", 1}, Row{"-5", -5}, Row{"+7", 7},
                       Row{"  42", 42}, Row{"\t9", 9}, Row{"a1", 0}, Row{"018", 18}}) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(TextToNumber(r.text), r.value);
  }
}

TEST(FieldEncoders, NoGeographicSenseIsChecked) {
  MessageDetails d = Defaults();
  CopyField(d.LatDeg, "99");
  CopyField(d.LatMin, "75");
  CopyField(d.LonDeg, "999");
  DscSymbol s[5];
  EncodePosition(d, s);
  EXPECT_EQ(Symbols(s), (Five{29, 97, 59, 99, 0}));  // text 2997599900
}

TEST(FieldEncoders, NatureSymbols) {
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(NatureOfDistress[i].Symbol, 100 + i) << i;
  EXPECT_STREQ(NatureOfDistress[10].Caption, "Man overboard");
  EXPECT_EQ(NatureOfDistress[11].Symbol, 112);
  EXPECT_STREQ(NatureOfDistress[11].Caption, "EPIRB emission");
}

TEST(FieldEncoders, UtcTimeComesFromTheSource) {
  struct Row {
    int hour, minute;
  };
  for (const Row& r : {Row{0, 5}, Row{23, 59}, Row{12, 34}}) {
    FixedUtc utc(r.hour, r.minute);
    DscSymbol s[2];
    EncodeUtcTime(s);
    EXPECT_EQ(s[0], r.hour);
    EXPECT_EQ(s[1], r.minute);
  }
}

TEST(FieldEncoders, Ecc) {
  const DscSymbol one[] = {77};
  EXPECT_EQ(ComputeEcc(one, 1), 77);
  EXPECT_EQ(ComputeEcc(one, 0), 0);
  const DscSymbol twice[] = {12, 99, 127, 12, 127, 99};
  EXPECT_EQ(ComputeEcc(twice, 6), 0);
  const DscSymbol mixed[] = {1, 2, 4, 8};
  EXPECT_EQ(ComputeEcc(mixed, 4), 15);
}

TEST(FieldEncoders, ResetRestoresEveryDefaultAfterEdits) {
  MessageDetails d{};
  ResetMessageDetails(d);
  CopyField(d.SelfId, "000000000");
  d.NatureIndex = 5;
  CopyField(d.NatureText, "Sinking");
  d.LatNorth = 1, d.LatSouth = 0;
  ResetMessageDetails(d);
  const MessageDetails fresh = Defaults();
  EXPECT_STREQ(d.SelfId, fresh.SelfId);
  EXPECT_EQ(d.NatureIndex, 7);
  EXPECT_STREQ(d.NatureText, "Undesignated distress");
  EXPECT_EQ(d.LatNorth, 0);
  EXPECT_EQ(d.LatSouth, 1);
}

TEST(FieldEncoders, CopyFieldKeepsAtMostOneLessThanItsSize) {
  char field[3] = {'x', 'x', 'x'};
  CopyField(field, "12345");
  EXPECT_STREQ(field, "12");
  CopyField(field, "");
  EXPECT_STREQ(field, "");
}

}  // namespace

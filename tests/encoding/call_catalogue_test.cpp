// Every call of the catalogue, symbol for symbol: one row per call with the fields it sets,
// the three calls received off the air, a small composer of our own run over random
// fields, and the rows' lengths, names, captions and groups.
#include "encoding/call_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "encoding/details_validation.h"
#include "encoding/prepared_call.h"
#include "tests/encoding/call_test_support.h"

namespace {

using T = CallType;
using Edit = void (*)(MessageDetails&);

// Rows that use the plain defaults still need a function here, because the tests call the pointer
// without checking it for null.
void NoEdit(MessageDetails&) {}
// Every digit of the position nine: "no position information", whatever the hemispheres.
void NoPosition(MessageDetails& d) {
  CopyField(d.LatDeg, "99");
  CopyField(d.LatMin, "99");
  CopyField(d.LonDeg, "999");
  CopyField(d.LonMin, "99");
  // The defaults lie in the southern hemisphere, so this flips the latitude. The expected symbols
  // still start with 99, which shows that no quadrant digit is mixed into the nines.
  d.LatNorth = 1, d.LatSouth = 0;
}

// One row is one test: Fields edits a fresh set of defaults, the call is composed for Utc, and the
// result is compared with Symbols. The symbols are compared as numbers, so the rows may write zero
// as 0 or 00.
struct CallVector {
  const char* Name;
  CallType Type;
  Edit Fields;  // applied to the defaults
  UtcTime Utc;
  const char* Symbols;
};

// GoogleTest prints a parameter through this operator. Without it, a failing row would be shown as
// a dump of its bytes instead of its name.
std::ostream& operator<<(std::ostream& out, const CallVector& v) { return out << v.Name; }

// The distress calls from the built-in defaults at 12:34 UTC, as the program composed them
// before the call catalogue; with no position information, 99 five times and the time
// 88 88. The other calls worked out by hand from the layouts of the VHF calls, for the
// fields each row sets.
const CallVector CallVectors[] = {
    {"AlertDistressRt", T::AlertDistressRt, NoEdit, At1234,
     "112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127"},
    {"AlertDistressRt_NoPositionInformation", T::AlertDistressRt, NoPosition, At1234,
     "112 112 12 34 56 78 90 107 99 99 99 99 99 88 88 100 127 97 127 127"},
    {"AckDistressRt", T::AckDistressRt, NoEdit, At1234,
     "116 116 112 12 34 56 78 90 110 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 41 127 127"},
    {"AckDistressEpirb", T::AckDistressEpirb, NoEdit, At1234,
     "116 116 112 12 34 56 78 90 110 98 76 54 32 10 112 23 40 0 18 0 12 34 126 127 40 127 127"},
    {"AckSelfCancel", T::AckSelfCancel, NoEdit, At1234,
     "116 116 112 12 34 56 78 90 110 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 25 127 127"},
    {"RelayIndividualRt", T::RelayIndividualRt, NoEdit, At1234,
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 117 "
     "39 117 117"},
    {"RelayMobIndividual", T::RelayMobIndividual, NoEdit, At1234,
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 117 "
     "56 117 117"},
    {"RelayMobGroup", T::RelayMobGroup, NoEdit, At1234,
     "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 127 "
     "56 127 127"},
    {"RelayGeographicArea", T::RelayGeographicArea, NoEdit, At1234,
     "102 102 22 20 16 12 16 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 "
     "43 127 127"},
    {"RelayAllShips", T::RelayAllShips, NoEdit, At1234,
     "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 55 127 127"},
    {"RelayAckIndividualRt", T::RelayAckIndividualRt, NoEdit, At1234,
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 "
     "40 122 122"},
    {"RelayAckMobGroup", T::RelayAckMobGroup, NoEdit, At1234,
     "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 "
     "61 122 122"},
    {"RelayAckMobIndividual", T::RelayAckMobIndividual, NoEdit, At1234,
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 "
     "55 122 122"},
    {"RelayAckAllShips", T::RelayAckAllShips, NoEdit, At1234,
     "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 50 122 122"},

    {"AllShipsUrgency_Duplex16", T::AllShipsUrgency,
     [](MessageDetails& d) {
       // Duplex telephony is sent as first telecommand 101, where the default mode gives 100.
       d.Mode = ModeDuplexTelephony;
       // A two-digit channel has 0 as its second symbol: "16" becomes 90 00 16. The unused second
       // channel is filled with 126 126 126.
       CopyField(d.Channel, "16");
     },
     At1234, "116 116 110 12 34 56 78 90 101 126 90 00 16 126 126 126 127 72 127 127"},
    {"AllShipsSafety_06And1078", T::AllShipsSafety,
     [](MessageDetails& d) {
       // Nine digits make five symbols by adding a zero at the end: 211987650 is sent as 21 19 87
       // 65 00.
       CopyField(d.SelfId, "211987650");
       CopyField(d.Channel, "06");
       // The first digit of a four-digit channel moves to the tens of the middle symbol, so "1078"
       // becomes 90 10 78, right after the 90 00 06 of the first channel.
       CopyField(d.TxChannel, "1078");
     },
     At1234, "116 116 108 21 19 87 65 00 100 126 90 00 06 90 10 78 127 47 127 127"},
    {"MedicalTransports_2019", T::MedicalTransports,
     [](MessageDetails& d) { CopyField(d.Channel, "2019"); }, At1234,
     "116 116 110 12 34 56 78 90 100 111 90 20 19 126 126 126 127 79 127 127"},
    {"NeutralCraft_NoChannel", T::NeutralCraft,
     [](MessageDetails& d) { d.Mode = ModeDuplexTelephony; }, At1234,
     "116 116 110 12 34 56 78 90 100 110 126 126 126 126 126 126 127 109 127 127"},
    {"IndividualUrgency_Duplex72", T::IndividualUrgency,
     [](MessageDetails& d) {
       // The called station goes before the category, as 31 60 01 23 40, and the ship's own
       // identity after it.
       CopyField(d.CalledId, "316001234");
       d.Mode = ModeDuplexTelephony;
       CopyField(d.Channel, "72");
     },
     At1234, "120 120 31 60 01 23 40 110 12 34 56 78 90 101 126 90 00 72 126 126 126 117 11 117 117"},
    {"IndividualSafety_13And2013", T::IndividualSafety,
     [](MessageDetails& d) {
       CopyField(d.Channel, "13");
       // Both channel elements are used here, a plain one and one with a leading 2: 90 00 13 and
       // then 90 20 13.
       CopyField(d.TxChannel, "2013");
     },
     At1234, "120 120 23 45 67 89 00 108 12 34 56 78 90 100 126 90 00 13 90 20 13 117 77 117 117"},
    {"UrgencySafetyAck_Urgency06", T::UrgencySafetyAck,
     [](MessageDetails& d) {
       // This acknowledgement takes its category from the details, so urgency puts 110 where the
       // safety rows have 108.
       d.Category = CategoryUrgency;
       CopyField(d.Channel, "06");
     },
     At1234,
     "120 120 23 45 67 89 00 110 12 34 56 78 90 100 126 90 00 06 126 126 126 122 118 122 122"},
    {"UrgencySafetyUnable_Reason105", T::UrgencySafetyUnable,
     [](MessageDetails& d) { d.Reason = 105; }, At1234,
     "120 120 23 45 67 89 00 108 12 34 56 78 90 104 105 126 126 126 126 126 126 122 77 122 122"},
    {"PositionRequest_IgnoresChannelAndMode", T::PositionRequest,
     [](MessageDetails& d) {
       // Channel and mode are set only to show that they have no effect: the expected call keeps
       // telecommand 121 and has 126 in all the channel places.
       CopyField(d.Channel, "16");
       d.Mode = ModeDuplexTelephony;
     },
     At1234,
     "120 120 23 45 67 89 00 108 12 34 56 78 90 121 126 126 126 126 126 126 126 117 68 117 117"},
    {"PositionReply_NorthEastAt0907", T::PositionReply,
     [](MessageDetails& d) {
       // The quadrant digit for north-east is 0, so the ten digits 0 48 51 002 21 pair up as 04 85
       // 10 02 21. The time 9:07 follows after one 126.
       CopyField(d.LatDeg, "48");
       CopyField(d.LatMin, "51");
       d.LatNorth = 1, d.LatSouth = 0;
       CopyField(d.LonDeg, "002");
       CopyField(d.LonMin, "21");
     },
     UtcTime{9, 7, 0},
     "120 120 23 45 67 89 00 108 12 34 56 78 90 121 126 04 85 10 02 21 126 09 07 122 119 122 122"},
    {"PositionReply_NoPositionInformation", T::PositionReply, NoPosition, At1234,
     "120 120 23 45 67 89 00 108 12 34 56 78 90 121 126 99 99 99 99 99 126 88 88 122 86 122 "
     "122"},
    {"PositionReply_Refused", T::PositionReply, [](MessageDetails& d) { d.Refuse = 1; }, At1234,
     "120 120 23 45 67 89 00 108 12 34 56 78 90 121 126 126 126 126 126 126 126 88 88 122 75 122 "
     "122"},
    {"TestCall", T::TestCall, [](MessageDetails& d) { CopyField(d.CalledId, "538009876"); },
     At1234,
     "120 120 53 80 09 87 60 108 12 34 56 78 90 118 126 126 126 126 126 126 126 117 108 117 117"},
    {"TestAck", T::TestAck,
     [](MessageDetails& d) {
       // Called and own identity are both replaced, so a swap of the two would show in the
       // symbols.
       CopyField(d.CalledId, "123456789");
       CopyField(d.SelfId, "538009876");
     },
     At1234,
     "120 120 12 34 56 78 90 108 53 80 09 87 60 118 126 126 126 126 126 126 126 122 99 122 122"},
    {"RoutineIndividual_Data1078", T::RoutineIndividual,
     [](MessageDetails& d) {
       // Data mode is sent as first telecommand 106.
       d.Mode = ModeData;
       CopyField(d.Channel, "1078");
     },
     At1234, "120 120 23 45 67 89 00 100 12 34 56 78 90 106 126 90 10 78 126 126 126 117 63 117 117"},
    {"RoutineAck_Data08And2008", T::RoutineAck,
     [](MessageDetails& d) {
       d.Mode = ModeData;
       CopyField(d.Channel, "08");
       // The second channel differs from the first only in its leading 2, giving 90 00 08 and 90
       // 20 08, so a lost prefix cannot go unnoticed.
       CopyField(d.TxChannel, "2008");
     },
     At1234, "120 120 23 45 67 89 00 100 12 34 56 78 90 106 126 90 00 08 90 20 08 122 68 122 122"},
    {"RoutineUnable_Reason109", T::RoutineUnable,
     [](MessageDetails& d) {
       // In an "unable" call the first telecommand is fixed at 104 and the reason takes the second
       // telecommand's place, giving 104 109.
       d.Reason = 109;
       // The refused channel is still sent along, as 90 00 69.
       CopyField(d.Channel, "69");
     },
     At1234, "120 120 23 45 67 89 00 100 12 34 56 78 90 104 109 90 00 69 126 126 126 122 32 122 122"},
    {"Polling_CoastStation", T::Polling,
     [](MessageDetails& d) { CopyField(d.CalledId, "002191000"); }, At1234,
     "120 120 00 21 91 00 00 100 12 34 56 78 90 103 126 126 126 126 126 126 126 117 60 117 117"},
    {"PollingAck", T::PollingAck, NoEdit, At1234,
     "120 120 23 45 67 89 00 100 12 34 56 78 90 103 126 126 126 126 126 126 126 122 93 122 122"},
    {"RoutineGroup_Duplex88And60", T::RoutineGroup,
     [](MessageDetails& d) {
       // The group identity begins with a single zero and is padded like a ship's: 03 12 34 56 70.
       CopyField(d.GroupId, "031234567");
       d.Mode = ModeDuplexTelephony;
       CopyField(d.Channel, "88");
       CopyField(d.TxChannel, "60");
     },
     At1234, "114 114 03 12 34 56 70 100 12 34 56 78 90 101 126 90 00 88 90 00 60 127 71 127 127"},
    {"AutoVhfRequest_DataOneDigit", T::AutoVhfRequest,
     [](MessageDetails& d) {
       // The ship's own requests on the automatic service are addressed from CoastId, not
       // CalledId, so this must appear as 00 23 20 00 10.
       CopyField(d.CoastId, "002320001");
       d.Mode = ModeData;
       CopyField(d.Channel, "1025");
       // An odd count of digits is announced by 105 and padded with a zero in front, so the single
       // digit 5 is sent as 105 05.
       CopyField(d.Number, "5");
     },
     At1234, "123 123 00 23 20 00 10 100 12 34 56 78 90 106 126 90 10 25 105 05 117 80 117 117"},
    {"AutoVhfAck_DataSixteenDigits", T::AutoVhfAck,
     [](MessageDetails& d) {
       // In the acknowledgement the coast station is the sender, so its identity goes into SelfId
       // and the called ship stays at the default.
       CopyField(d.SelfId, "002320001");
       d.Mode = ModeData;
       CopyField(d.Channel, "26");
       // Sixteen digits are an even count, so 106 comes first and eight pairs follow without
       // padding. The leading zeros must survive, which they would not if the number were handled
       // as an integer.
       CopyField(d.Number, "0012345678901234");
     },
     At1234,
     "123 123 23 45 67 89 00 100 00 23 20 00 10 106 126 90 00 26 106 00 12 34 56 78 90 12 34 122 "
     "94 122 122"},
    {"AutoVhfStartOfCall_NoChannel", T::AutoVhfStartOfCall,
     [](MessageDetails& d) { CopyField(d.Number, "4930123456"); }, At1234,
     "123 123 00 23 45 67 80 100 12 34 56 78 90 100 126 126 126 126 106 49 30 12 34 56 127 124 127 "
     "127"},
    {"AutoVhfUnable_Reason102", T::AutoVhfUnable,
     [](MessageDetails& d) {
       CopyField(d.SelfId, "002320001");
       // Reason 102 follows the fixed telecommand 104. The channel and the number are sent after
       // it just as in the acknowledgement.
       d.Reason = 102;
       CopyField(d.Channel, "2027");
       // Nine digits: the zero goes in front, unlike in an identity, so the pairs are 04 41 63 29
       // 60 after 105.
       CopyField(d.Number, "441632960");
     },
     At1234,
     "123 123 23 45 67 89 00 100 00 23 20 00 10 104 102 90 20 27 105 04 41 63 29 60 122 77 122 "
     "122"},
    {"AutoVhfEndOfCallRequest_FifteenDigits", T::AutoVhfEndOfCallRequest,
     [](MessageDetails& d) {
       // The mode is set to data but must not show: an end-of-call request sends the fixed
       // telecommand 105 followed by 126.
       d.Mode = ModeData;
       CopyField(d.Channel, "86");
       // The longest odd number used in these rows: fifteen digits and the zero in front fill
       // eight symbols after 105.
       CopyField(d.Number, "123456789012345");
     },
     At1234,
     "123 123 00 23 45 67 80 100 12 34 56 78 90 105 126 90 00 86 105 01 23 45 67 89 01 23 45 117 "
     "41 117 117"},
    {"AutoVhfEndOfCallAck_Duration", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) {
       // The channel is set although this call does not carry it. The three symbols in its place
       // are the duration 01 02 03, so a composer that used the channel here would be caught.
       CopyField(d.Channel, "16");
       CopyField(d.DurationHours, "01");
       CopyField(d.DurationMinutes, "02");
       CopyField(d.DurationSeconds, "03");
       // Two digits fill one symbol, announced by 106 as an even count.
       CopyField(d.Number, "12");
     },
     At1234, "123 123 23 45 67 89 00 100 12 34 56 78 90 105 126 01 02 03 106 12 122 54 122 122"},
};

// The fixture has no state of its own; it only gives the test access to the row through GetParam.
class CallVectorTest : public testing::TestWithParam<CallVector> {};

// The composer gives the row's symbols, and PrepareCall the same symbols with the sequence
// and the bit stream that the builders make of them.
TEST_P(CallVectorTest, ComposesAndPreparesTheCall) {
  const CallVector& v = GetParam();
  MessageDetails d = DefaultDetails();
  v.Fields(d);
  const std::vector<int> expected = ParseSymbols(v.Symbols);
  // The bare composer is checked first, so a failure here points at the symbols and not at the
  // validation or the builders.
  EXPECT_EQ(SymbolList(ComposeCall(v.Type, d, v.Utc)), expected);

  const PreparedCall call = PrepareCall(v.Type, d, v.Utc);
  // Refusal is null when the call was accepted. The message is streamed only on failure, when the
  // pointer is not null.
  ASSERT_EQ(call.Refusal, nullptr) << call.Refusal;
  ASSERT_EQ(SymbolList(call.Symbols), expected);
  TransmitSequence sequence{};
  BuildTransmitSequence(call.Symbols.Symbols, call.Symbols.Count, sequence);
  // This has to stop the test on a mismatch, because the comparison below takes the length from
  // one sequence and reads that many symbols from both.
  ASSERT_EQ(call.Sequence.Length, sequence.Length);
  EXPECT_EQ(std::vector<int>(call.Sequence.Symbols, call.Sequence.Symbols + sequence.Length),
            std::vector<int>(sequence.Symbols, sequence.Symbols + sequence.Length));
  BitStream bits{};
  // The sequence just built by hand feeds the bit stream, so both stages are repeated
  // independently of PrepareCall. The sum is the 20 bits of dot pattern plus ten for each symbol.
  ASSERT_EQ(BuildBitStream(sequence, bits), 20 + 10 * sequence.Length);
  ASSERT_EQ(call.Bits.Count, bits.Count);
  // Only the part covered by Count is compared, since the builder leaves whatever lies beyond it.
  EXPECT_EQ(std::memcmp(call.Bits.Bits, bits.Bits, static_cast<std::size_t>(bits.Count)), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, CallVectorTest, testing::ValuesIn(CallVectors),
                         [](const testing::TestParamInfo<CallVector>& row) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and each must be unique. A new row's Name has to follow that.
                           return std::string(row.param.Name);
                         });

TEST(CallCatalogue, EveryCallTypeHasAVector) {
  std::set<CallType> covered;
  // The set drops repeats, so the three PositionReply rows count once. The size reaches
  // CallTypeCount only when no type is left out.
  for (const CallVector& v : CallVectors) covered.insert(v.Type);
  EXPECT_EQ(covered.size(), static_cast<std::size_t>(CallTypeCount));
}

// The calls received off the air come out of the same fields. The radios' trailing EOS
// characters are not part of the record, so the call is compared through the ECC.
TEST(CallCatalogue, ReceivedCallsComeOutSymbolForSymbol) {
  // The length counts the whole composed call, while the symbols may stop at the ECC. The first
  // two records list 23 symbols of a call of 25; the third includes its last two.
  struct Received {
    const char* name;
    CallType type;
    Edit fields;
    const char* symbols;
    int length;
  };
  const Received calls[] = {
      {"routine individual, channel 06", T::RoutineIndividual,
       [](MessageDetails& d) {
         // This record has the same identity as sender and as called station, so 24 73 65 00 00
         // appears twice.
         CopyField(d.SelfId, "247365000");
         CopyField(d.CalledId, "247365000");
         CopyField(d.Channel, "06");
       },
       "120 120 24 73 65 00 00 100 24 73 65 00 00 100 126 90 00 06 126 126 126 117 81", 25},
      {"test call", T::TestCall,
       [](MessageDetails& d) {
         // The leading zeros belong to the identity: 003669901 is sent as 00 36 69 90 10.
         CopyField(d.SelfId, "003669901");
         CopyField(d.CalledId, "003669928");
       },
       "120 120 0 36 69 92 80 108 0 36 69 90 10 118 126 126 126 126 126 126 126 117 53", 25},
      {"all ships safety, channel 16", T::AllShipsSafety,
       [](MessageDetails& d) {
         CopyField(d.SelfId, "002241024");
         CopyField(d.Channel, "16");
       },
       "116 116 108 00 22 41 02 40 100 126 90 00 16 126 126 126 127 92 127 127", 20},
  };
  for (const Received& r : calls) {
    SCOPED_TRACE(r.name);
    MessageDetails d = DefaultDetails();
    r.fields(d);
    const PreparedCall call = PrepareCall(r.type, d, At1234);
    ASSERT_EQ(call.Refusal, nullptr) << call.Refusal;
    const std::vector<int> received = ParseSymbols(r.symbols);
    const std::vector<int> sent = SymbolList(call.Symbols);
    // The size must be right before the next check, which cuts the composed call to the length of
    // the record and would run past the end of a shorter one.
    ASSERT_EQ(static_cast<int>(sent.size()), r.length);
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + static_cast<long>(received.size())),
              received);
  }
}

// A composer of the test's own, from the layout table of the VHF calls word for word. ID is
// the called station; where the table names the coast station (the ship's own requests on
// the automatic VHF service) the layout says "coast".
struct Layout {
  // Words is read from left to right by ModelCall: a number is sent as it stands, and any other
  // word is replaced by the field it names. Modes stays empty for layouts without TC1.
  CallType Type;
  const char* Words;
  std::vector<int> Modes;  // what TC1 may be, where the layout has one
};

// The order has to be that of the CallType values after the distress calls; EveryVhfCallHasALayout
// checks it position by position.
const Layout Layouts[] = {
    {T::AllShipsUrgency, "116 116 110 self TC1 126 ch 127 ECC 127 127", {100, 101}},
    {T::AllShipsSafety, "116 116 108 self TC1 126 ch 127 ECC 127 127", {100, 101}},
    {T::MedicalTransports, "116 116 110 self 100 111 ch 127 ECC 127 127", {}},
    {T::NeutralCraft, "116 116 110 self 100 110 ch 127 ECC 127 127", {}},
    {T::IndividualUrgency, "120 120 ID 110 self TC1 126 ch 117 ECC 117 117", {100, 101}},
    {T::IndividualSafety, "120 120 ID 108 self TC1 126 ch 117 ECC 117 117", {100, 101}},
    {T::UrgencySafetyAck, "120 120 ID cat self 100 126 ch 122 ECC 122 122", {}},
    {T::UrgencySafetyUnable, "120 120 ID cat self 104 reason ch 122 ECC 122 122", {}},
    {T::PositionRequest, "120 120 ID 108 self 121 126 126x6 117 ECC 117 117", {}},
    {T::PositionReply, "120 120 ID 108 self 121 126 Pos4 hh mm 122 ECC 122 122", {}},
    {T::TestCall, "120 120 ID 108 self 118 126 126x6 117 ECC 117 117", {}},
    {T::TestAck, "120 120 ID 108 self 118 126 126x6 122 ECC 122 122", {}},
    {T::RoutineIndividual, "120 120 ID 100 self TC1 126 ch 117 ECC 117 117", {100, 101, 106}},
    {T::RoutineAck, "120 120 ID 100 self TC1 126 ch 122 ECC 122 122", {100, 106}},
    {T::RoutineUnable, "120 120 ID 100 self 104 reason ch 122 ECC 122 122", {}},
    {T::Polling, "120 120 ID 100 self 103 126 126x6 117 ECC 117 117", {}},
    {T::PollingAck, "120 120 ID 100 self 103 126 126x6 122 ECC 122 122", {}},
    {T::RoutineGroup, "114 114 group 100 self TC1 126 ch 127 ECC 127 127", {100, 101}},
    {T::AutoVhfRequest, "123 123 coast 100 self TC1 126 ch3 number 117 ECC 117 117",
     {100, 101, 106}},
    {T::AutoVhfAck, "123 123 ID 100 self TC1 126 ch3 number 122 ECC 122 122", {100, 106}},
    {T::AutoVhfStartOfCall, "123 123 coast 100 self TC1 126 ch3 number 127 ECC 127 127",
     {100, 101, 106}},
    {T::AutoVhfUnable, "123 123 ID 100 self 104 reason ch3 number 122 ECC 122 122", {}},
    {T::AutoVhfEndOfCallRequest, "123 123 coast 100 self 105 126 ch3 number 117 ECC 117 117", {}},
    {T::AutoVhfEndOfCallAck, "123 123 ID 100 self 105 126 duration number 122 ECC 122 122", {}},
};

// One channel element as numbers: none, or M and the channel T U.
struct Channel {
  // M is 0 for a plain channel and otherwise the leading digit of a four-digit one, so channel
  // 1078 is M 1 and TU 78. Both numbers are meaningless when Given is false.
  bool Given;
  int M;
  int TU;
};

// Random valid fields, kept as numbers for the model and written out as the dialogs would.
struct Fields {
  // Identities and the telephone number are kept as text because their leading zeros are sent. The
  // other values are numbers, so the model never depends on how a dialog field was typed.
  std::string Self, Called, Group, Coast;
  Channel Rx, Tx;
  int Mode, Category, Reason, Refuse;
  bool North, East;
  int LatDeg, LatMin, LonDeg, LonMin;
  UtcTime Utc;
  std::string Number;
  int Hours, Minutes, Seconds;
};

// Next draws the values and Details writes them out as text. Both take from the same generator, so
// adding, removing or reordering a draw changes all the values after it.
class RandomFields {
 public:
  // A fixed seed makes a failing case come back on the next run.
  explicit RandomFields(unsigned seed) : rng_(seed) {}

  Fields Next(const Layout& layout) {
    Fields f;
    f.Self = Digits(9);
    f.Called = Digits(9);
    // A group identity has exactly one leading zero, so the second digit is drawn from 1 to 9. The
    // character is joined to a std::string here, not added as a number.
    f.Group = '0' + std::to_string(Int(1, 9)) + Digits(7);
    f.Coast = "00" + Digits(7);
    // One call in four has no channel at all.
    f.Rx = Int(0, 3) == 0 ? Channel{false, 0, 0} : AnyChannel();
    // A second channel is drawn only when there is a first one, and then half the time, so the
    // fields never hold a second channel alone.
    f.Tx = f.Rx.Given && Int(0, 1) == 1 ? AnyChannel() : Channel{false, 0, 0};
    // For a layout without a first telecommand any of the three modes may come up, which shows
    // that the mode does not leak into such a call.
    const std::vector<int> all = {100, 101, 106};
    const std::vector<int>& modes = layout.Modes.empty() ? all : layout.Modes;
    f.Mode = modes[static_cast<std::size_t>(Int(0, static_cast<int>(modes.size()) - 1))];
    f.Category = Int(0, 1) ? 108 : 110;
    f.Reason = Int(100, 109);
    f.Refuse = Int(0, 1);
    f.North = Int(0, 1) == 1;
    f.East = Int(0, 1) == 1;
    // Degrees stop at 89 and 179, so that any minutes from 0 to 59 stay within the poles and the
    // 180th meridian.
    f.LatDeg = Int(0, 89);
    f.LatMin = Int(0, 59);
    f.LonDeg = Int(0, 179);
    f.LonMin = Int(0, 59);
    f.Utc = UtcTime{Int(0, 23), Int(0, 59), Int(0, 59)};
    // Lengths from 1 to 16 cover both parities, and the digits may begin with zeros.
    f.Number = Digits(Int(1, 16));
    f.Hours = Int(0, 99);
    f.Minutes = Int(0, 59);
    f.Seconds = Int(0, 59);
    return f;
  }

  // As typed: numbers with or without their leading zeros.
  MessageDetails Details(const Fields& f) {
    // Starting from the defaults leaves valid values in the fields that the model does not use.
    MessageDetails d = DefaultDetails();
    CopyField(d.SelfId, f.Self.c_str());
    CopyField(d.CalledId, f.Called.c_str());
    CopyField(d.GroupId, f.Group.c_str());
    CopyField(d.CoastId, f.Coast.c_str());
    CopyField(d.Channel, ChannelText(f.Rx).c_str());
    CopyField(d.TxChannel, ChannelText(f.Tx).c_str());
    d.Mode = f.Mode;
    d.Category = f.Category;
    d.Reason = f.Reason;
    d.Refuse = f.Refuse;
    // Each hemisphere is held in two flags, so both are written to keep exactly one of the pair
    // set.
    d.LatNorth = f.North, d.LatSouth = !f.North;
    d.LonEast = f.East, d.LonWest = !f.East;
    // The second argument is the full width of the field; whether it is filled with zeros is
    // decided at random for each field.
    CopyField(d.LatDeg, Number(f.LatDeg, 2).c_str());
    CopyField(d.LatMin, Number(f.LatMin, 2).c_str());
    CopyField(d.LonDeg, Number(f.LonDeg, 3).c_str());
    CopyField(d.LonMin, Number(f.LonMin, 2).c_str());
    CopyField(d.Number, f.Number.c_str());
    CopyField(d.DurationHours, Number(f.Hours, 2).c_str());
    CopyField(d.DurationMinutes, Number(f.Minutes, 2).c_str());
    CopyField(d.DurationSeconds, Number(f.Seconds, 2).c_str());
    return d;
  }

 private:
  // Both ends are included, so Int(0, 3) has four outcomes.
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  std::string Digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + Int(0, 9));
    return s;
  }

  Channel AnyChannel() {
    // The channels are drawn from two separate ranges; 29 to 59 never come up.
    const int tu = Int(0, 1) ? Int(1, 28) : Int(60, 88);
    return Channel{true, Int(0, 2), tu};
  }

  std::string Number(int value, int width) {
    char text[8];
    // Both formats take the same width and value, so only the padding differs: 5 at width 2
    // becomes "05" or " 5".
    std::snprintf(text, sizeof text, Int(0, 1) ? "%0*d" : "%*d", width, value);
    std::string s(text);
    // Removing the blanks leaves "5". At least one digit is always printed, even for zero, so the
    // search finds something and the text is never empty.
    s.erase(0, s.find_first_not_of(' '));
    return s;
  }

  std::string ChannelText(const Channel& c) {
    if (!c.Given) return "";
    char text[8];
    if (c.M == 0) {
      // A plain channel below 10 may be typed with or without its zero, "06" or "6", and both have
      // to give the same symbols.
      std::snprintf(text, sizeof text, Int(0, 1) ? "%02d" : "%d", c.TU);
    } else {
      // The last two digits are always padded here, so M 1 and TU 6 give "1006"; a shorter text
      // would be a different channel.
      std::snprintf(text, sizeof text, "%d0%02d", c.M, c.TU);
    }
    return text;
  }

  std::mt19937 rng_;
};

void PutIdentity(const std::string& digits, std::vector<int>& out) {
  // Expects exactly nine digits. The added zero makes ten, read two at a time: 123456789 becomes
  // 12 34 56 78 90.
  const std::string ten = digits + "0";
  for (int i = 0; i < 10; i += 2) out.push_back((ten[i] - '0') * 10 + (ten[i + 1] - '0'));
}

void PutChannel(const Channel& c, std::vector<int>& out) {
  if (!c.Given) {
    // A missing channel still takes up three symbols, so everything after it keeps its place.
    out.insert(out.end(), {126, 126, 126});
    return;
  }
  out.insert(out.end(), {90, c.M * 10, c.TU});  // HM 9 TM 0, M H with H 0, T U
}

// Builds the expected call without using the composer's code or the catalogue's rows, so that an
// error there is not repeated here. Each word appends to out, and the ECC word works on what has
// been added so far.
std::vector<int> ModelCall(const Layout& layout, const Fields& f) {
  std::vector<int> out;
  std::istringstream words(layout.Words);
  for (std::string w; words >> w;) {
    if (w == "self") {
      PutIdentity(f.Self, out);
    } else if (w == "ID") {
      PutIdentity(f.Called, out);
    } else if (w == "group") {
      PutIdentity(f.Group, out);
    } else if (w == "coast") {
      PutIdentity(f.Coast, out);
    } else if (w == "TC1") {
      out.push_back(f.Mode);
    } else if (w == "cat") {
      out.push_back(f.Category);
    } else if (w == "reason") {
      out.push_back(f.Reason);
    } else if (w == "ch") {
      // This layout has room for two channels and always sends six symbols, with 126 for each part
      // not given.
      PutChannel(f.Rx, out);
      PutChannel(f.Tx, out);
    } else if (w == "ch3") {
      PutChannel(f.Rx, out);
    } else if (w == "126x6") {
      out.insert(out.end(), 6, 126);
    } else if (w == "Pos4") {
      // A refused position fills the five position symbols and the 126 after them with 126, six in
      // all. The hour and minute below then become 88 88.
      if (f.Refuse) {
        out.insert(out.end(), 6, 126);
      } else {
        // The quadrant is 0 for north-east, 1 for north-west, 2 for south-east and 3 for
        // south-west. With 34 degrees 00 south and 018 degrees 00 east the ten digits 2 34 00 018
        // 00 pair up as 23 40 00 18 00.
        const int quadrant = (f.North ? 0 : 2) + (f.East ? 0 : 1);
        const int digits[10] = {quadrant,          f.LatDeg / 10,     f.LatDeg % 10,
                                f.LatMin / 10,     f.LatMin % 10,     f.LonDeg / 100,
                                f.LonDeg / 10 % 10, f.LonDeg % 10,    f.LonMin / 10,
                                f.LonMin % 10};
        for (int i = 0; i < 10; i += 2) out.push_back(digits[i] * 10 + digits[i + 1]);
        out.push_back(126);
      }
    } else if (w == "hh") {
      out.push_back(f.Refuse ? 88 : f.Utc.Hour);
    } else if (w == "mm") {
      out.push_back(f.Refuse ? 88 : f.Utc.Minute);
    } else if (w == "number") {
      // The parity is taken from the number as typed, before padding. "5" becomes 105 05, while
      // "12" becomes 106 12.
      const bool odd = f.Number.size() % 2 == 1;
      const std::string padded = odd ? "0" + f.Number : f.Number;
      out.push_back(odd ? 105 : 106);
      for (std::size_t i = 0; i < padded.size(); i += 2) {
        out.push_back((padded[i] - '0') * 10 + (padded[i + 1] - '0'));
      }
    } else if (w == "duration") {
      out.insert(out.end(), {f.Hours, f.Minutes, f.Seconds});
    } else if (w == "ECC") {
      int ecc = 0;
      // Starting at 1 counts the doubled first symbol once; from 0 the two would cancel out. The
      // closing symbol before the ECC is included. For AllShipsUrgency_Duplex16, the symbols from
      // the second 116 to 127 give 72.
      for (std::size_t i = 1; i < out.size(); ++i) ecc ^= out[i];
      out.push_back(ecc);
    } else {
      // A misspelt word makes std::stoi throw, which fails the test. It stops at the first
      // character that is not a digit, however, so "126x6" would pass as a single 126 if its own
      // branch above were removed.
      out.push_back(std::stoi(w));
    }
  }
  return out;
}

TEST(CallCatalogue, EveryVhfCallAgreesWithTheLayoutModelOnRandomFields) {
  // One generator serves all layouts in turn, so the values drawn for a layout also depend on
  // those before it.
  RandomFields random(493);
  for (const Layout& layout : Layouts) {
    SCOPED_TRACE(FindCall(layout.Type)->Enumerator);
    for (int i = 0; i < 300; ++i) {
      const Fields f = random.Next(layout);
      // The details have to be made from the same fields that go to the model below; only the
      // spelling of the numbers is drawn anew.
      const MessageDetails d = random.Details(f);
      const PreparedCall call = PrepareCall(layout.Type, d, f.Utc);
      ASSERT_EQ(call.Refusal, nullptr) << call.Refusal << " for channel '" << d.Channel
                                       << "', second '" << d.TxChannel << "'";
      // Stops at the first difference and prints the texts as typed, since the spelling of a
      // channel or number may be what matters.
      ASSERT_EQ(SymbolList(call.Symbols), ModelCall(layout, f))
          << "channel '" << d.Channel << "' '" << d.TxChannel << "', number " << d.Number;
    }
  }
}

// A call with a first telecommand takes the modes its layout allows and refuses the
// others; a call without one sends its fixed telecommand whatever the mode holds.
TEST(CallCatalogue, ModesAreThoseTheLayoutAllows) {
  // Gives the exact message expected for a set of modes. The last one is for layouts that take all
  // three; empty lists do not reach it, because a call without TC1 is never expected to refuse.
  const auto refusal = [](const std::vector<int>& modes) -> std::string {
    if (modes == std::vector<int>{100, 101}) {
      return "Mode must be telephony or duplex telephony for this call";
    }
    if (modes == std::vector<int>{100, 106}) return "Mode must be telephony or data for this call";
    return "Mode must be telephony, duplex telephony or data";
  };
  for (const Layout& layout : Layouts) {
    // Whether the mode matters is read from the layout's words, not from Modes being empty.
    const bool hasMode = std::string(layout.Words).find("TC1") != std::string::npos;
    // Besides the three real modes, the list has 103 and 105, which other calls send as their
    // fixed first telecommand and which must not be accepted as a mode.
    for (int mode : {100, 101, 106, 0, 103, 105, 126}) {
      SCOPED_TRACE(testing::Message() << FindCall(layout.Type)->Enumerator << ", mode " << mode);
      MessageDetails d = DefaultDetails();
      d.Mode = mode;
      const char* reason = CheckDetailsForCall(layout.Type, d);
      const bool allowed = !hasMode || std::count(layout.Modes.begin(), layout.Modes.end(), mode);
      if (allowed) {
        EXPECT_EQ(reason, nullptr) << reason;
      } else {
        ASSERT_NE(reason, nullptr);
        // One side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ(reason, refusal(layout.Modes));
      }
    }
  }
}

TEST(CallCatalogue, EveryVhfCallHasALayout) {
  EXPECT_EQ(std::size(Layouts), static_cast<std::size_t>(CallTypeCount - DistressCallTypeCount));
  for (std::size_t i = 0; i < std::size(Layouts); ++i) {
    // The distress calls take the values 1 to DistressCallTypeCount, so the first layout must be
    // the type right after them. With the count checked above, this rules out gaps and repeats.
    EXPECT_EQ(static_cast<int>(Layouts[i].Type), DistressCallTypeCount + 1 + static_cast<int>(i));
  }
}

TEST(CallCatalogue, EveryRowFitsTheComposerAndTheSequence) {
  // Call types count from 1 while the catalogue counts from 0, hence the v - 1 below.
  for (int v = 1; v <= CallTypeCount; ++v) {
    const CallCatalogueRow* row = FindCall(static_cast<CallType>(v));
    ASSERT_NE(row, nullptr) << v;
    SCOPED_TRACE(row->Enumerator);
    EXPECT_EQ(static_cast<int>(row->Type), v);
    // Compares addresses: FindCall must return the catalogue's own row, not merely an equal one.
    EXPECT_EQ(row, &CallCatalogue[v - 1]);
    // There are two separate limits, one for the composer's buffer and one for the transmit
    // sequence, and the longest form of each call has to stay within both.
    EXPECT_LE(MaxCallLength(*row), MaxCallSymbols);
    EXPECT_LE(MaxCallLength(*row), MaxSequencedSymbols);
  }
  // Zero, a negative value and the first value past the end must give null and not a neighbouring
  // row.
  for (int v : {0, -1, CallTypeCount + 1}) EXPECT_EQ(FindCall(static_cast<CallType>(v)), nullptr);
}

// The distress calls keep the values, names and tree captions that the dialogs and the
// command line have always used.
TEST(CallCatalogue, DistressRowsKeepTheirNamesAndCaptions) {
  // The texts are repeated here by hand, so changing a name or caption in the catalogue fails
  // until this table is changed as well.
  struct Row {
    const char *enumerator, *groupCaption, *caption;
  };
  const Row rows[DistressCallTypeCount] = {
      {"AlertDistressRt", "A1-4.1 ALERT", "Distress (RT)"},
      {"AckDistressRt", "A1-4.2 ACK", "Distress acknowledgement RT"},
      {"AckDistressEpirb", "A1-4.2 ACK", "Distress acknowledgement EPIRB"},
      {"AckSelfCancel", "A1-4.2 ACK", "Distress Self Cancel"},
      {"RelayIndividualRt", "A1-4.3 RELAY", "Individual RT"},
      {"RelayMobIndividual", "A1-4.3 RELAY", "MOB Individual"},
      {"RelayMobGroup", "A1-4.3 RELAY", "MOB Group"},
      {"RelayGeographicArea", "A1-4.3 RELAY", "Geographic Area"},
      {"RelayAllShips", "A1-4.3 RELAY", "All Ships"},
      {"RelayAckIndividualRt", "A1-4.4 RELAY ACK", "Individual RT"},
      {"RelayAckMobGroup", "A1-4.4 RELAY ACK", "MOB Group"},
      {"RelayAckMobIndividual", "A1-4.4 RELAY ACK", "MOB Individual"},
      {"RelayAckAllShips", "A1-4.4 RELAY ACK", "All Ships"},
  };
  for (int v = 1; v <= DistressCallTypeCount; ++v) {
    const CallCatalogueRow& row = CallCatalogue[v - 1];
    SCOPED_TRACE(v);
    // STREQ compares the characters; EXPECT_EQ on two const char pointers would compare addresses.
    EXPECT_STREQ(row.Enumerator, rows[v - 1].enumerator);
    EXPECT_STREQ(row.GroupCaption, rows[v - 1].groupCaption);
    EXPECT_STREQ(row.Caption, rows[v - 1].caption);
    EXPECT_EQ(row.Group, CallGroup::Distress);
  }
}

TEST(CallCatalogue, GroupsAreTheMainWindowsButtons) {
  const char* const names[CallGroupCount] = {"Distress", "Urgency and Safety",
                                             "Routine Group and Individual", "Auto VHF"};
  // The index of a group is its place among the buttons, so the order is checked along with the
  // names.
  for (int g = 0; g < CallGroupCount; ++g) EXPECT_STREQ(CallGroups[g].Name, names[g]) << g;
}

TEST(CallCatalogue, NamesAreUniqueAndLeavesUniqueInTheirBranch) {
  std::set<std::string> enumerators, leaves;
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    EXPECT_TRUE(enumerators.insert(row.Enumerator).second);
    // Captions such as "Individual RT" occur under both RELAY and RELAY ACK, so the leaf is judged
    // together with its group caption. The second member of insert's result is false for a repeat.
    EXPECT_TRUE(leaves.insert(std::string(row.GroupCaption) + "/" + row.Caption).second);
  }
}

// Each group's rows follow one another in value order, so a dialog lists its calls as a
// range of call types; the groups come in the order of the buttons.
TEST(CallCatalogue, EachGroupIsOneRunOfCallTypes) {
  // Starts at 2 because each row is compared with the one before it.
  for (int v = 2; v <= CallTypeCount; ++v) {
    const int before = static_cast<int>(CallCatalogue[v - 2].Group);
    const int here = static_cast<int>(CallCatalogue[v - 1].Group);
    // The group may stay the same or go up by one. A step back would split a group into two runs,
    // and a larger step would leave a group without calls.
    EXPECT_TRUE(here == before || here == before + 1) << CallCatalogue[v - 1].Enumerator;
  }
  // Fixing the first and the last group completes the check: with steps of at most one, every
  // group between them must appear.
  EXPECT_EQ(CallCatalogue[0].Group, CallGroup::Distress);
  EXPECT_EQ(CallCatalogue[CallTypeCount - 1].Group, CallGroup::AutoVhf);
}

}  // namespace

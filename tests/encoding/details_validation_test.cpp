// One row per refused field with its reason, the channel forms, each field checked by
// exactly the calls that read it, and what passes always codes. The modes each call takes
// are checked against the call layouts in call_catalogue_test.cpp.
#include "encoding/details_validation.h"

#include <gtest/gtest.h>

#include <string_view>

#include "encoding/prepared_call.h"
#include "tests/encoding/call_test_support.h"
#include "tests/encoding/fields_read.h"

namespace {

using T = CallType;

// The refusal table below edits one of these default records per row, so a refusal there can be
// laid to the edit only as long as the unedited defaults pass for every type.
TEST(DetailsValidation, DefaultsPassForEveryCallType) {
  const MessageDetails d = DefaultDetails();
  for (int type = 1; type <= CallTypeCount; ++type) {
    EXPECT_EQ(CheckDetailsForCall(static_cast<CallType>(type), d), nullptr) << type;
  }
}

// Numbers outside both ends of the catalogue are answered with a reason and not with nullptr,
// which would mean accepted. The expected text spells out 37, so it has to change along with the
// size of the catalogue.
TEST(DetailsValidation, CallTypeOutsideTheCatalogue) {
  for (int type : {0, -1, CallTypeCount + 1}) {
    EXPECT_STREQ(CheckDetailsForCall(static_cast<CallType>(type), DefaultDetails()),
                 "Call type must be 1 to 37")
        << type;
  }
}

// One edit of the defaults and the answer expected for one call type. The edit is a plain function
// pointer, so the lambdas in the table cannot capture anything; whatever a row needs must be
// written inside it.
struct Refusal {
  const char* name;
  CallType callType;
  void (*edit)(MessageDetails&);
  const char* reason;  // nullptr: accepted
};

// Group and coast station numbers part at the second digit: 012345678 is a group, 003456789 is
// not, and 023456789 is refused as a coast station. A ship's 234567890 fails both rules at its
// first digit.
constexpr const char* GroupRule = "Group ID must be nine digits, 0 and then 1 to 9";
constexpr const char* CoastRule = "Coast station ID must be nine digits beginning with 00";
// An empty number is refused, although empty coordinates, durations and channels are accepted.
constexpr const char* NumberRule = "Telephone number must be 1 to 16 digits";

// Each row bends the defaults for one case. Rows expecting nullptr matter as much as the refusals:
// some stand right on a limit, such as reason 109 beside 110, and others spoil a field that the
// call does not send, such as a bad distress ID under an alert, which must not stop the call.
// Identities are tried with a tenth character as well, because the record has room for it and a
// check of the first nine alone would miss it.
const Refusal Refusals[] = {
    {"self id with a letter", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.SelfId, "12345678a"); }, "Self ID must be nine digits"},
    {"self id of eight digits", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.SelfId, "12345678"); }, "Self ID must be nine digits"},
    {"self id with a blank", T::RelayAllShips,
     [](MessageDetails& d) { CopyField(d.SelfId, "1234 6789"); }, "Self ID must be nine digits"},
    {"self id empty", T::RelayAckAllShips, [](MessageDetails& d) { CopyField(d.SelfId, ""); },
     "Self ID must be nine digits"},
    {"self id with a tenth letter", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.SelfId, "123456789x"); }, "Self ID must be nine digits"},
    {"self id of ten digits", T::AllShipsSafety,
     [](MessageDetails& d) { CopyField(d.SelfId, "1234567890"); }, "Self ID must be nine digits"},
    {"called id of ten digits", T::TestCall,
     [](MessageDetails& d) { CopyField(d.CalledId, "0022410240"); }, "Called ID must be nine digits"},
    {"group id with a tenth letter", T::RoutineGroup,
     [](MessageDetails& d) { CopyField(d.GroupId, "012345678X"); }, GroupRule},
    {"coast id with a tenth digit", T::AutoVhfRequest,
     [](MessageDetails& d) { CopyField(d.CoastId, "0022410241"); }, CoastRule},
    {"self id of a coast station", T::AllShipsSafety,
     [](MessageDetails& d) { CopyField(d.SelfId, "002241024"); }, nullptr},
    {"distress id with a letter", T::AckDistressRt,
     [](MessageDetails& d) { CopyField(d.DistressId, "98765432Z"); },
     "Distress ID must be nine digits"},
    {"distress id unread by the alert", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.DistressId, "bad"); }, nullptr},
    {"distress id unread by the self-cancel", T::AckSelfCancel,
     [](MessageDetails& d) { CopyField(d.DistressId, "bad"); }, nullptr},
    {"mmsi short", T::RelayIndividualRt, [](MessageDetails& d) { CopyField(d.Mmsi, "13579246"); },
     "MMSI must be nine digits"},
    {"mmsi unread by all ships", T::RelayAllShips, [](MessageDetails& d) { CopyField(d.Mmsi, "x"); },
     nullptr},
    {"latitude degrees negative", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.LatDeg, "-5"); }, "Latitude degrees must not hold a sign"},
    {"latitude minutes with plus", T::AckDistressRt,
     [](MessageDetails& d) { CopyField(d.LatMin, "+5"); }, "Latitude minutes must not hold a sign"},
    {"longitude degrees after a blank", T::AckDistressEpirb,
     [](MessageDetails& d) { CopyField(d.LonDeg, " -1"); },
     "Longitude degrees must not hold a sign"},
    {"longitude minutes negative", T::RelayAckMobIndividual,
     [](MessageDetails& d) { CopyField(d.LonMin, "-9"); }, "Longitude minutes must not hold a sign"},
    {"sign after digits is no sign", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.LonMin, "5-"); }, nullptr},
    {"letters in a number code as typed", T::AlertDistressRt,
     [](MessageDetails& d) { CopyField(d.LatDeg, "1a"); }, nullptr},
    {"position reply latitude negative", T::PositionReply,
     [](MessageDetails& d) { CopyField(d.LatDeg, "-5"); }, "Latitude degrees must not hold a sign"},
    {"latitude 91", T::AlertDistressRt, [](MessageDetails& d) { CopyField(d.LatDeg, "91"); },
     "Latitude degrees must be 0 to 90"},
    {"latitude 90 00", T::AckDistressRt,
     [](MessageDetails& d) {
       // The pole itself is a valid latitude, so 90 passes as long as the minutes are zero.
       CopyField(d.LatDeg, "90");
       CopyField(d.LatMin, "00");
     },
     nullptr},
    {"latitude 90 01", T::RelayAllShips,
     [](MessageDetails& d) {
       // One minute past the pole. Minutes of 1 are in range by themselves, so only a check of
       // degrees and minutes together catches this, and the reason names the minutes.
       CopyField(d.LatDeg, "90");
       CopyField(d.LatMin, "1");
     },
     "Latitude minutes must be 00 at 90 degrees"},
    {"latitude minutes 60", T::AlertDistressRt, [](MessageDetails& d) { CopyField(d.LatMin, "60"); },
     "Latitude minutes must be 0 to 59"},
    {"latitude minutes 59", T::AlertDistressRt, [](MessageDetails& d) { CopyField(d.LatMin, "59"); },
     nullptr},
    {"latitude 0 empty", T::AlertDistressRt,
     [](MessageDetails& d) {
       // Empty texts count as zero, so this is the equator and not a missing position.
       CopyField(d.LatDeg, "");
       CopyField(d.LatMin, "");
     },
     nullptr},
    {"91 75 S as the dialog took it", T::RelayAckAllShips,
     [](MessageDetails& d) {
       // Both values are out of range, 91 above 90 and 75 above 59; the degrees are reported
       // because they are checked first.
       CopyField(d.LatDeg, "91");
       CopyField(d.LatMin, "75");
     },
     "Latitude degrees must be 0 to 90"},
    {"longitude 181", T::AlertDistressRt, [](MessageDetails& d) { CopyField(d.LonDeg, "181"); },
     "Longitude degrees must be 0 to 180"},
    {"longitude 180 00", T::AlertDistressRt,
     [](MessageDetails& d) {
       // A single 0 will do for the minutes: the value is compared, not the text 00 that the
       // refusal mentions.
       CopyField(d.LonDeg, "180");
       CopyField(d.LonMin, "0");
     },
     nullptr},
    {"longitude 180 30", T::AlertDistressRt,
     [](MessageDetails& d) {
       // Thirty minutes are fine at any smaller longitude; at 180 they would pass the
       // antimeridian.
       CopyField(d.LonDeg, "180");
       CopyField(d.LonMin, "30");
     },
     "Longitude minutes must be 00 at 180 degrees"},
    {"longitude minutes 99", T::RelayAckMobGroup, [](MessageDetails& d) { CopyField(d.LonMin, "99"); },
     "Longitude minutes must be 0 to 59"},
    {"position reply latitude 95", T::PositionReply,
     [](MessageDetails& d) { CopyField(d.LatDeg, "95"); }, "Latitude degrees must be 0 to 90"},
    {"no position information", T::AlertDistressRt,
     [](MessageDetails& d) {
       // Nines in all four texts say that there is no position. The form has to be let through as
       // a whole, since 99 degrees of latitude, 999 degrees of longitude and 99 minutes each break
       // their own limit.
       CopyField(d.LatDeg, "99");
       CopyField(d.LatMin, "99");
       CopyField(d.LonDeg, "999");
       CopyField(d.LonMin, "99");
     },
     nullptr},
    {"no position information in a reply", T::PositionReply,
     [](MessageDetails& d) {
       // The position reply takes the same exemption as the alert, while its latitude of 95 in the
       // row above is refused.
       CopyField(d.LatDeg, "99");
       CopyField(d.LatMin, "99");
       CopyField(d.LonDeg, "999");
       CopyField(d.LonMin, "99");
     },
     nullptr},
    {"nines in the latitude alone", T::AlertDistressRt,
     [](MessageDetails& d) {
       // The longitude keeps its default of 18 degrees, so the exemption for all nines does not
       // apply and 99 is judged as an ordinary latitude.
       CopyField(d.LatDeg, "99");
       CopyField(d.LatMin, "99");
     },
     "Latitude degrees must be 0 to 90"},
    {"nines but a longitude of 99", T::AlertDistressRt,
     [](MessageDetails& d) {
       // The longitude degrees must be 999 for the exemption. 99 is an ordinary longitude, so the
       // position is checked value by value and fails at the latitude, ahead of the minutes of 99.
       CopyField(d.LatDeg, "99");
       CopyField(d.LatMin, "99");
       CopyField(d.LonDeg, "99");
       CopyField(d.LonMin, "99");
     },
     "Latitude degrees must be 0 to 90"},
    {"position unread by a test call", T::TestCall,
     [](MessageDetails& d) { CopyField(d.LatDeg, "91"); }, nullptr},
    {"area corner 90 N 180 W", T::RelayGeographicArea,
     [](MessageDetails& d) {
       // Both limits are inclusive for the corner too, which is given in whole degrees and has no
       // minutes to check.
       CopyField(d.AreaLat, "90");
       CopyField(d.AreaLon, "180");
     },
     nullptr},
    {"area corner latitude 91", T::RelayGeographicArea,
     [](MessageDetails& d) { CopyField(d.AreaLat, "91"); }, "NW Corner Lat must be 0 to 90"},
    {"area corner longitude 181", T::RelayGeographicArea,
     [](MessageDetails& d) { CopyField(d.AreaLon, "181"); }, "NW Corner Lon must be 0 to 180"},
    {"area of 99 by 99", T::RelayGeographicArea,
     [](MessageDetails& d) {
       // Height and width may go up to 99 and are not weighed against the corner: counted from the
       // default corner at 22 degrees south, 99 would reach far beyond the pole.
       CopyField(d.AreaHeight, "99");
       CopyField(d.AreaWidth, "99");
     },
     nullptr},
    {"area latitude negative", T::RelayGeographicArea,
     [](MessageDetails& d) { CopyField(d.AreaLat, "-2"); }, "NW Corner Lat must not hold a sign"},
    {"area longitude negative", T::RelayGeographicArea,
     [](MessageDetails& d) { CopyField(d.AreaLon, "-16"); }, "NW Corner Lon must not hold a sign"},
    {"area height negative", T::RelayGeographicArea,
     [](MessageDetails& d) { CopyField(d.AreaHeight, "-1"); },
     "Height (Delta Phi) must not hold a sign"},
    {"area width negative", T::RelayGeographicArea,
     [](MessageDetails& d) { CopyField(d.AreaWidth, "-1"); },
     "Width (Delta Phi) must not hold a sign"},
    {"area unread by other calls", T::RelayMobGroup,
     [](MessageDetails& d) { CopyField(d.AreaWidth, "-1"); }, nullptr},
    {"nature index out of range", T::AlertDistressRt, [](MessageDetails& d) { d.NatureIndex = 12; },
     "Nature must be one of the twelve natures of distress"},
    {"nature index negative", T::RelayAckAllShips, [](MessageDetails& d) { d.NatureIndex = -1; },
     "Nature must be one of the twelve natures of distress"},
    {"first field wins", T::RelayIndividualRt,
     [](MessageDetails& d) {
       // The MMSI is spoiled first, yet the self ID is reported: the order of the checks decides,
       // and the caller gets one reason at a time.
       CopyField(d.Mmsi, "x");
       CopyField(d.SelfId, "x");
     },
     "Self ID must be nine digits"},

    {"called id of eight digits", T::IndividualUrgency,
     [](MessageDetails& d) { CopyField(d.CalledId, "23456789"); }, "Called ID must be nine digits"},
    {"called id with a letter", T::AutoVhfAck,
     [](MessageDetails& d) { CopyField(d.CalledId, "23456789x"); },
     "Called ID must be nine digits"},
    {"called id empty", T::TestCall, [](MessageDetails& d) { CopyField(d.CalledId, ""); },
     "Called ID must be nine digits"},
    {"called id of a coast station", T::Polling,
     [](MessageDetails& d) { CopyField(d.CalledId, "002191000"); }, nullptr},
    {"group id without its 0", T::RoutineGroup,
     [](MessageDetails& d) { CopyField(d.GroupId, "123456789"); }, GroupRule},
    {"group id of a coast station", T::RoutineGroup,
     [](MessageDetails& d) { CopyField(d.GroupId, "003456789"); }, GroupRule},
    {"group id of eight digits", T::RoutineGroup,
     [](MessageDetails& d) { CopyField(d.GroupId, "02345678"); }, GroupRule},
    {"group id with a letter", T::RoutineGroup,
     [](MessageDetails& d) { CopyField(d.GroupId, "0234567a8"); }, GroupRule},
    {"group id 01", T::RoutineGroup, [](MessageDetails& d) { CopyField(d.GroupId, "012345678"); },
     nullptr},
    {"group id 09", T::RoutineGroup, [](MessageDetails& d) { CopyField(d.GroupId, "099999999"); },
     nullptr},
    {"coast id of a group", T::AutoVhfRequest,
     [](MessageDetails& d) { CopyField(d.CoastId, "023456789"); }, CoastRule},
    {"coast id of a ship", T::AutoVhfStartOfCall,
     [](MessageDetails& d) { CopyField(d.CoastId, "234567890"); }, CoastRule},
    {"coast id of eight digits", T::AutoVhfEndOfCallRequest,
     [](MessageDetails& d) { CopyField(d.CoastId, "00234567"); }, CoastRule},
    {"coast id 000", T::AutoVhfRequest, [](MessageDetails& d) { CopyField(d.CoastId, "000000000"); },
     nullptr},
    {"second channel without a first", T::AllShipsUrgency,
     [](MessageDetails& d) { CopyField(d.TxChannel, "16"); },
     "Second channel needs a working channel"},
    {"second channel unread by a one-element call", T::AutoVhfRequest,
     [](MessageDetails& d) { CopyField(d.TxChannel, "29"); }, nullptr},
    {"category routine", T::UrgencySafetyAck, [](MessageDetails& d) { d.Category = 100; },
     "Category must be safety or urgency"},
    {"category none", T::UrgencySafetyUnable, [](MessageDetails& d) { d.Category = 0; },
     "Category must be safety or urgency"},
    {"category urgency", T::UrgencySafetyUnable,
     [](MessageDetails& d) { d.Category = CategoryUrgency; }, nullptr},
    {"category fixed by the call", T::IndividualUrgency, [](MessageDetails& d) { d.Category = 0; },
     nullptr},
    {"reason 99", T::RoutineUnable, [](MessageDetails& d) { d.Reason = 99; },
     "Reason must be 100 to 109"},
    {"reason 110", T::UrgencySafetyUnable, [](MessageDetails& d) { d.Reason = 110; },
     "Reason must be 100 to 109"},
    {"reason 126", T::AutoVhfUnable, [](MessageDetails& d) { d.Reason = 126; },
     "Reason must be 100 to 109"},
    {"reason 109", T::AutoVhfUnable, [](MessageDetails& d) { d.Reason = 109; }, nullptr},
    {"number empty", T::AutoVhfRequest, [](MessageDetails& d) { CopyField(d.Number, ""); },
     NumberRule},
    {"number with a letter", T::AutoVhfAck, [](MessageDetails& d) { CopyField(d.Number, "12a4"); },
     NumberRule},
    {"number with a sign", T::AutoVhfUnable, [](MessageDetails& d) { CopyField(d.Number, "+4930"); },
     NumberRule},
    {"number after a blank", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.Number, " 4930"); }, NumberRule},
    {"number of one digit", T::AutoVhfStartOfCall, [](MessageDetails& d) { CopyField(d.Number, "0"); },
     nullptr},
    // The record holds sixteen digits; a seventeenth never reaches the check.
    {"number of seventeen digits is cut to sixteen", T::AutoVhfRequest,
     [](MessageDetails& d) { CopyField(d.Number, "12345678901234567"); }, nullptr},
    {"duration hours with a sign", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.DurationHours, "-1"); }, "Duration hours must be 0 to 99"},
    {"duration hours with a letter", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.DurationHours, "1a"); }, "Duration hours must be 0 to 99"},
    {"duration minutes 60", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.DurationMinutes, "60"); },
     "Duration minutes must be 0 to 59"},
    {"duration minutes with a plus", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.DurationMinutes, "+5"); },
     "Duration minutes must be 0 to 59"},
    {"duration seconds 60", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.DurationSeconds, "60"); },
     "Duration seconds must be 0 to 59"},
    {"duration seconds after a blank", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) { CopyField(d.DurationSeconds, " 5"); },
     "Duration seconds must be 0 to 59"},
    {"duration at its largest", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) {
       // The upper limit of each part is itself allowed, and the three are checked apart: 99 hours
       // 59 minutes 59 seconds is the longest duration that passes.
       CopyField(d.DurationHours, "99");
       CopyField(d.DurationMinutes, "59");
       CopyField(d.DurationSeconds, "59");
     },
     nullptr},
    {"duration empty is zero", T::AutoVhfEndOfCallAck,
     [](MessageDetails& d) {
       // As with the coordinates, empty parts count as zero, whereas the rows above refuse a
       // letter, a sign and a blank.
       CopyField(d.DurationHours, "");
       CopyField(d.DurationMinutes, "");
       CopyField(d.DurationSeconds, "");
     },
     nullptr},
    {"duration unread by the request", T::AutoVhfEndOfCallRequest,
     [](MessageDetails& d) { CopyField(d.DurationHours, "-1"); }, nullptr},
};

TEST(DetailsValidation, RefusedAndAcceptedFields) {
  for (const Refusal& r : Refusals) {
    SCOPED_TRACE(r.name);
    // A fresh record per row keeps one edit from leaking into the next.
    MessageDetails d = DefaultDetails();
    r.edit(d);
    const char* reason = CheckDetailsForCall(r.callType, d);
    if (r.reason == nullptr) {
      // The reason is streamed only when the comparison fails, and then it is not null.
      EXPECT_EQ(reason, nullptr) << reason;
    } else {
      // A missing refusal ends the whole test here, so the rows after it are not run.
      ASSERT_NE(reason, nullptr);
      EXPECT_STREQ(reason, r.reason);
    }
  }
}

// The same forms in the working channel of a call with two elements and of a call with
// one, and in the second channel.
TEST(DetailsValidation, ChannelForms) {
  struct Form {
    const char* text;
    bool accepted;
  };
  // A form is judged on its value without the thousands: 1078 is 1000 + 78 and passes, 1100 leaves
  // 100 and 3016 begins with a 3, so both fail. Leading zeros are allowed up to four digits, and
  // an empty text means no channel.
  const Form forms[] = {
      {"", true},       {"01", true},     {"6", true},      {"28", true},    {"60", true},
      {"88", true},     {"1078", true},   {"2019", true},   {"0016", true},  {"00", false},
      {"29", false},    {"59", false},    {"89", false},    {"100", false},  {"3016", false},
      {"1100", false},  {"12345", false}, {"1a", false},    {"-16", false},  {" 16", false},
  };
  const char* const channelRule = "Channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those";
  const char* const secondRule =
      "Second channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those";
  for (const Form& f : forms) {
    for (CallType type : {T::RoutineIndividual, T::AutoVhfRequest}) {
      SCOPED_TRACE(testing::Message() << "'" << f.text << "', call type " << int(type));
      MessageDetails d = DefaultDetails();
      CopyField(d.Channel, f.text);
      const char* reason = CheckDetailsForCall(type, d);
      if (f.accepted) {
        EXPECT_EQ(reason, nullptr) << reason;
      } else {
        EXPECT_STREQ(reason, channelRule);
      }
    }
    SCOPED_TRACE(testing::Message() << "second channel '" << f.text << "'");
    MessageDetails d = DefaultDetails();
    // A working channel has to be there first. Without it a second channel would be refused for
    // that reason, whatever its form.
    CopyField(d.Channel, "16");
    CopyField(d.TxChannel, f.text);
    const char* reason = CheckDetailsForCall(T::RoutineIndividual, d);
    if (f.accepted) {
      EXPECT_EQ(reason, nullptr) << reason;
    } else {
      EXPECT_STREQ(reason, secondRule);
    }
  }
}

// A broken field is refused by every call that reads it and by no other.
TEST(DetailsValidation, EachFieldIsCheckedByTheCallsThatReadIt) {
  const MessageDetails base = FieldBase();
  for (const FieldRow& r : FieldRows) {
    // Rows without a Break have no broken value to try.
    if (r.Break == nullptr) continue;
    MessageDetails broken = base;
    r.Break(broken);
    for (int type = 1; type <= CallTypeCount; ++type) {
      SCOPED_TRACE(testing::Message() << r.Name << ", call type " << type);
      const char* reason = CheckDetailsForCall(static_cast<CallType>(type), broken);
      // A null Refusal has another sense here than a null reason in the table above: the call must
      // still be refused, only the wording is not pinned.
      if (r.ReadBy[type - 1] != 'x') {
        EXPECT_EQ(reason, nullptr) << reason;
      } else if (r.Refusal != nullptr) {
        EXPECT_STREQ(reason, r.Refusal);
      } else {
        EXPECT_NE(reason, nullptr);
      }
    }
  }
}

// Whatever the numeric fields hold, what passes the check composes into symbols of 0 to
// 127 only, and the bit stream is built. Only the sense of a latitude refuses any of
// these ("99"; "999" is the position of all nines, no position information).
TEST(DetailsValidation, AcceptedDetailsNeverGiveASymbolAbove127) {
  // Besides blanks, letters and a trailing sign, the texts hold the bytes 0x7f and 0xff, since a
  // character code taken for a digit could push a symbol past 127. None begins with a sign, which
  // the check would refuse.
  const char* texts[] = {"", "9", "99", "999", "a", " 9", "9a", "\x7f", "\xff", "5-"};
  for (const char* t : texts) {
    MessageDetails d = DefaultDetails();
    CopyField(d.LatDeg, t);
    CopyField(d.LatMin, t);
    CopyField(d.LonDeg, t);
    CopyField(d.LonMin, t);
    CopyField(d.AreaLat, t);
    CopyField(d.AreaLon, t);
    CopyField(d.AreaHeight, t);
    CopyField(d.AreaWidth, t);
    // The other fields are filled so that their symbols come out large, up to 99 a pair. Group and
    // coast station IDs stay at their defaults: nine nines break the rules for their leading
    // digits.
    CopyField(d.SelfId, "999999999");
    CopyField(d.CalledId, "999999999");
    CopyField(d.Channel, "2088");
    CopyField(d.TxChannel, "2088");
    CopyField(d.Number, "9999999999999999");
    CopyField(d.DurationHours, "99");
    for (int type = 1; type <= CallTypeCount; ++type) {
      SCOPED_TRACE(testing::Message() << "text '" << t << "', call type " << type);
      const PreparedCall call = PrepareCall(static_cast<CallType>(type), d, UtcTime{23, 59, 59});
      // The longitude degrees are 99 here, not 999, so the exemption for no position does not
      // apply and the latitude is refused in the calls that read it. The other calls go on to the
      // checks below.
      if (call.Refusal != nullptr && std::string_view(t) == "99") {
        EXPECT_STREQ(call.Refusal, "Latitude degrees must be 0 to 90");
        continue;
      }
      // The position is now the accepted form of nines, but the area corner has no such form, so
      // its latitude is refused as above 90.
      if (call.Refusal != nullptr && std::string_view(t) == "999") {
        EXPECT_STREQ(call.Refusal, "NW Corner Lat must be 0 to 90");
        continue;
      }
      ASSERT_EQ(call.Refusal, nullptr) << call.Refusal;
      for (int i = 0; i < call.Symbols.Count; ++i) ASSERT_LE(call.Symbols.Symbols[i], 127) << i;
      // Each symbol adds two groups of ten bits; a call of 25 symbols gives 20 + 10 * 62 = 640.
      EXPECT_EQ(call.Bits.Count, 20 + 10 * (12 + 2 * call.Symbols.Count));
    }
  }
}

}  // namespace

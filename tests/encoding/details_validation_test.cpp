// One row per refused field with its reason, and the fields each call type leaves alone.
#include "encoding/details_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/bit_stream.h"
#include "encoding/call_composer.h"
#include "encoding/transmit_sequence.h"
#include "tests/encoding/fixed_utc.h"

namespace {

MessageDetails Defaults() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return d;
}

TEST(DetailsValidation, DefaultsPassForEveryCallType) {
  const MessageDetails d = Defaults();
  for (int type = 1; type <= CallTypeCount; ++type) {
    EXPECT_EQ(CheckDetailsForCall(static_cast<CallType>(type), d), nullptr) << type;
  }
}

struct Refusal {
  const char* name;
  int callType;
  void (*edit)(MessageDetails&);
  const char* reason;  // nullptr: accepted
};

const Refusal Refusals[] = {
    {"self id with a letter", 1, [](MessageDetails& d) { CopyField(d.SelfId, "12345678a"); },
     "Self ID must be nine digits"},
    {"self id of eight digits", 1, [](MessageDetails& d) { CopyField(d.SelfId, "12345678"); },
     "Self ID must be nine digits"},
    {"self id with a blank", 9, [](MessageDetails& d) { CopyField(d.SelfId, "1234 6789"); },
     "Self ID must be nine digits"},
    {"self id empty", 13, [](MessageDetails& d) { CopyField(d.SelfId, ""); },
     "Self ID must be nine digits"},
    {"self id with a tenth letter", 1, [](MessageDetails& d) { CopyField(d.SelfId, "123456789x"); },
     nullptr},
    {"distress id with a letter", 2,
     [](MessageDetails& d) { CopyField(d.DistressId, "98765432Z"); },
     "Distress ID must be nine digits"},
    {"distress id unread by the alert", 1,
     [](MessageDetails& d) { CopyField(d.DistressId, "bad"); }, nullptr},
    {"distress id unread by the self-cancel", 4,
     [](MessageDetails& d) { CopyField(d.DistressId, "bad"); }, nullptr},
    {"mmsi short", 5, [](MessageDetails& d) { CopyField(d.Mmsi, "13579246"); },
     "MMSI must be nine digits"},
    {"mmsi unread by all ships", 9, [](MessageDetails& d) { CopyField(d.Mmsi, "x"); }, nullptr},
    {"latitude degrees negative", 1, [](MessageDetails& d) { CopyField(d.LatDeg, "-5"); },
     "Latitude degrees must not hold a sign"},
    {"latitude minutes with plus", 2, [](MessageDetails& d) { CopyField(d.LatMin, "+5"); },
     "Latitude minutes must not hold a sign"},
    {"longitude degrees after a blank", 3,
     [](MessageDetails& d) { CopyField(d.LonDeg, " -1"); },
     "Longitude degrees must not hold a sign"},
    {"longitude minutes negative", 12, [](MessageDetails& d) { CopyField(d.LonMin, "-9"); },
     "Longitude minutes must not hold a sign"},
    {"sign after digits is no sign", 1, [](MessageDetails& d) { CopyField(d.LonMin, "5-"); },
     nullptr},
    {"letters in a number code as typed", 1, [](MessageDetails& d) { CopyField(d.LatDeg, "1a"); },
     nullptr},
    {"area latitude negative", 8, [](MessageDetails& d) { CopyField(d.AreaLat, "-2"); },
     "NW Corner Lat must not hold a sign"},
    {"area longitude negative", 8, [](MessageDetails& d) { CopyField(d.AreaLon, "-16"); },
     "NW Corner Lon must not hold a sign"},
    {"area height negative", 8, [](MessageDetails& d) { CopyField(d.AreaHeight, "-1"); },
     "Height (Delta Phi) must not hold a sign"},
    {"area width negative", 8, [](MessageDetails& d) { CopyField(d.AreaWidth, "-1"); },
     "Width (Delta Phi) must not hold a sign"},
    {"area unread by other calls", 7, [](MessageDetails& d) { CopyField(d.AreaWidth, "-1"); },
     nullptr},
    {"nature index out of range", 1, [](MessageDetails& d) { d.NatureIndex = 12; },
     "Nature must be one of the twelve natures of distress"},
    {"first field wins", 5,
     [](MessageDetails& d) {
       CopyField(d.Mmsi, "x");
       CopyField(d.SelfId, "x");
     },
     "Self ID must be nine digits"},
};

TEST(DetailsValidation, RefusedAndAcceptedFields) {
  for (const Refusal& r : Refusals) {
    SCOPED_TRACE(r.name);
    MessageDetails d = Defaults();
    r.edit(d);
    const char* reason = CheckDetailsForCall(static_cast<CallType>(r.callType), d);
    if (r.reason == nullptr) {
      EXPECT_EQ(reason, nullptr) << reason;
    } else {
      ASSERT_NE(reason, nullptr);
      EXPECT_STREQ(reason, r.reason);
    }
  }
}

// Whatever the fields hold, what passes the check composes into symbols of 0 to 127 only,
// and the bit stream is built.
TEST(DetailsValidation, AcceptedDetailsNeverGiveASymbolAbove127) {
  const char* texts[] = {"", "9", "99", "999", "a", " 9", "9a", "\x7f", "\xff", "5-"};
  FixedUtc utc(23, 59);
  for (const char* t : texts) {
    MessageDetails d = Defaults();
    CopyField(d.LatDeg, t);
    CopyField(d.LatMin, t);
    CopyField(d.LonDeg, t);
    CopyField(d.LonMin, t);
    CopyField(d.AreaLat, t);
    CopyField(d.AreaLon, t);
    CopyField(d.AreaHeight, t);
    CopyField(d.AreaWidth, t);
    CopyField(d.SelfId, "999999999");
    for (int type = 1; type <= CallTypeCount; ++type) {
      SCOPED_TRACE(testing::Message() << "text '" << t << "', call type " << type);
      ASSERT_EQ(CheckDetailsForCall(static_cast<CallType>(type), d), nullptr);
      const CallSymbols call = ComposeCall(static_cast<CallType>(type), d);
      for (int i = 0; i < call.Count; ++i) ASSERT_LE(call.Symbols[i], 127) << i;
      BuildTransmitSequence(call.Symbols, call.Count);
      EXPECT_EQ(BuildBitStream(TheTransmitSequence()), 20 + 10 * (12 + 2 * call.Count));
    }
  }
}

}  // namespace

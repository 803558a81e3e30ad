// The composer over the catalogue: where the ECC and the end-of-sequence characters stand,
// which calls change with which field, the time handed in, and what composes nothing.
// The symbols of every call are pinned in call_catalogue_test.cpp.
#include "encoding/call_composer.h"

#include <gtest/gtest.h>

#include "encoding/field_encoders.h"
#include "tests/encoding/call_test_support.h"
#include "tests/encoding/fields_read.h"

namespace {

// Takes the type as a number so that the tests can loop over the catalogue and also hand in values
// no enumerator has; details and time go through unchanged.
CallSymbols Compose(int type, const MessageDetails& d, const UtcTime& utc = At1234) {
  return ComposeCall(static_cast<CallType>(type), d, utc);
}

TEST(CallComposer, EccCoversSecondFormatSpecifierThroughFirstEos) {
  MessageDetails withNumber = FieldBase();
  // Sixteen digits are the longest number accepted, which drives the calls that carry one towards
  // their length limit.
  CopyField(withNumber.Number, "1234567890123456");
  for (const MessageDetails& d : {DefaultDetails(), FieldBase(), withNumber}) {
    for (int type = 1; type <= CallTypeCount; ++type) {
      SCOPED_TRACE(testing::Message() << "call type " << type << ", number " << d.Number);
      const CallSymbols call = Compose(type, d);
      ASSERT_GE(call.Count, 20);
      ASSERT_LE(call.Count, MaxCallLength(CallCatalogue[type - 1]));
      // A call ends in end-of-sequence, ECC, end-of-sequence, end-of-sequence. With 25 symbols the
      // ECC stands at 22 and covers the 21 symbols from 1 to 21; symbol 0, the first copy of the
      // format specifier, is left out.
      const int eccAt = call.Count - 3;
      EXPECT_EQ(call.Symbols[0], call.Symbols[1]);
      EXPECT_EQ(call.Symbols[eccAt], ComputeEcc(call.Symbols + 1, eccAt - 1));
      EXPECT_EQ(call.Symbols[eccAt - 1], call.Symbols[eccAt + 1]);
      EXPECT_EQ(call.Symbols[eccAt - 1], call.Symbols[eccAt + 2]);
    }
  }
}

TEST(CallComposer, ValuesOutsideTheCatalogueComposeNothing) {
  const MessageDetails d = DefaultDetails();
  for (int type : {0, CallTypeCount + 1, -1, 1000}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Compose(type, d).Count, 0);
  }
}

TEST(CallComposer, NatureIndexOutsideTheTableComposesNothingThatReadsIt) {
  for (int index : {-1, NatureOfDistressCount}) {
    MessageDetails d = DefaultDetails();
    d.NatureIndex = index;
    SCOPED_TRACE(index);
    // The alert sends the nature, so an index just below or just past the table must leave it with
    // no symbols; the other two calls do not read it and keep their full length.
    EXPECT_EQ(Compose(static_cast<int>(CallType::AlertDistressRt), d).Count, 0);
    EXPECT_EQ(Compose(static_cast<int>(CallType::AckDistressEpirb), d).Count, 27);
    EXPECT_EQ(Compose(static_cast<int>(CallType::RoutineIndividual), d).Count, 25);
  }
}

// Which calls change when one field changes: the calls that read it.
TEST(CallComposer, EachCallTypeReadsItsFields) {
  const MessageDetails base = FieldBase();
  for (const FieldRow& r : FieldRows) {
    MessageDetails edited = base;
    UtcTime utc = At1234;
    r.Change(edited, utc);
    for (int type = 1; type <= CallTypeCount; ++type) {
      SCOPED_TRACE(testing::Message() << r.Name << ", call type " << type);
      // The time counts as a field too: a row may edit utc instead of the details, so only the
      // second composition takes it.
      const bool changed = SymbolList(Compose(type, base)) != SymbolList(Compose(type, edited, utc));
      EXPECT_EQ(changed, r.ReadBy[type - 1] == 'x');
    }
  }
}

TEST(CallComposer, SelfCancelNamesTheOwnIdentityTwice) {
  MessageDetails d = DefaultDetails();
  CopyField(d.SelfId, "246813579");
  const CallSymbols call = Compose(static_cast<int>(CallType::AckSelfCancel), d);
  // An identity takes five symbols, here 24 68 13 57 90. The default distress ID differs from this
  // self ID, so sending it in one of the two places would fail.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call.Symbols[3 + i], call.Symbols[9 + i]) << i;
}

TEST(CallComposer, TimeIsTheOneHandedIn) {
  const MessageDetails d = DefaultDetails();
  const CallSymbols alert = ComposeCall(CallType::AlertDistressRt, d, UtcTime{0, 5, 59});
  EXPECT_EQ(alert.Symbols[13], 0);
  EXPECT_EQ(alert.Symbols[14], 5);
  const CallSymbols reply = ComposeCall(CallType::PositionReply, d, UtcTime{23, 59, 0});
  EXPECT_EQ(reply.Symbols[21], 23);
  EXPECT_EQ(reply.Symbols[22], 59);
}

}  // namespace

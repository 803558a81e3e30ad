// The table of answers against the call catalogue: every call that asks for an acknowledgement
// is answered, with calls that give one.
#include "station/replies.h"

#include <gtest/gtest.h>

#include "encoding/symbol_vocabulary.h"

namespace {

TEST(Replies, EveryCallAskingForAnAcknowledgementHasAnAnswer) {
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    if (row.Eos != EosAckRequested) continue;
    EXPECT_NE(FindReply(row.Type), nullptr);
  }
}

TEST(Replies, AnswersGiveTheAcknowledgement) {
  for (const ReplyRow& reply : ReplyRows) {
    SCOPED_TRACE(FindCall(reply.Request)->Enumerator);
    // A distress alert asks for nothing, and its acknowledgement goes to all ships; an
    // all-ships relay asks for nothing, and its acknowledgement gives one.
    const bool alert = reply.Request == CallType::AlertDistressRt;
    const bool relay = reply.Request == CallType::RelayAllShips;
    EXPECT_EQ(FindCall(reply.Request)->Eos, alert || relay ? EosOtherCall : EosAckRequested);
    EXPECT_EQ(FindCall(reply.Able)->Eos, alert ? EosOtherCall : EosAckGiven);
    if (reply.Unable != CallType::None) {
      EXPECT_EQ(FindCall(reply.Unable)->Eos, EosAckGiven);
    }
    EXPECT_TRUE(Answers(reply.Request, reply.Able));
    EXPECT_FALSE(Answers(reply.Request, reply.Request));
  }
}

}  // namespace

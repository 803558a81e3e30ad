// The table of answers against the call catalogue: every call that asks for an acknowledgement
// is answered, with calls that give one.
#include "station/replies.h"

#include <gtest/gtest.h>

#include "encoding/symbol_vocabulary.h"

namespace {

TEST(Replies, EveryCallAskingForAnAcknowledgementHasAnAnswer) {
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    // The end-of-call acknowledgement carries the call's duration, which only the exchange
    // on the working channel knows: the operator's business, not the station's.
    if (row.Eos != EosAckRequested || row.Type == CallType::AutoVhfEndOfCallRequest) continue;
    EXPECT_NE(FindReply(row.Type), nullptr);
  }
}

TEST(Replies, AnswersGiveTheAcknowledgement) {
  for (const ReplyRow& reply : ReplyRows) {
    SCOPED_TRACE(FindCall(reply.Request)->Enumerator);
    // A distress alert asks for nothing, and its acknowledgement goes to all ships.
    const bool alert = reply.Request == CallType::AlertDistressRt;
    EXPECT_EQ(FindCall(reply.Request)->Eos, alert ? EosOtherCall : EosAckRequested);
    EXPECT_EQ(FindCall(reply.Able)->Eos, alert ? EosOtherCall : EosAckGiven);
    if (reply.Unable != CallType::None) {
      EXPECT_EQ(FindCall(reply.Unable)->Eos, EosAckGiven);
    }
    EXPECT_TRUE(Answers(reply.Request, reply.Able));
    EXPECT_FALSE(Answers(reply.Request, reply.Request));
  }
}

}  // namespace

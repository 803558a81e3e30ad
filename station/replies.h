// Which call answers which: a row per call that asks for an acknowledgement, read both to
// answer a received call and to know the answer to our own. And the details of an answer,
// taken from the received call, for the catalogue and PrepareCall to compose.
#pragma once

#include <cstdint>

#include "decoding/call_parser.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "encoding/utc_time.h"

struct ReplyRow {
  CallType Request;
  CallType Able;         // the acknowledgement that complies
  CallType Unable;       // "unable to comply" (or the declined reply); None: it has none
  std::uint32_t Auto;    // the AutoAckFlag that answers it by itself; 0: only the operator
  bool ProposesChannel;  // it proposes subsequent communication: a channel and a mode
};

inline constexpr int ReplyRowCount = 12;
extern const ReplyRow ReplyRows[ReplyRowCount];

// The row of `request`, or nullptr when nothing answers it.
const ReplyRow* FindReply(CallType request);

// Whether `answer` is an answer to our `request` (its Able or its Unable).
bool Answers(CallType request, CallType answer);

// Whether a received call of `type` that came as `answer` says we were unable: "unable to
// comply", or a position reply that declines.
bool IsUnableAnswer(const DecodedCall& answer);

// Our answer's fields.
struct ReplyChoice {
  bool Unable;
  std::int32_t Reason;  // of "unable to comply"
  // Able with a change: our channels and mode instead of the proposed ones; empty Channel:
  // as proposed.
  char Channel[5];
  char TxChannel[5];
  std::int32_t Mode;  // 0: as proposed
  // The end-of-call acknowledgement: the call's duration in seconds (at most 99:59:59).
  std::int32_t DurationS;
};

// The details of our answer to `call` from `selfId`, and the UTC time it carries, to compose
// with the row's Able or Unable type: addresses swapped, the same category, the channels as
// proposed or as changed, a duplex request answered with telephony; a position request with
// `position` at `utc` (or declined); a distress alert acknowledged with its own identity,
// nature, position and time; an automatic VHF end-of-call request with the call's duration.
// Gives the call type to compose; None when nothing answers `call`.
CallType ReplyDetails(const DecodedCall& call, const char* selfId, const DecodedPosition& position,
                      const UtcTime& utc, const ReplyChoice& choice, MessageDetails& details,
                      UtcTime& replyUtc);

// A position's fields in `details`, typed as the dialogs type them; the unknown position
// when `position` is not known.
void WritePosition(const DecodedPosition& position, MessageDetails& details);

// The station's procedures: a configuration and received calls in, the actions out. Every
// received call is composed by PrepareCall and read back by ParseCall, as the receiver gives it;
// every reply is checked against PrepareCall of the same call type and details, which is what
// `kovra-dsc-cli symbols` prints for them.
#include "station/station.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/station/station_harness.h"

namespace {

// ---- Answers to received calls ---------------------------------------------------------

// A received call, what the station sends back, and the command line's fields of that answer.
struct AnswerRow {
  const char* Name;
  StationConfig Config;
  CallType Type;             // received, from Ship (or Coast) to us
  void (*Call)(MessageDetails&);
  bool Operator;             // answered by the operator's choice below, else by itself
  // Read only when Operator is true; the automatic rows leave it value-initialised.
  Choice Pick;
  // Runs after Pick has set the kind and the procedure, and adds what that kind needs besides: a
  // reason, or a channel and a mode.
  void (*Choose)(OperatorChoice&);
  CallType Reply;
  void (*Fields)(MessageDetails&);  // of the reply, beside --self-id and --to
};

// Stands in the table where Details already gives all the fields. The pointer is called for every
// row without a test, so a row may not hold null.
void None(MessageDetails&) {}
void NoChoice(OperatorChoice&) {}

// Narrows the ship to two channels, so that a call naming 06 is one it cannot use while 72 remains
// for the operator to offer instead. ChannelCount has to agree with the entries filled in.
StationConfig Channels16And72(std::uint32_t autoAck = 0) {
  StationConfig c = ShipConfig(autoAck);
  c.Channels[0] = 16, c.Channels[1] = 72, c.ChannelCount = 2;
  return c;
}

// An automatic row needs the AutoAck bit of its call in Config; without it the call would wait for
// an operator and no answer would go out. Rows share no state, so their order is free.
const AnswerRow AnswerRows[] = {
    {"polling, automatic", ShipConfig(AutoAckPolling), CallType::Polling, None, false, {}, NoChoice,
     CallType::PollingAck, None},
    {"test call, automatic", ShipConfig(AutoAckTest), CallType::TestCall, None, false, {}, NoChoice,
     CallType::TestAck, None},
    {"position request, automatic: our position at the UTC time", ShipConfig(AutoAckPositionRequest),
     CallType::PositionRequest, None, false, {}, NoChoice, CallType::PositionReply,
     [](MessageDetails& d) { SetPositionFields(d, "54", "30", true, "010", "15", false); }},
    {"position request, automatic, no position known: the unknown position",
     [] {
       // The coordinates of OurPosition stay in the configuration and only Known is cleared. The
       // reply must then carry all nines, which shows that Known decides and not the numbers
       // beside it.
       StationConfig c = ShipConfig(AutoAckPositionRequest);
       c.Position.Known = false;
       return c;
     }(),
     CallType::PositionRequest, None, false, {}, NoChoice, CallType::PositionReply,
     [](MessageDetails& d) { SetPositionFields(d, "99", "99", true, "999", "99", false); }},
    {"a channel we cannot use, automatic: unable to comply 108",
     Channels16And72(AutoAckUnusableChannel),
     CallType::RoutineIndividual, [](MessageDetails& d) { CopyField(d.Channel, "06"); }, false, {},
     NoChoice, CallType::RoutineUnable,
     [](MessageDetails& d) {
       // The refusal repeats the channel it refuses: 06 was asked for, so 06 goes back together
       // with the reason.
       d.Reason = 108;
       CopyField(d.Channel, "06");
     }},
    {"polling, by the operator", ShipConfig(), CallType::Polling, None, true, Choice::Able, NoChoice,
     CallType::PollingAck, None},
    {"position request refused: no information", ShipConfig(), CallType::PositionRequest, None, true,
     Choice::Unable, NoChoice, CallType::PositionReply, [](MessageDetails& d) { d.Refuse = 1; }},
    {"position request answered by the operator", ShipConfig(), CallType::PositionRequest, None,
     true, Choice::Able, NoChoice, CallType::PositionReply,
     [](MessageDetails& d) { SetPositionFields(d, "54", "30", true, "010", "15", false); }},
    {"routine call: able to comply, its channels", ShipConfig(), CallType::RoutineIndividual,
     [](MessageDetails& d) {
       CopyField(d.Channel, "06");
       CopyField(d.TxChannel, "1078");
     },
     true, Choice::Able, NoChoice, CallType::RoutineAck,
     [](MessageDetails& d) {
       // The operator names no channel for a plain Able, so both channels of the reply have to
       // come from the received call.
       CopyField(d.Channel, "06");
       CopyField(d.TxChannel, "1078");
     }},
    {"duplex request acknowledged with 100", ShipConfig(), CallType::RoutineIndividual,
     [](MessageDetails& d) {
       d.Mode = ModeDuplexTelephony;
       CopyField(d.Channel, "26");
     },
     true, Choice::Able, NoChoice, CallType::RoutineAck,
     [](MessageDetails& d) {
       // The request was for duplex telephony, but the acknowledgement must say plain telephony.
       // The channel is carried over unchanged.
       d.Mode = ModeTelephony;
       CopyField(d.Channel, "26");
     }},
    {"data call acknowledged as data", ShipConfig(), CallType::RoutineIndividual,
     [](MessageDetails& d) {
       d.Mode = ModeData;
       CopyField(d.Channel, "72");
     },
     true, Choice::Able, NoChoice, CallType::RoutineAck,
     [](MessageDetails& d) {
       // Data keeps its mode in the acknowledgement, unlike the duplex request above, so the
       // station may not simply answer every call with telephony.
       d.Mode = ModeData;
       CopyField(d.Channel, "72");
     }},
    {"able to comply with a change of channel", Channels16And72(), CallType::RoutineIndividual,
     [](MessageDetails& d) { CopyField(d.Channel, "06"); }, true, Choice::AbleWithChange,
     [](OperatorChoice& c) {
       // The operator's 72 must replace the caller's 06 in the reply. 72 is one of the two
       // channels this configuration allows.
       CopyField(c.Channel, "72");
       c.Mode = ModeTelephony;
     },
     CallType::RoutineAck, [](MessageDetails& d) { CopyField(d.Channel, "72"); }},
    {"unable to comply: busy", ShipConfig(), CallType::RoutineIndividual,
     [](MessageDetails& d) { CopyField(d.Channel, "06"); }, true, Choice::Unable,
     [](OperatorChoice& c) { c.Reason = 102; }, CallType::RoutineUnable,
     [](MessageDetails& d) {
       d.Reason = 102;
       CopyField(d.Channel, "06");
     }},
    {"urgency call, duplex: the acknowledgement keeps the category", ShipConfig(),
     CallType::IndividualUrgency,
     [](MessageDetails& d) {
       d.Mode = ModeDuplexTelephony;
       CopyField(d.Channel, "16");
     },
     true, Choice::Able, NoChoice, CallType::UrgencySafetyAck,
     [](MessageDetails& d) {
       // One acknowledgement type serves both urgency and safety, so the expected details have to
       // name the category. The station must take it from the type of the received call.
       d.Category = CategoryUrgency;
       CopyField(d.Channel, "16");
     }},
    {"safety call: unable, no operator", ShipConfig(), CallType::IndividualSafety,
     [](MessageDetails& d) { CopyField(d.Channel, "16"); }, true, Choice::Unable,
     [](OperatorChoice& c) { c.Reason = 105; }, CallType::UrgencySafetyUnable,
     [](MessageDetails& d) {
       // The same rule as for the urgency row, on the refusing side: category from the received
       // call, reason from the operator, channel from the caller.
       d.Category = CategorySafety;
       d.Reason = 105;
       CopyField(d.Channel, "16");
     }},
    {"automatic VHF request to our coast station", CoastConfig(), CallType::AutoVhfRequest,
     [](MessageDetails& d) {
       CopyField(d.Channel, "26");
       CopyField(d.Number, "0012345");
     },
     true, Choice::Able, NoChoice, CallType::AutoVhfAck,
     [](MessageDetails& d) {
       // The subscriber's number comes back with the channel, both copied from the request. The
       // station's own identity here is UsCoast, since CoastConfig replaces the ship's.
       CopyField(d.Channel, "26");
       CopyField(d.Number, "0012345");
     }},
};

// Each row gets a fresh station: the call arrives at 1000 ms, an operator row chooses at 2000 ms,
// and by 5000 ms exactly one call must have gone out. Its symbols are compared with a call
// composed independently from the reply type and fields.
TEST(Station, AnswersAreTheCallsOfTheirTypeAndFields) {
  for (const AnswerRow& row : AnswerRows) {
    SCOPED_TRACE(row.Name);
    Harness h(row.Config);
    // Taken from the configuration because the coast row has another identity than the ship rows.
    // The call is addressed to it and the expected reply is sent from it.
    const char* self = row.Config.SelfId;
    MessageDetails in = Details(Ship, self);
    row.Call(in);
    h.Receive(Heard(row.Type, in), 1000);
    // Only also checks that the call started exactly one procedure. The id is kept because the
    // procedure is looked up again after the answer has gone.
    const std::int32_t id = h.Only().Id;
    if (row.Operator) {
      EXPECT_EQ(h.Calls.size(), 0u) << "nothing goes out before the operator chooses";
      EXPECT_EQ(h.Count(ActionKind::AlarmStart), 1);
      OperatorChoice c = Pick(row.Pick, id);
      row.Choose(c);
      ASSERT_EQ(h.Choose(c, 2000), nullptr);
    } else {
      EXPECT_EQ(h.Count(ActionKind::AlarmStart), 0) << "an automatic answer sounds nothing";
    }
    // The answer is not sent by Receive or Choose themselves but by a later tick, once the wait
    // for the channel is over. The longest wait for these kinds is far below the time left until
    // 5000 ms.
    h.RunUntil(5000);
    ASSERT_EQ(h.Calls.size(), 1u);
    MessageDetails out = Details(self, Ship);
    row.Fields(out);
    const std::int64_t at = h.Calls[0].AtMs;
    // The expected call takes the UTC time at which the answer was sent, not the time the request
    // was received, so a reply that carries a time is checked against the moment of sending.
    EXPECT_EQ(h.Calls[0].Symbols, Expected(row.Reply, out, StationUtc(h.S, at)));
    // An automatic answer has ended its procedure by now, yet the lookup by id must still find it
    // with its final stage.
    const Procedure* p = FindProcedure(h.S, id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Stage, ProcedureStage::Acknowledged);
    // The received call and our answer to it, one each.
    EXPECT_EQ(p->CallCount, 2);
    if (!row.Operator) {
      // Being the last entry of the log also shows that nothing was done for the procedure between
      // its end and 5000 ms.
      EXPECT_EQ(h.Log.back().Kind, ActionKind::ProcedureEnded) << "it ends by itself";
      EXPECT_EQ(h.Log.back().By, EndedBy::Itself);
    }
  }
}

// What the operator may choose for each received call.
TEST(Station, OptionsOfReceivedCalls) {
  struct Row {
    const char* Name;
    StationConfig Config;
    CallType Type;
    void (*Call)(MessageDetails&);
    // The answers that must be offered, without End, Silence and Activate, which the check masks
    // out.
    std::uint32_t Options;
  };
  const std::uint32_t answers = OptionAble | OptionAbleWithChange | OptionUnable;
  const Row rows[] = {
      {"polling", ShipConfig(), CallType::Polling, None, OptionAble},
      {"test", ShipConfig(), CallType::TestCall, None, OptionAble},
      {"position request", ShipConfig(), CallType::PositionRequest, None, OptionAble | OptionUnable},
      {"routine call on a channel we can use", Channels16And72(), CallType::RoutineIndividual,
       [](MessageDetails& d) { CopyField(d.Channel, "16"); }, answers},
      {"routine call, a second channel we cannot use", ShipConfig(), CallType::RoutineIndividual,
       [](MessageDetails& d) {
         // A second channel outside our use does not take Able away: the expected choices are the
         // same as for a call that names 16 alone.
         CopyField(d.Channel, "16");
         CopyField(d.TxChannel, "2019");
       },
       answers},
      {"routine call without a channel", ShipConfig(), CallType::RoutineIndividual,
       [](MessageDetails& d) { CopyField(d.Channel, ""); }, OptionAbleWithChange | OptionUnable},
      {"all ships safety asks for nothing", ShipConfig(), CallType::AllShipsSafety, None, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    StationConfig config = row.Config;
    // Cleared for every row, so that no call can be answered by the station itself and the stage
    // is still Received when it is checked.
    config.AutoAck = 0;
    Harness h(config);
    MessageDetails in = Details(Ship, Us);
    row.Call(in);
    h.Receive(Heard(row.Type, in), 1000);
    // The mask removes choices that do not answer the call. Comparing the rest for equality also
    // catches an answer offered by mistake, which testing single bits would not.
    EXPECT_EQ(h.Only().Options & ~(OptionEnd | OptionSilence | OptionActivate), row.Options);
    EXPECT_EQ(h.Only().Stage, ProcedureStage::Received);
  }
}

// A call with errors is shown but never acknowledged, even where it would be by itself.
TEST(Station, CallWithErrorsIsNotAcknowledged) {
  // Each pass has one cause of doubt. With false, the record is sound but is handed over with
  // clean false; with true, clean is true but the record is marked Damaged. Either one alone must
  // stop the acknowledgement.
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged record" : "clean false");
    // Automatic answers are on for the test call used here, so silence can only come from the
    // errors and not from a missing permission.
    Harness h(ShipConfig(AutoAckPolling | AutoAckTest));
    DecodedCall call = Heard(CallType::TestCall, Details(Ship, Us));
    if (damaged) call.Kind = RecordKind::Damaged;
    h.Receive(call, 1000, damaged);  // a damaged record counts as not clean
    // A minute is far more than the 250 ms a test acknowledgement may wait, so an answer that was
    // merely delayed would show up.
    h.RunUntil(60000);
    EXPECT_EQ(h.Calls.size(), 0u);
    EXPECT_TRUE(h.Warned(StationWarning::CallWithErrors));
    // Resend is checked too, since it would be another way to put a call on the air for this
    // procedure.
    EXPECT_EQ(h.Only().Options & (OptionAble | OptionUnable | OptionResend), 0u);
  }
}

// Calls for another station or group, and our own heard back, start nothing.
TEST(Station, CallsNotForUsStartNothing) {
  // Automatic test answers are on, so a test call wrongly taken as ours would be answered and the
  // row would fail on the sent call as well as on the procedure count.
  StationConfig config = ShipConfig(AutoAckTest);
  CopyField(config.Groups[0], "021100000");
  config.GroupCount = 1;
  struct Row {
    const char* Name;
    CallType Type;
    MessageDetails Details;
    int Procedures;
  };
  // Both start from the same details and differ in the group alone, so the outcome of the two
  // group rows depends on GroupId. CalledId naming us must not make a group call ours.
  MessageDetails ourGroup = Details(Ship, Us), otherGroup = Details(Ship, Us);
  CopyField(ourGroup.GroupId, "021100000");
  CopyField(otherGroup.GroupId, "023200000");
  const Row rows[] = {
      {"a test call to another ship", CallType::TestCall, Details(Ship, "232000009"), 0},
      {"our own test call heard back", CallType::TestCall, Details(Us, Ship), 0},
      {"a group call to another group", CallType::RoutineGroup, otherGroup, 0},
      {"a group call to our group", CallType::RoutineGroup, ourGroup, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(config);
    h.Receive(Heard(row.Type, row.Details), 1000);
    h.RunUntil(5000);
    // This holds for our own group as well: its call starts a procedure, but a group call gets no
    // answer.
    EXPECT_EQ(h.Calls.size(), 0u);
    EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), row.Procedures);
  }
}

// The same call again is the same event: one procedure, one indication. The indication
// repeats every 30 s until confirmed and ends by itself after 5 min; an urgency call sounds
// the urgency alarm until silenced.
TEST(Station, AlarmsAndIndications) {
  Harness h(ShipConfig());
  h.Receive(Heard(CallType::Polling, Details(Ship, Us)), 1000);
  // The second call, 19 s after the first, must be counted on the running procedure without a new
  // indication and without starting the 30 s rhythm again.
  h.Receive(Heard(CallType::Polling, Details(Ship, Us)), 20000);
  EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), 1);
  EXPECT_EQ(h.Only().CallCount, 2);
  // Times run from the first call at 1000 ms: the last start falls at 271000 ms and the stop at
  // 301000 ms. The extra minute would reveal an indication that went on after that.
  h.RunUntil(1000 + IndicationLastsMs + 60000);
  // At 0, 30, ... 270 s, and off at 300 s.
  EXPECT_EQ(h.Count(ActionKind::AlarmStart, AlarmKind::Indication), 10);
  EXPECT_EQ(h.Count(ActionKind::AlarmStop, AlarmKind::Indication), 1);

  Harness u(ShipConfig());
  MessageDetails urgency = Details(Ship, Us);
  CopyField(urgency.Channel, "16");
  u.Receive(Heard(CallType::IndividualUrgency, urgency), 1000);
  // Ten minutes is twice as long as an indication lasts, so an urgency alarm that followed the
  // same limit would have stopped by itself.
  u.RunUntil(600000);
  EXPECT_EQ(u.Count(ActionKind::AlarmStart, AlarmKind::Urgency), 1);
  EXPECT_EQ(u.Count(ActionKind::AlarmStop), 0) << "until the operator silences it";
  ASSERT_EQ(u.Choose(Pick(Choice::Silence, u.Only().Id), 600001), nullptr);
  EXPECT_EQ(u.Count(ActionKind::AlarmStop, AlarmKind::Urgency), 1);
}

// ---- Our calls and their acknowledgements ---------------------------------------------

struct AwaitRow {
  const char* Name;
  CallType Type;
  void (*Call)(MessageDetails&);
  CallType Reply;
  // Fields of the answer, which is composed from Ship to us; Call above fills the details of our
  // own call.
  void (*Fields)(MessageDetails&);
  ProcedureStage Stage;
  // Zero unless the stage is Unable. A declined position reply has the same call type as a granted
  // one, and it is Refuse in the details that turns it into Unable with NoInformation.
  DscSymbol Reason;
};

const AwaitRow AwaitRows[] = {
    {"test call, acknowledged", CallType::TestCall, None, CallType::TestAck, None,
     ProcedureStage::Acknowledged, 0},
    {"polling, acknowledged", CallType::Polling, None, CallType::PollingAck, None,
     ProcedureStage::Acknowledged, 0},
    {"position request, answered", CallType::PositionRequest, None, CallType::PositionReply, None,
     ProcedureStage::Acknowledged, 0},
    {"position request, declined", CallType::PositionRequest, None, CallType::PositionReply,
     [](MessageDetails& d) { d.Refuse = 1; }, ProcedureStage::Unable, NoInformation},
    {"routine call, unable 108", CallType::RoutineIndividual,
     [](MessageDetails& d) { CopyField(d.Channel, "06"); }, CallType::RoutineUnable,
     [](MessageDetails& d) {
       // The answer names the channel of our call again, as a real station's refusal would, and
       // its reason must reach UnableReason unchanged.
       d.Reason = 108;
       CopyField(d.Channel, "06");
     },
     ProcedureStage::Unable, 108},
    {"safety call, acknowledged", CallType::IndividualSafety,
     [](MessageDetails& d) { CopyField(d.Channel, "16"); }, CallType::UrgencySafetyAck,
     [](MessageDetails& d) {
       // The acknowledgement type covers both categories, so the answer has to say safety to match
       // the safety call it replies to.
       d.Category = CategorySafety;
       CopyField(d.Channel, "16");
     },
     ProcedureStage::Acknowledged, 0},
};

// Sends our call at 0 ms, checks it on the air by 1000 ms, then feeds in the other station's
// answer at 3000 ms and expects the same procedure to take it.
TEST(Station, OurCallAndItsAcknowledgement) {
  for (const AwaitRow& row : AwaitRows) {
    SCOPED_TRACE(row.Name);
    Harness h(ShipConfig());
    MessageDetails out = Details(Us, Ship);
    row.Call(out);
    const std::int32_t id = h.Send(row.Type, out, 0);
    // The calls in this table wait at most 250 ms on a free channel, so each has gone by now and
    // its procedure has moved on to AwaitingAck.
    h.RunUntil(1000);
    ASSERT_EQ(h.Calls.size(), 1u);
    EXPECT_EQ(h.Calls[0].Symbols, Expected(row.Type, out, Noon));
    EXPECT_EQ(FindProcedure(h.S, id)->Stage, ProcedureStage::AwaitingAck);
    // Resend is offered while the answer is outstanding and must be withdrawn once it arrives,
    // even when the answer is a refusal.
    EXPECT_NE(FindProcedure(h.S, id)->Options & OptionResend, 0u);

    MessageDetails answer = Details(Ship, Us);
    row.Fields(answer);
    h.Receive(Heard(row.Reply, answer), 3000);
    // Only fails if the answer had opened a second procedure instead of being matched to ours.
    const Procedure& p = h.Only();
    EXPECT_EQ(p.Id, id) << "the answer goes to our procedure";
    EXPECT_EQ(p.Stage, row.Stage);
    EXPECT_EQ(p.UnableReason, row.Reason);
    EXPECT_EQ(p.Options & OptionResend, 0u);
    // The answer came at 3000 ms, so at 5000 ms the clock reads 2000. Counted from our own call it
    // would read more than 4700.
    EXPECT_EQ(ProcedureElapsedMs(p, 5000), 2000) << "the time since the acknowledgement";
  }
}

// Only the station we called, answering to us with the matching call, completes our call; any
// other answer is a call of its own and leaves our procedure waiting.
TEST(Station, AnswersNotPertinentStartTheirOwnProcedure) {
  struct Row {
    const char* Name;
    CallType Type;
    const char* From;
  };
  // Each row breaks one condition and keeps the other: the first has the right type from the wrong
  // station, the second the right station with the wrong type.
  const Row rows[] = {
      {"a test acknowledgement from another station", CallType::TestAck, "232000009"},
      {"a polling acknowledgement from the station called", CallType::PollingAck, Ship},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(ShipConfig());
    const std::int32_t id = h.Send(CallType::TestCall, Details(Us, Ship), 0);
    h.RunUntil(1000);
    h.Receive(Heard(row.Type, Details(row.From, Us)), 3000);
    // Found by id because two procedures now exist and Only would fail.
    EXPECT_EQ(FindProcedure(h.S, id)->Stage, ProcedureStage::AwaitingAck);
    EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), 2);
  }
}

// An acknowledgement that comes after its procedure was ended rebuilds it, under its id.
TEST(Station, LateAcknowledgementRebuildsItsProcedure) {
  Harness h(ShipConfig());
  const std::int32_t id = h.Send(CallType::TestCall, Details(Us, Ship), 0);
  h.RunUntil(1000);
  // The first End returns a text instead of null and leaves the procedure running. The same choice
  // with Confirmed set is what ends it.
  EXPECT_NE(h.Choose(Pick(Choice::End, id), 2000), nullptr) << "before its objective: confirm";
  EXPECT_TRUE(h.Warned(StationWarning::EndBeforeObjective));
  ASSERT_EQ(h.Choose(Pick(Choice::End, id, true), 2000), nullptr);
  EXPECT_EQ(h.Log.back().Kind, ActionKind::ProcedureEnded);

  // The answer arrives 58 s after the procedure was ended, so the station must still remember the
  // ended call well enough to match the sender and the type.
  h.Receive(Heard(CallType::TestAck, Details(Ship, Us)), 60000);
  EXPECT_TRUE(h.Warned(StationWarning::Rebuilt));
  const Procedure& p = h.Only();
  EXPECT_EQ(p.Id, id);
  EXPECT_EQ(p.Stage, ProcedureStage::Acknowledged);
  // Our call and the late answer: the count from before the end is carried over rather than
  // started again at one.
  EXPECT_EQ(p.CallCount, 2);
}

// Resending an unanswered call sends it again; the time shown stays the first call's.
TEST(Station, ResendAndTheTimeShown) {
  Harness h(ShipConfig());
  const std::int32_t id = h.Send(CallType::TestCall, Details(Us, Ship), 0);
  h.RunUntil(30000);
  ASSERT_EQ(h.Choose(Pick(Choice::Resend, id), 30000), nullptr);
  h.RunUntil(31000);
  ASSERT_EQ(h.Calls.size(), 2u);
  // A resend repeats the stored call symbol for symbol.
  EXPECT_EQ(h.Calls[1].Symbols, h.Calls[0].Symbols);
  // If the first call went at 220 ms, the time shown at 40000 ms is 39780. Counting from the
  // resend would give less than 10000.
  EXPECT_EQ(ProcedureElapsedMs(h.Only(), 40000), 40000 - h.Calls[0].AtMs);

  // Resent, and answered before the call went again: it does not go again.
  ASSERT_EQ(h.Choose(Pick(Choice::Resend, id), 50000), nullptr);
  // The answer arrives in the same millisecond as the choice. A test call waits at least 200 ms
  // before it is sent, so the resend is still pending and must be dropped.
  h.Receive(Heard(CallType::TestAck, Details(Ship, Us)), 50000);
  h.RunUntil(60000);
  EXPECT_EQ(h.Calls.size(), 2u);
  EXPECT_EQ(h.Only().Stage, ProcedureStage::Acknowledged);

  // Our acknowledgement sent again, once confirmed (a call after the objective), is the same
  // call, and the time since the first stands.
  Harness r(ShipConfig());
  r.Receive(Heard(CallType::Polling, Details(Ship, Us)), 0);
  // The operator's answer completes the exchange, which is why the later Resend counts as a call
  // after the objective and asks for confirmation.
  ASSERT_EQ(r.Choose(Pick(Choice::Able, r.Only().Id), 0), nullptr);
  r.RunUntil(30000);
  EXPECT_NE(r.Choose(Pick(Choice::Resend, r.Only().Id), 30000), nullptr);
  EXPECT_TRUE(r.Warned(StationWarning::AfterObjective));
  ASSERT_EQ(r.Choose(Pick(Choice::Resend, r.Only().Id, true), 30000), nullptr);
  r.RunUntil(31000);
  ASSERT_EQ(r.Calls.size(), 2u);
  EXPECT_EQ(r.Calls[1].Symbols, r.Calls[0].Symbols);
  EXPECT_EQ(ProcedureElapsedMs(r.Only(), 40000), 40000 - r.Calls[0].AtMs);
}

// ---- The prioritised wait ---------------------------------------------------------------

// From a free channel: the units of the call's kind, 50 ms each, and 0 to 50 ms from the seed.
TEST(Station, WaitByCategory) {
  struct Row {
    const char* Name;
    StationConfig Config;
    CallType Type;
    MessageDetails Details;
    // The number of whole units waited before the random part. Four units give 200 to 250 ms, one
    // unit gives 50 to 100 ms.
    int Units;
  };
  // Sent from the coast identity about Ship's distress. DistressId names the ship in distress and
  // is not filled by Details.
  MessageDetails distressAck = Details(UsCoast, Ship);
  CopyField(distressAck.DistressId, Ship);
  const Row rows[] = {
      {"distress acknowledgement", CoastConfig(), CallType::AckDistressRt, distressAck, 1},
      {"urgency", ShipConfig(), CallType::AllShipsUrgency, Details(Us, Ship), 2},
      {"safety", ShipConfig(), CallType::IndividualSafety, Details(Us, Ship), 3},
      {"position request (safety)", ShipConfig(), CallType::PositionRequest, Details(Us, Ship), 3},
      {"routine", ShipConfig(), CallType::RoutineIndividual, Details(Us, Ship), 4},
      {"test", ShipConfig(), CallType::TestCall, Details(Us, Ship), 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::set<std::int64_t> waits;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      StationConfig config = row.Config;
      // Each seed gets its own station, because the random part is drawn from the station's state
      // and a second call from the same station would continue the sequence.
      config.Seed = seed;
      Harness h(config);
      h.Send(row.Type, row.Details, 1000);
      h.RunUntil(2000);
      ASSERT_EQ(h.Calls.size(), 1u);
      // The call is handed over at 1000 ms on a channel never reported busy, so the difference is
      // the whole wait.
      const std::int64_t wait = h.Calls[0].AtMs - 1000;
      // For a safety call the bounds are 3 x 50 = 150 ms and 4 x 50 = 200 ms, both included.
      EXPECT_GE(wait, row.Units * WaitUnitMs);
      EXPECT_LE(wait, (row.Units + 1) * WaitUnitMs);
      waits.insert(wait);
    }
    // Sixty seeds spread over 51 possible whole milliseconds. More than ten different values rules
    // out a fixed wait without demanding a particular generator.
    EXPECT_GT(waits.size(), 10u) << "the random part comes from the seed";
  }
}

// The same seed gives the same waits.
TEST(Station, SeedRepeatsTheRun) {
  std::vector<std::int64_t> runs[2];
  for (std::vector<std::int64_t>& run : runs) {
    Harness h(ShipConfig());
    // Three calls handed over together also bring the order of sending and the later draws from
    // the seed into the comparison.
    for (int i = 0; i < 3; ++i) h.Send(CallType::TestCall, Details(Us, Ship), 0);
    h.RunUntil(10000);
    for (const Sent& s : h.Calls) run.push_back(s.AtMs);
  }
  // Without this, two runs that sent nothing would compare equal and pass.
  EXPECT_EQ(runs[0].size(), 3u);
  EXPECT_EQ(runs[0], runs[1]);
}

// The wait starts again when the channel is busy before it is over; a distress alert goes when
// the channel is free, or after 1 s of a busy channel.
TEST(Station, BusyChannelRestartsTheWait) {
  Harness h(ShipConfig());
  h.Send(CallType::RoutineIndividual, Details(Us, Ship), 0);
  // A routine call waits at least 200 ms, so at 150 ms it cannot have gone yet. What was already
  // waited must not count later.
  h.Channel(true, 150);
  h.RunUntil(5000);
  EXPECT_EQ(h.Calls.size(), 0u) << "nothing while the channel is busy";
  h.Channel(false, 5000);
  h.RunUntil(6000);
  ASSERT_EQ(h.Calls.size(), 1u);
  // The full wait runs again from the release at 5000 ms: 5200 to 5250 ms. Had the first 150 ms
  // been credited, the call could go as early as 5050.
  EXPECT_GE(h.Calls[0].AtMs, 5000 + 4 * WaitUnitMs);
  EXPECT_LE(h.Calls[0].AtMs, 5000 + 5 * WaitUnitMs);

  struct Row {
    const char* Name;
    std::int64_t FreeAt;  // -1: stays busy
    // The exact time expected, since an alert has no random wait. On a channel that stays busy,
    // the alert handed over at 100 ms goes at 1100 ms.
    std::int64_t SentAt;
  };
  const Row rows[] = {
      {"alert on a free channel", 0, 100},
      {"alert on a busy channel, free after 300 ms", 400, 400},
      {"alert on a channel that stays busy", -1, 100 + AlertMostWaitMs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness a(ShipConfig());
    // Zero means free from the start; both 400 and -1 make the channel busy before the alert is
    // handed over at 100 ms.
    a.Channel(row.FreeAt != 0, 50);
    a.Send(CallType::AlertDistressRt, Details(Us, Ship), 100);
    // Runs up to the release first, so that an alert sent too early, on the busy channel, would be
    // logged with its earlier time.
    if (row.FreeAt > 0) {
      a.RunUntil(row.FreeAt);
      a.Channel(false, row.FreeAt);
    }
    a.RunUntil(3000);
    ASSERT_EQ(a.Calls.size(), 1u);
    EXPECT_EQ(a.Calls[0].AtMs, row.SentAt);
  }
}

// ---- Distress ------------------------------------------------------------------------

MessageDetails AlertFrom(const char* ship) {
  // Also the starting point for acknowledgements and self-cancels, where the argument is the
  // station sending them. A caller composing an acknowledgement adds DistressId, because Details
  // does not set it.
  MessageDetails d = Details(ship, Us);
  d.NatureIndex = 0;
  // The text is taken from the same entry as NatureIndex, so the two describe one nature.
  CopyField(d.NatureText, NatureOfDistress[0].Caption);
  SetPositionFields(d, "54", "30", true, "010", "15", false);
  return d;
}

// Our alert goes again every 3.5 to 4.5 min, with our position and time then, until a distress
// acknowledgement about us comes; then it stops and the alarm sounds.
TEST(Station, DistressAlertRepeatsUntilAcknowledged) {
  // Gathered over all seeds, since the handful of intervals from one run would say little about
  // their spread.
  std::set<std::int64_t> intervals;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    StationConfig config = ShipConfig();
    config.Seed = seed;
    Harness h(config);
    const std::int32_t id = h.Send(CallType::AlertDistressRt, AlertFrom(Us), 0);
    // Checked before any tick: on a free channel the alert goes out within the Send call itself.
    ASSERT_EQ(h.Calls.size(), 1u) << "the alert goes at once on a free channel";
    EXPECT_EQ(h.Only().Stage, ProcedureStage::AwaitingAck);
    EXPECT_EQ(h.Only().EndAtMs, -1) << "no termination timer while unacknowledged";

    // Moving on: the second attempt carries the new position and its time.
    DecodedPosition moved = OurPosition();
    moved.LatitudeMinutes = 31;
    ASSERT_EQ(StationSetPosition(h.S, moved), nullptr);
    // The refused longitude must leave the stored position as it was. The second alert, checked
    // below, still has 54 31 N and 010 15 E.
    moved.LongitudeDegrees = 181;
    EXPECT_NE(StationSetPosition(h.S, moved), nullptr);
    h.RunUntil(20 * 60 * 1000);
    // With intervals of at most 4.5 min plus 1 s, four repeats take no more than 18 min 4 s, so 20
    // min holds at least five calls including the first.
    ASSERT_GE(h.Calls.size(), 5u);
    for (std::size_t i = 1; i < h.Calls.size(); ++i) {
      const std::int64_t interval = h.Calls[i].AtMs - h.Calls[i - 1].AtMs;
      EXPECT_GE(interval, AlertRepeatMinMs);
      EXPECT_LE(interval, AlertRepeatMaxMs + 1000);  // and a busy channel's wait at most
      intervals.insert(interval);
    }
    MessageDetails second = AlertFrom(Us);
    CopyField(second.LatMin, "31");
    // The time is that of the repeat itself, a few minutes past noon, so an alert repeated with
    // the symbols of the first attempt would fail here.
    EXPECT_EQ(h.Calls[1].Symbols, Expected(CallType::AlertDistressRt, second,
                                           StationUtc(h.S, h.Calls[1].AtMs)));

    MessageDetails ack = AlertFrom(Coast);
    // The acknowledgement is sent by Coast but is about us. DistressId, not the sender or the
    // called station, ties it to our alert.
    CopyField(ack.DistressId, Us);
    SetPositionFields(ack, "54", "31", true, "010", "15", false);
    const std::size_t sent = h.Calls.size();
    h.Receive(Heard(CallType::AckDistressRt, ack), 20 * 60 * 1000 + 1);
    EXPECT_EQ(h.Only().Id, id);
    EXPECT_EQ(h.Only().Stage, ProcedureStage::Acknowledged);
    EXPECT_EQ(h.Count(ActionKind::AlarmStart, AlarmKind::Distress), 1);
    // Another 20 min is over four times the longest repeat interval, so a countdown left running
    // would have sent something.
    h.RunUntil(40 * 60 * 1000);
    EXPECT_EQ(h.Calls.size(), sent) << "no attempt after the acknowledgement";
  }
  // Each of the five seeds gives at least four intervals, so at least 20 are collected and more
  // than ten must differ.
  EXPECT_GT(intervals.size(), 10u) << "the waits come from the seed";
}

// Pause stops the countdown; resend sends at once and starts it again; cancel, confirmed,
// sends the self-cancel call.
TEST(Station, DistressAlertPauseResendCancel) {
  Harness h(ShipConfig());
  const std::int32_t id = h.Send(CallType::AlertDistressRt, AlertFrom(Us), 0);
  ASSERT_EQ(h.Choose(Pick(Choice::Pause, id), 1000), nullptr);
  EXPECT_EQ(h.Only().Stage, ProcedureStage::Paused);
  // Half an hour would hold at least six repeats if the countdown were still running.
  h.RunUntil(30 * 60 * 1000);
  EXPECT_EQ(h.Calls.size(), 1u);
  // The alert goes within Choose, without a tick, and no confirmation is asked because it is still
  // unacknowledged.
  ASSERT_EQ(h.Choose(Pick(Choice::Resend, id), 30 * 60 * 1000), nullptr);
  EXPECT_EQ(h.Calls.size(), 2u);
  EXPECT_EQ(h.Only().Stage, ProcedureStage::AwaitingAck);

  EXPECT_NE(h.Choose(Pick(Choice::Cancel, id), 30 * 60 * 1000 + 5000), nullptr);
  EXPECT_TRUE(h.Warned(StationWarning::Cancel));
  // The unconfirmed cancel may send nothing; it returns a text and leaves the alert as it was.
  EXPECT_EQ(h.Calls.size(), 2u);
  ASSERT_EQ(h.Choose(Pick(Choice::Cancel, id, true), 30 * 60 * 1000 + 5000), nullptr);
  h.RunUntil(31 * 60 * 1000);
  ASSERT_EQ(h.Calls.size(), 3u);
  EXPECT_EQ(h.Calls[2].Type, CallType::AckSelfCancel);
  // The self-cancel carries the alert's nature and position. It is composed with the time of its
  // own sending, just over half an hour after noon.
  EXPECT_EQ(h.Calls[2].Symbols,
            Expected(CallType::AckSelfCancel, AlertFrom(Us), StationUtc(h.S, h.Calls[2].AtMs)));
  EXPECT_EQ(h.Only().Stage, ProcedureStage::Cancelled);
  h.RunUntil(60 * 60 * 1000);
  EXPECT_EQ(h.Calls.size(), 3u) << "no attempt after the cancel";
}

// A coast station acknowledges a distress alert with the alert's identity, nature, position and
// time; again when the ship repeats it. A ship is warned before it acknowledges one.
TEST(Station, DistressAlertAcknowledgedByCoastStation) {
  Harness h(CoastConfig(AutoAckDistress));
  // The alert says 11:58 while the station's clock starts at noon. The two minutes' difference
  // shows whose time the acknowledgement carries.
  const DecodedCall alert = Heard(CallType::AlertDistressRt, AlertFrom(Ship), UtcTime{11, 58, 0});
  h.Receive(alert, 1000);
  h.RunUntil(2000);
  EXPECT_EQ(h.Count(ActionKind::AlarmStart, AlarmKind::Distress), 1);
  ASSERT_EQ(h.Calls.size(), 1u);
  MessageDetails ack = AlertFrom(UsCoast);
  CopyField(ack.DistressId, Ship);
  // The time is the alert's 11:58. A position reply, in contrast, takes the time at which it is
  // sent.
  EXPECT_EQ(h.Calls[0].Symbols, Expected(CallType::AckDistressRt, ack, UtcTime{11, 58, 0}));
  EXPECT_GE(h.Calls[0].AtMs, 1000 + WaitUnitMs);
  EXPECT_EQ(h.Only().Stage, ProcedureStage::Acknowledged);
  // The same alert about four minutes later, when the procedure is already Acknowledged. The
  // station must answer again inside that procedure, with the same symbols and without a second
  // alarm.
  h.Receive(alert, 240000);
  h.RunUntil(241000);
  EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), 1) << "the same distress event";
  EXPECT_EQ(h.Count(ActionKind::AlarmStart, AlarmKind::Distress), 1) << "sounds once";
  ASSERT_EQ(h.Calls.size(), 2u);
  EXPECT_EQ(h.Calls[1].Symbols, h.Calls[0].Symbols);

  Harness ship(ShipConfig());
  ship.Receive(alert, 1000);
  const std::int32_t id = ship.Only().Id;
  // Able is offered to a ship, but choosing it unconfirmed returns a text, raises the warning and
  // sends nothing.
  EXPECT_NE(ship.Only().Options & OptionAble, 0u);
  EXPECT_NE(ship.Choose(Pick(Choice::Able, id), 2000), nullptr);
  EXPECT_TRUE(ship.Warned(StationWarning::DistressAckByShip));
  EXPECT_EQ(ship.Calls.size(), 0u);
  // The coast station's acknowledgement, heard by the ship: the event is acknowledged, and
  // the ship has nothing of its own to send again.
  ship.Receive(Heard(CallType::AckDistressRt, ack, UtcTime{11, 58, 0}), 3000);
  EXPECT_EQ(ship.Only().Stage, ProcedureStage::Acknowledged);
  EXPECT_EQ(ship.Only().Options & (OptionAble | OptionResend), 0u);
}

// An acknowledgement sent by the ship in distress itself cancels its alert: the same
// procedure, its alarm stopped.
TEST(Station, SelfCancelRecognised) {
  Harness h(ShipConfig());
  h.Receive(Heard(CallType::AlertDistressRt, AlertFrom(Ship)), 1000);
  MessageDetails cancel = AlertFrom(Ship);
  // The sender of the acknowledgement is the ship that sent the alert, which makes it a cancel
  // rather than another station's acknowledgement.
  h.Receive(Heard(CallType::AckSelfCancel, cancel), 60000);
  EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), 1);
  EXPECT_EQ(h.Only().Stage, ProcedureStage::Cancelled);
  EXPECT_TRUE(h.Warned(StationWarning::SelfCancelled));
  EXPECT_EQ(h.Count(ActionKind::AlarmStop, AlarmKind::Distress), 1);

  // Another alert, another ship: its own procedure, undisturbed by the first.
  h.Receive(Heard(CallType::AlertDistressRt, AlertFrom("232000009")), 61000);
  EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), 2);
  // The alarm stopped for the first ship must start afresh for the second, so two starts are
  // counted in all.
  EXPECT_EQ(h.Count(ActionKind::AlarmStart, AlarmKind::Distress), 2);
}

// ---- Two stations -------------------------------------------------------------------------

// What one station sends, the other hears: a call as the radio under test makes it, and its
// answer as the station composes it, each understood by the other side.
TEST(Station, TwoStationsCarryOutEachExchange) {
  struct Row {
    const char* Name;
    StationConfig Caller, Called;
    CallType Type;
    void (*Call)(MessageDetails&);
    ProcedureStage Stage;  // of the caller's procedure at the end
    DscSymbol Reason;
    // One for every row. A larger number would mean that the call was repeated although an answer
    // had come.
    std::size_t CallerSent;
  };
  // ship2 takes the identity Ship, which the calls below are addressed to, and channel 16 alone,
  // so that the request for 06 draws the automatic refusal.
  StationConfig ship2 = ShipConfig(AutoAckTest | AutoAckPolling | AutoAckPositionRequest |
                                   AutoAckUnusableChannel);
  CopyField(ship2.SelfId, Ship);
  ship2.Channels[0] = 16, ship2.ChannelCount = 1;
  StationConfig coast = CoastConfig(AutoAckDistress);
  // CoastConfig gives UsCoast, our own identity in that role; the other side needs an identity of
  // its own.
  CopyField(coast.SelfId, Coast);
  const Row rows[] = {
      {"test call", ShipConfig(), ship2, CallType::TestCall, None, ProcedureStage::Acknowledged,
       0, 1},
      {"polling", ShipConfig(), ship2, CallType::Polling, None, ProcedureStage::Acknowledged, 0, 1},
      {"position request", ShipConfig(), ship2, CallType::PositionRequest, None,
       ProcedureStage::Acknowledged, 0, 1},
      {"a channel the called station cannot use", ShipConfig(), ship2, CallType::RoutineIndividual,
       [](MessageDetails& d) { CopyField(d.Channel, "06"); }, ProcedureStage::Unable, 108, 1},
      {"distress alert acknowledged by a coast station", ShipConfig(), coast,
       CallType::AlertDistressRt, [](MessageDetails& d) { d.NatureIndex = 3; },
       ProcedureStage::Acknowledged, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness caller(row.Caller), called(row.Called);
    // The distress row keeps these details too, although the coast station has another identity:
    // an alert is heard by every station, whoever CalledId names.
    MessageDetails d = Details(Us, Ship);
    row.Call(d);
    const std::int32_t id = caller.Send(row.Type, d, 0);
    std::size_t heardByCalled = 0, heardByCaller = 0;
    // Both stations advance in 10 ms steps on one clock. Twenty minutes leaves room for four alert
    // repeats, so an acknowledgement the caller failed to match would show in CallerSent.
    for (std::int64_t t = 0; t <= 20 * 60 * 1000; t += 10) {
      caller.RunUntil(t);
      called.RunUntil(t);
      // The index lives outside the time loop, so each transmission is delivered once, in the step
      // in which it was logged, at most 10 ms after it was sent.
      for (; heardByCalled < caller.Calls.size(); ++heardByCalled) {
        const std::vector<int>& c = caller.Calls[heardByCalled].Symbols;
        // Sent keeps plain ints for printing and comparing, while ParseCall reads an array of
        // DscSymbol, hence the copy.
        const std::vector<DscSymbol> symbols(c.begin(), c.end());
        called.Receive(ParseCall(symbols.data(), static_cast<std::int32_t>(symbols.size())), t);
      }
      for (; heardByCaller < called.Calls.size(); ++heardByCaller) {
        const std::vector<int>& c = called.Calls[heardByCaller].Symbols;
        const std::vector<DscSymbol> symbols(c.begin(), c.end());
        caller.Receive(ParseCall(symbols.data(), static_cast<std::int32_t>(symbols.size())), t);
      }
    }
    // Looked up by id rather than with Only, as the caller's own procedure is the one whose
    // outcome counts.
    const Procedure* p = FindProcedure(caller.S, id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Stage, row.Stage);
    EXPECT_EQ(p->UnableReason, row.Reason);
    EXPECT_EQ(caller.Calls.size(), row.CallerSent) << "nothing sent again once answered";
    EXPECT_EQ(called.Calls.size(), 1u);
  }
}

// ---- Timers and limits -------------------------------------------------------------------

TEST(Station, TerminationTimerAndItsWarning) {
  StationConfig config = ShipConfig();
  config.TerminationMs = 60000;
  Harness h(config);
  // This call asks for no acknowledgement, so the termination timer is what ends the procedure. It
  // runs from the receipt at 1000 ms and is due at 61000 ms.
  h.Receive(Heard(CallType::AllShipsSafety, Details(Ship, Us)), 1000);
  // One millisecond before the warning is due, then exactly at it: the two runs pin the moment
  // from both sides.
  h.RunUntil(1000 + 60000 - TerminationWarningMs - 1);
  EXPECT_FALSE(h.Warned(StationWarning::TerminationSoon));
  h.RunUntil(1000 + 60000 - TerminationWarningMs);
  EXPECT_TRUE(h.Warned(StationWarning::TerminationSoon));
  EXPECT_EQ(h.Count(ActionKind::ProcedureEnded), 0);
  h.RunUntil(1000 + 60000);
  EXPECT_EQ(h.Count(ActionKind::ProcedureEnded), 1);
  EXPECT_EQ(h.Log.back().By, EndedBy::Timer);
}

// Six procedures for any event; the seventh is kept for distress, with a warning when only it
// is left.
TEST(Station, ReserveProcedure) {
  Harness h(ShipConfig());
  char from[] = "232000010";
  for (int i = 0; i < MaxProcedures - ReserveProcedures; ++i) {
    // Rewrites the last of the nine digits, giving 232000010, 232000011 and so on. The callers
    // must differ, since a repeated call from one station would join its procedure instead of
    // using another.
    from[8] = static_cast<char>('0' + i);
    // Checked before each call, so the warning may come with the last ordinary procedure and no
    // sooner.
    EXPECT_FALSE(h.Warned(StationWarning::ReserveOnly));
    h.Receive(Heard(CallType::Polling, Details(from, Us)), 1000 + i);
  }
  EXPECT_TRUE(h.Warned(StationWarning::ReserveOnly));
  // One more ordinary caller gets the warning and no procedure, although the reserve is still
  // free.
  h.Receive(Heard(CallType::Polling, Details("232000099", Us)), 2000);
  EXPECT_TRUE(h.Warned(StationWarning::NoProcedureFree));
  EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), MaxProcedures - ReserveProcedures);
  // The distress alert takes the reserve and brings the count to MaxProcedures, with its alarm
  // sounding as usual.
  h.Receive(Heard(CallType::AlertDistressRt, AlertFrom(Ship)), 3000);
  EXPECT_EQ(h.Count(ActionKind::ProcedureStarted), MaxProcedures);
  EXPECT_EQ(h.Count(ActionKind::AlarmStart, AlarmKind::Distress), 1);
}

// A caller that ticks late gets every action all the same, over as many ticks as it takes.
TEST(Station, LateTicksLoseNothing) {
  std::vector<StationAction> logs[2];
  for (const bool late : {false, true}) {
    Harness h(ShipConfig());
    char from[] = "232000010";
    for (int i = 0; i < MaxProcedures - ReserveProcedures; ++i) {
      from[8] = static_cast<char>('0' + i);
      h.Receive(Heard(CallType::Polling, Details(from, Us)), 1000);
    }
    // All procedures start at 1000 ms, so their timers run out together here, on top of every
    // indication repeat that a late caller has not yet collected.
    const std::int64_t at = 1000 + DefaultTerminationMs;
    if (late) {
      int ticks = 0;
      // Ticks again at the same time until nothing is due at or before it. One tick returns at
      // most MaxStationActions and the rest waits for the next, so a late caller that ticks once
      // would miss actions.
      do {
        StationTick(h.S, at, h.A);
        h.Take();
        EXPECT_LE(h.A.Count, MaxStationActions);
        ++ticks;
      } while (StationNextTickMs(h.S) >= 0 && StationNextTickMs(h.S) <= at);
      EXPECT_GT(ticks, 1) << "more than one tick's room";
    } else {
      h.RunUntil(at);
    }
    logs[late] = h.Log;
  }
  // Equal sizes must be certain before the loop indexes both logs. Kind and procedure are compared
  // in order; times are left out of the comparison.
  ASSERT_EQ(logs[0].size(), logs[1].size());
  for (std::size_t i = 0; i < logs[0].size(); ++i) {
    EXPECT_EQ(logs[0][i].Kind, logs[1][i].Kind);
    EXPECT_EQ(logs[0][i].Procedure, logs[1][i].Procedure);
  }
}

// Every kind, stage and warning has its own words for a front end to show.
TEST(Station, EveryStageAndWarningHasItsWords) {
  // These three name the last enumerator of each list and bound the loops below. An enumerator
  // added after one of them goes unchecked until the constant is moved.
  constexpr ProcedureKind lastKind = ProcedureKind::Communications;
  constexpr ProcedureStage lastStage = ProcedureStage::Communicating;
  constexpr StationWarning lastWarning = StationWarning::EndDuringCommunication;
  std::set<std::string> kinds, stages, warnings;
  for (int v = 0; v <= static_cast<int>(lastKind); ++v) {
    kinds.insert(ProcedureKindName(static_cast<ProcedureKind>(v)));
  }
  for (int v = 0; v <= static_cast<int>(lastStage); ++v) {
    stages.insert(ProcedureStageName(static_cast<ProcedureStage>(v)));
  }
  // Starts at 1, so value 0 is left out and the expected size is lastWarning itself, without the +
  // 1 of the other two.
  for (int v = 1; v <= static_cast<int>(lastWarning); ++v) {
    warnings.insert(WarningText(static_cast<StationWarning>(v)));
  }
  // A set keeps equal texts once, so two values sharing their words would make it smaller than the
  // number of values.
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(lastKind) + 1);
  EXPECT_EQ(stages.size(), static_cast<std::size_t>(lastStage) + 1);
  EXPECT_EQ(warnings.size(), static_cast<std::size_t>(lastWarning));
  // An empty text would count as one distinct entry and pass the size check, so it is ruled out
  // separately.
  EXPECT_EQ(kinds.count(""), 0u);
  EXPECT_EQ(stages.count(""), 0u);
  EXPECT_EQ(warnings.count(""), 0u);
}

// A configuration the station refuses, a row per reason.
TEST(Station, ConfigurationRefused) {
  struct Row {
    const char* Name;
    // Changes one thing in a configuration that is otherwise accepted, so the refusal can be put
    // down to that change.
    void (*Apply)(StationConfig&);
  };
  const Row rows[] = {
      {"self ID of eight digits", [](StationConfig& c) { CopyField(c.SelfId, IdentityTextSize, "21100000"); }},
      {"a ship with a coast station's ID", [](StationConfig& c) { CopyField(c.SelfId, IdentityTextSize, UsCoast); }},
      {"a coast station with a ship's ID", [](StationConfig& c) { c.Role = StationRole::Coast; }},
      {"a ship acknowledging distress by itself", [](StationConfig& c) { c.AutoAck = AutoAckDistress; }},
      {"channel 29 is no VHF channel", [](StationConfig& c) { c.Channels[0] = 29, c.ChannelCount = 1; }},
      {"channel 70 carries DSC only",
       [](StationConfig& c) { c.Channels[0] = DscChannel, c.ChannelCount = 1; }},
      {"latitude 91", [](StationConfig& c) { c.Position.LatitudeDegrees = 91; }},
      {"a termination timer of 10 s", [](StationConfig& c) { c.TerminationMs = 10000; }},
      {"a group ID beginning 00",
       [](StationConfig& c) { CopyField(c.Groups[0], IdentityTextSize, "002110000"), c.GroupCount = 1; }},
  };
  // The starting point must pass, or every row would be refused for some other reason. The coast
  // station is accepted with the automatic distress answer that is refused to a ship below.
  EXPECT_EQ(CheckStationConfig(ShipConfig()), nullptr);
  EXPECT_EQ(CheckStationConfig(CoastConfig(AutoAckDistress)), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    StationConfig c = ShipConfig();
    row.Apply(c);
    EXPECT_NE(CheckStationConfig(c), nullptr);
    Station s{};
    // InitStation must refuse on its own as well, since a caller may start a station without
    // checking the configuration first.
    EXPECT_NE(InitStation(s, c, 0), nullptr);
  }
}

}  // namespace

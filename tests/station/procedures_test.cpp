// The procedures beside one another: the active one and those on hold, the communications
// procedure, the end of an automatic VHF call, the warnings before a call or a choice, and
// "unable to comply" for a mode we cannot use. Every call sent is checked against PrepareCall
// of its type and details, as in station_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/station/station_harness.h"

namespace {

// The procedure `id`, running.
const Procedure& Get(const Harness& h, std::int32_t id) {
  const Procedure* p = FindProcedure(h.S, id);
  EXPECT_NE(p, nullptr) << id;
  static const Procedure none{};
  return p != nullptr ? *p : none;
}

// ---- Active and on hold -------------------------------------------------------------------

// An automatic acknowledgement goes only while every procedure is on hold: with our call
// active it waits, and goes (after its own prioritised wait) once the call is done with the
// transmitter, each row another way.
TEST(Procedures, AutomaticAcknowledgementWaitsWhileAnotherIsActive) {
  struct Row {
    const char* Name;
    void (*Release)(Harness&, std::int32_t ours, std::int64_t at);
  };
  const Row rows[] = {
      {"our test call's acknowledgement came: its objective reached, it goes on hold",
       [](Harness& h, std::int32_t, std::int64_t at) {
         h.Receive(Heard(CallType::TestAck, Details(Ship, Us)), at);
       }},
      {"the operator puts it on hold",
       [](Harness& h, std::int32_t ours, std::int64_t at) {
         ASSERT_EQ(h.Choose(Pick(Choice::Hold, ours), at), nullptr);
       }},
      {"the operator ends it",
       [](Harness& h, std::int32_t ours, std::int64_t at) {
         ASSERT_EQ(h.Choose(Pick(Choice::End, ours, true), at), nullptr);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(ShipConfig(AutoAckPolling));
    const std::int32_t ours = h.Send(CallType::TestCall, Details(Us, Ship), 0);
    EXPECT_EQ(h.S.ActiveId, ours);
    EXPECT_TRUE(Get(h, ours).Active);
    EXPECT_NE(Get(h, ours).Options & OptionHold, 0u);
    h.RunUntil(1000);
    ASSERT_EQ(h.Calls.size(), 1u);

    h.Receive(Heard(CallType::Polling, Details(Coast, Us)), 2000);
    const std::int32_t polled = ours + 1;
    EXPECT_FALSE(Get(h, polled).Active) << "a received call starts on hold";
    h.RunUntil(60000);
    EXPECT_EQ(h.Calls.size(), 1u) << "the polling acknowledgement waits";
    EXPECT_EQ(Get(h, polled).Stage, ProcedureStage::Waiting);
    EXPECT_TRUE(WaitsForActiveProcedure(h.S, Get(h, polled)));

    row.Release(h, ours, 60000);
    EXPECT_EQ(h.S.ActiveId, 0);
    EXPECT_FALSE(WaitsForActiveProcedure(h.S, Get(h, polled)));
    h.RunUntil(61000);
    ASSERT_EQ(h.Calls.size(), 2u);
    EXPECT_EQ(h.Calls[1].Symbols, Expected(CallType::PollingAck, Details(Us, Coast),
                                           StationUtc(h.S, h.Calls[1].AtMs)));
    EXPECT_GE(h.Calls[1].AtMs, 60000 + 4 * WaitUnitMs) << "its wait counts from then";
    EXPECT_LE(h.Calls[1].AtMs, 60000 + 5 * WaitUnitMs);
  }
}

// Nothing active: the automatic acknowledgement goes at once. The operator may make the
// waiting one active himself, and then it goes too. A coast station's acknowledgement of a
// distress alert never waits.
TEST(Procedures, WhatGoesWithAnotherActive) {
  Harness idle(ShipConfig(AutoAckTest));
  idle.Receive(Heard(CallType::TestCall, Details(Ship, Us)), 0);
  idle.RunUntil(1000);
  EXPECT_EQ(idle.Calls.size(), 1u);

  Harness h(ShipConfig(AutoAckTest));
  h.Send(CallType::RoutineIndividual, Details(Us, Coast), 0);
  h.Receive(Heard(CallType::TestCall, Details(Ship, Us)), 1000);
  const std::int32_t test = 2;
  h.RunUntil(5000);
  ASSERT_EQ(h.Calls.size(), 1u);
  EXPECT_NE(Get(h, test).Options & OptionActivate, 0u);
  ASSERT_EQ(h.Choose(Pick(Choice::Activate, test), 5000), nullptr);
  EXPECT_EQ(h.S.ActiveId, test);
  EXPECT_FALSE(Get(h, 1).Active);
  EXPECT_NE(Get(h, 1).Options & OptionActivate, 0u) << "our call is still awaiting its answer";
  h.RunUntil(6000);
  ASSERT_EQ(h.Calls.size(), 2u);
  EXPECT_EQ(h.Calls[1].Type, CallType::TestAck);
  EXPECT_GE(h.Calls[1].AtMs, 5000 + 4 * WaitUnitMs) << "its wait counts from then";

  StationConfig coast = CoastConfig(AutoAckDistress);
  Harness c(coast);
  c.Send(CallType::TestCall, Details(UsCoast, Ship), 0);
  c.RunUntil(1000);
  MessageDetails alert = Details("232000009", UsCoast);
  SetPositionFields(alert, "54", "30", true, "010", "15", false);
  c.Receive(Heard(CallType::AlertDistressRt, alert), 2000);
  c.RunUntil(3000);
  ASSERT_EQ(c.Calls.size(), 2u);
  EXPECT_EQ(c.Calls[1].Type, CallType::AckDistressRt);
  EXPECT_EQ(c.S.ActiveId, 1) << "distress does not take the foreground by itself";
}

// Acting on a procedure makes it active and puts the active one on hold; a call answered as
// able to comply stays active through its communication, and one that asks for nothing more
// goes on hold by itself.
TEST(Procedures, TheOperatorChoosesTheActiveProcedure) {
  Harness h(ShipConfig());
  MessageDetails routine = Details(Ship, Us);
  CopyField(routine.Channel, "06");
  h.Receive(Heard(CallType::RoutineIndividual, routine), 0);
  h.Receive(Heard(CallType::Polling, Details(Coast, Us)), 0);
  EXPECT_EQ(h.S.ActiveId, 0);
  ASSERT_EQ(h.Choose(Pick(Choice::Activate, 2), 1000), nullptr);
  EXPECT_TRUE(Get(h, 2).Active);
  ASSERT_EQ(h.Choose(Pick(Choice::Able, 1), 2000), nullptr);
  EXPECT_TRUE(Get(h, 1).Active) << "answering a held procedure makes it active";
  EXPECT_FALSE(Get(h, 2).Active);
  EXPECT_EQ(Get(h, 2).Options & OptionHold, 0u);
  h.RunUntil(3000);
  ASSERT_EQ(h.Calls.size(), 1u);
  EXPECT_TRUE(Get(h, 1).Active) << "its communication is under way on channel 06";

  ASSERT_EQ(h.Choose(Pick(Choice::Able, 2), 4000), nullptr);
  h.RunUntil(5000);
  ASSERT_EQ(h.Calls.size(), 2u);
  EXPECT_EQ(h.Calls[1].Type, CallType::PollingAck);
  EXPECT_EQ(h.S.ActiveId, 0) << "the polling call answered has no more for the transmitter";
  EXPECT_EQ(Get(h, 2).Options & (OptionActivate | OptionHold), 0u);

  EXPECT_NE(h.Choose(Pick(Choice::Hold, 1), 6000), nullptr) << "only the active one is held";
  EXPECT_EQ(h.Choose(Pick(Choice::Activate, 3), 6000), std::string("no such procedure"));
}

// ---- The communications procedure -------------------------------------------------------

// Traffic set up without DSC: the operator starts it, it takes a procedure (never the
// reserve), is active, runs the termination timer, and ends with a warning while under way.
TEST(Procedures, CommunicationsProcedure) {
  StationConfig config = ShipConfig();
  config.TerminationMs = 60000;
  Harness h(config);
  OperatorChoice start = Pick(Choice::Communications, 0);
  CopyField(start.Peer, Coast);
  ASSERT_EQ(h.Choose(start, 1000), nullptr);
  const Procedure& p = h.Only();
  EXPECT_EQ(p.Kind, ProcedureKind::Communications);
  EXPECT_EQ(p.Stage, ProcedureStage::Communicating);
  EXPECT_STREQ(p.Peer, Coast);
  EXPECT_TRUE(p.Active);
  EXPECT_EQ(p.Options & ~OptionHold, static_cast<std::uint32_t>(OptionEnd));
  EXPECT_STREQ(ProcedureKindName(p.Kind), "communications");
  EXPECT_EQ(ProcedureElapsedMs(p, 11000), 10000);

  EXPECT_NE(h.Choose(Pick(Choice::End, p.Id), 2000), nullptr);
  EXPECT_TRUE(h.Warned(StationWarning::EndDuringCommunication));
  ASSERT_EQ(h.Choose(Pick(Choice::End, p.Id, true), 2000), nullptr);
  EXPECT_EQ(h.Log.back().By, EndedBy::Operator);

  // Its timer, from the last choice; no peer known.
  const StartedCall started = StationStartCommunications(h.S, "", 10000, h.A);
  h.Take();
  ASSERT_EQ(started.Refusal, nullptr);
  h.RunUntil(10000 + 60000 - TerminationWarningMs);
  EXPECT_TRUE(h.Warned(StationWarning::TerminationSoon));
  h.RunUntil(10000 + 60000);
  EXPECT_EQ(h.Log.back().Procedure, started.Procedure);
  EXPECT_EQ(h.Log.back().Kind, ActionKind::ProcedureEnded);
  EXPECT_EQ(h.Log.back().By, EndedBy::Timer);

  EXPECT_NE(StationStartCommunications(h.S, "23200000", 80000, h.A).Refusal, nullptr);
  EXPECT_NE(StationStartCommunications(h.S, "23200000x", 80000, h.A).Refusal, nullptr);

  // Six of them fill every procedure but the reserve.
  Harness full(ShipConfig());
  for (int i = 0; i < MaxProcedures - ReserveProcedures; ++i) {
    EXPECT_EQ(StationStartCommunications(full.S, "", 0, full.A).Refusal, nullptr);
    full.Take();
  }
  EXPECT_TRUE(full.Warned(StationWarning::ReserveOnly));
  EXPECT_NE(StationStartCommunications(full.S, "", 0, full.A).Refusal, nullptr);
  full.Take();
  EXPECT_TRUE(full.Warned(StationWarning::NoProcedureFree));
}

// ---- The end of an automatic VHF call ------------------------------------------------------

// Two stations: a ship asks our coast station for an automatic VHF call, the operator
// complies, the ship starts the call and at its end asks for the end-of-call acknowledgement,
// which the coast station sends by itself with the call's duration; the ship's request is
// answered by it.
TEST(Procedures, AutoVhfEndOfCallAcknowledged) {
  StationConfig shipConfig = ShipConfig();
  CopyField(shipConfig.SelfId, Ship);
  Harness ship(shipConfig), coast(CoastConfig());
  MessageDetails request = Details(Ship, UsCoast);
  CopyField(request.Channel, "26");
  CopyField(request.Number, "0012345");
  std::size_t toCoast = 0, toShip = 0;
  const auto exchange = [&](std::int64_t until) {
    for (std::int64_t t = ship.S.NowMs; t <= until; t += 10) {
      ship.RunUntil(t);
      coast.RunUntil(t);
      for (; toCoast < ship.Calls.size(); ++toCoast) {
        const std::vector<DscSymbol> c(ship.Calls[toCoast].Symbols.begin(), ship.Calls[toCoast].Symbols.end());
        coast.Receive(ParseCall(c.data(), static_cast<std::int32_t>(c.size())), t);
      }
      for (; toShip < coast.Calls.size(); ++toShip) {
        const std::vector<DscSymbol> c(coast.Calls[toShip].Symbols.begin(), coast.Calls[toShip].Symbols.end());
        ship.Receive(ParseCall(c.data(), static_cast<std::int32_t>(c.size())), t);
      }
    }
  };
  const std::int32_t asked = ship.Send(CallType::AutoVhfRequest, request, 0);
  exchange(1000);
  const std::int32_t call = coast.Only().Id;
  ASSERT_EQ(coast.Choose(Pick(Choice::Able, call), 1000), nullptr);
  exchange(2000);
  ASSERT_EQ(coast.Calls.size(), 1u);
  EXPECT_EQ(Get(ship, asked).Stage, ProcedureStage::Acknowledged);
  const std::int64_t ackAt = coast.Calls[0].AtMs;

  ship.Send(CallType::AutoVhfStartOfCall, request, 3000);
  exchange(4000);
  EXPECT_EQ(coast.Count(ActionKind::ProcedureStarted), 1) << "the start of call is the same event";
  EXPECT_TRUE(coast.Only().Active) << "the call is under way";

  MessageDetails end = request;
  const std::int32_t ending = ship.Send(CallType::AutoVhfEndOfCallRequest, end, ackAt + 125000);
  exchange(ackAt + 130000);
  ASSERT_EQ(coast.Calls.size(), 2u);
  MessageDetails ack = Details(UsCoast, Ship);
  CopyField(ack.Number, "0012345");
  CopyField(ack.DurationHours, "00");
  CopyField(ack.DurationMinutes, "02");
  CopyField(ack.DurationSeconds, "05");
  // Heard at the step after it went out: 125 s and a part after our acknowledgement.
  ASSERT_LT(ship.Calls.back().AtMs + 10 - ackAt, 126000);
  EXPECT_EQ(coast.Calls[1].Symbols,
            Expected(CallType::AutoVhfEndOfCallAck, ack, StationUtc(coast.S, coast.Calls[1].AtMs)));
  EXPECT_EQ(FindProcedure(coast.S, call)->Stage, ProcedureStage::Acknowledged);
  EXPECT_EQ(coast.Log.back().Kind, ActionKind::ProcedureEnded) << "the call is over";
  EXPECT_EQ(coast.Log.back().By, EndedBy::Itself);
  EXPECT_EQ(Get(ship, ending).Stage, ProcedureStage::Acknowledged);
}

// An end-of-call request for a call we did not set up is the operator's to answer, with no
// duration measured.
TEST(Procedures, AutoVhfEndOfCallOfAnotherCall) {
  Harness coast(CoastConfig());
  MessageDetails end = Details(Ship, UsCoast);
  CopyField(end.Number, "0012345");
  coast.Receive(Heard(CallType::AutoVhfEndOfCallRequest, end), 1000);
  coast.RunUntil(5000);
  EXPECT_EQ(coast.Calls.size(), 0u);
  EXPECT_EQ(coast.Count(ActionKind::AlarmStart, AlarmKind::Indication), 1);
  ASSERT_EQ(coast.Choose(Pick(Choice::Able, coast.Only().Id), 5000), nullptr);
  coast.RunUntil(6000);
  ASSERT_EQ(coast.Calls.size(), 1u);
  MessageDetails ack = Details(UsCoast, Ship);
  CopyField(ack.Number, "0012345");
  CopyField(ack.DurationHours, "00");
  CopyField(ack.DurationMinutes, "00");
  CopyField(ack.DurationSeconds, "00");
  EXPECT_EQ(coast.Calls[0].Symbols,
            Expected(CallType::AutoVhfEndOfCallAck, ack, StationUtc(coast.S, coast.Calls[0].AtMs)));
}

// ---- Warnings ---------------------------------------------------------------------------

MessageDetails Relay(const char* self, const char* to, const char* inDistress) {
  MessageDetails d = Details(self, to);
  CopyField(d.Mmsi, to);
  CopyField(d.DistressId, inDistress);
  d.NatureIndex = 0;
  CopyField(d.NatureText, NatureOfDistress[0].Caption);
  SetPositionFields(d, "54", "30", true, "010", "15", false);
  return d;
}

// Our own calls that ask for confirming first: the warnings, nothing started; then,
// confirmed, the call as PrepareCall gives it.
TEST(Procedures, WarningsBeforeOurCall) {
  struct Row {
    const char* Name;
    StationConfig Config;
    std::int64_t AlertBefore;  // an alert from Ship heard this long before our call; -1 none
    CallType Type;
    MessageDetails Details;
    std::vector<StationWarning> Warnings;
  };
  const Row rows[] = {
      {"a relay 2 min after the alert", CoastConfig(), 120000, CallType::RelayIndividualRt,
       Relay(UsCoast, Us, Ship), {StationWarning::RelaySoon}},
      {"a relay 3 min after the alert", CoastConfig(), RelayWarningMs, CallType::RelayIndividualRt,
       Relay(UsCoast, Us, Ship), {}},
      {"a relay 2 min after another ship's alert", CoastConfig(), 120000,
       CallType::RelayIndividualRt, Relay(UsCoast, Us, "232000009"), {}},
      {"a relay to all ships", CoastConfig(), -1, CallType::RelayAllShips, Relay(UsCoast, Us, Ship),
       {StationWarning::RelayNotIndividual}},
      {"a relay to all ships, soon", CoastConfig(), 120000, CallType::RelayAllShips,
       Relay(UsCoast, Us, Ship), {StationWarning::RelaySoon, StationWarning::RelayNotIndividual}},
      {"a distress acknowledgement by a ship", ShipConfig(), -1, CallType::AckDistressRt,
       Relay(Us, Coast, Ship), {StationWarning::DistressAckByShip}},
      {"the same by a coast station", CoastConfig(), -1, CallType::AckDistressRt,
       Relay(UsCoast, Coast, Ship), {}},
      {"an all-ships relay acknowledged by a ship", ShipConfig(), -1, CallType::RelayAckAllShips,
       Relay(Us, Coast, Ship), {StationWarning::RelayAckByShip, StationWarning::AckNotIndividual}},
      {"an all-ships relay acknowledged by a coast station", CoastConfig(), -1,
       CallType::RelayAckAllShips, Relay(UsCoast, Coast, Ship), {StationWarning::AckNotIndividual}},
      {"the self-cancel", ShipConfig(), -1, CallType::AckSelfCancel, Relay(Us, Coast, Ship),
       {StationWarning::Cancel}},
      {"a test call", ShipConfig(), -1, CallType::TestCall, Details(Us, Ship), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(row.Config);
    const std::int64_t at = 300000;
    if (row.AlertBefore >= 0) {
      h.Receive(Heard(CallType::AlertDistressRt, Relay(Ship, Us, Ship)), at - row.AlertBefore);
    }
    const std::size_t before = h.Log.size();
    const StartedCall refused = StationSendChecked(h.S, row.Type, row.Details, false, at, h.A);
    h.Take();
    std::vector<StationWarning> warned;
    for (std::size_t i = before; i < h.Log.size(); ++i) {
      if (h.Log[i].Kind == ActionKind::Warning) warned.push_back(h.Log[i].Warning);
    }
    EXPECT_EQ(warned, row.Warnings);
    if (!row.Warnings.empty()) {
      EXPECT_STREQ(refused.Refusal, WarningText(row.Warnings[0]));
      EXPECT_EQ(refused.Procedure, 0);
      const StartedCall sent = StationSendChecked(h.S, row.Type, row.Details, true, at, h.A);
      h.Take();
      ASSERT_EQ(sent.Refusal, nullptr) << sent.Refusal;
    } else {
      ASSERT_EQ(refused.Refusal, nullptr) << refused.Refusal;
    }
    h.RunUntil(at + 2000);
    ASSERT_EQ(h.Calls.size(), 1u);
    MessageDetails expected = row.Details;
    CopyField(expected.SelfId, row.Config.SelfId);
    EXPECT_EQ(h.Calls[0].Symbols, Expected(row.Type, expected, StationUtc(h.S, h.Calls[0].AtMs)));
  }
}

// Acknowledging a received call that asks for confirming first; and a ship acknowledging a
// distress relay addressed to it, which needs none.
TEST(Procedures, WarningsBeforeAnAcknowledgement) {
  struct Row {
    const char* Name;
    StationConfig Config;
    CallType Type;  // received from Coast
    CallType Reply;
    std::vector<StationWarning> Warnings;
  };
  const Row rows[] = {
      {"an all-ships relay, by a ship", ShipConfig(), CallType::RelayAllShips,
       CallType::RelayAckAllShips, {StationWarning::RelayAckByShip, StationWarning::AckNotIndividual}},
      {"an all-ships relay, by a coast station", CoastConfig(), CallType::RelayAllShips,
       CallType::RelayAckAllShips, {StationWarning::AckNotIndividual}},
      {"a relay to us, by a ship", ShipConfig(), CallType::RelayIndividualRt,
       CallType::RelayAckIndividualRt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(row.Config);
    const char* self = row.Config.SelfId;
    h.Receive(Heard(row.Type, Relay(Coast, self, Ship)), 1000);
    const std::int32_t id = h.Only().Id;
    EXPECT_EQ(h.Only().Kind, ProcedureKind::ReceivedDistress);
    ASSERT_NE(h.Only().Options & OptionAble, 0u);
    const char* refusal = h.Choose(Pick(Choice::Able, id), 2000);
    std::vector<StationWarning> warned;
    for (const StationAction& a : h.Log) {
      if (a.Kind == ActionKind::Warning) warned.push_back(a.Warning);
    }
    EXPECT_EQ(warned, row.Warnings);
    if (!row.Warnings.empty()) {
      EXPECT_STREQ(refusal, WarningText(row.Warnings[0]));
      h.RunUntil(5000);
      EXPECT_EQ(h.Calls.size(), 0u);
      ASSERT_EQ(h.Choose(Pick(Choice::Able, id, true), 5000), nullptr);
    } else {
      ASSERT_EQ(refusal, nullptr) << refusal;
    }
    h.RunUntil(6000);
    ASSERT_EQ(h.Calls.size(), 1u);
    MessageDetails reply = Relay(self, Coast, Ship);
    EXPECT_EQ(h.Calls[0].Symbols, Expected(row.Reply, reply, Noon));
  }
}

// Ending a procedure whose communication is under way asks for confirming; once the call it
// set up is refused there is none to end.
TEST(Procedures, EndDuringCommunication) {
  for (const bool able : {true, false}) {
    SCOPED_TRACE(able ? "able to comply" : "unable to comply");
    Harness h(ShipConfig());
    MessageDetails in = Details(Ship, Us);
    CopyField(in.Channel, "06");
    h.Receive(Heard(CallType::RoutineIndividual, in), 0);
    OperatorChoice c = Pick(able ? Choice::Able : Choice::Unable, 1);
    c.Reason = 102;
    ASSERT_EQ(h.Choose(c, 1000), nullptr);
    h.RunUntil(2000);
    ASSERT_EQ(h.Calls.size(), 1u);
    const char* refusal = h.Choose(Pick(Choice::End, 1), 3000);
    EXPECT_EQ(refusal != nullptr, able);
    EXPECT_EQ(h.Warned(StationWarning::EndDuringCommunication), able);
    if (able) {
      ASSERT_EQ(h.Choose(Pick(Choice::End, 1, true), 3000), nullptr);
    }
    EXPECT_EQ(h.Log.back().Kind, ActionKind::ProcedureEnded);
  }
}

// ---- Unable to use the proposed mode ------------------------------------------------------

// "Unable to comply", 109, for each call that proposes subsequent communication; and a change
// of mode that an acknowledgement cannot carry is refused, never dropped.
TEST(Procedures, UnableToUseTheProposedMode) {
  struct Row {
    const char* Name;
    StationConfig Config;
    CallType Type;
    std::int32_t Mode;
    CallType Reply;
    DscSymbol Category;  // of an urgency or safety reply
  };
  const Row rows[] = {
      {"routine data call", ShipConfig(), CallType::RoutineIndividual, ModeData,
       CallType::RoutineUnable, 0},
      {"urgency duplex call", ShipConfig(), CallType::IndividualUrgency, ModeDuplexTelephony,
       CallType::UrgencySafetyUnable, CategoryUrgency},
      {"automatic VHF data call", CoastConfig(), CallType::AutoVhfRequest, ModeData,
       CallType::AutoVhfUnable, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(row.Config);
    const char* self = row.Config.SelfId;
    MessageDetails in = Details(Ship, self);
    in.Mode = row.Mode;
    CopyField(in.Channel, "26");
    CopyField(in.Number, "0012345");
    h.Receive(Heard(row.Type, in), 1000);
    OperatorChoice c = Pick(Choice::Unable, h.Only().Id);
    c.Reason = 109;
    ASSERT_EQ(h.Choose(c, 2000), nullptr);
    h.RunUntil(3000);
    ASSERT_EQ(h.Calls.size(), 1u);
    MessageDetails out = Details(self, Ship);
    out.Reason = 109;
    if (row.Category != 0) out.Category = row.Category;
    CopyField(out.Channel, "26");
    if (row.Type == CallType::AutoVhfRequest) CopyField(out.Number, "0012345");
    EXPECT_EQ(h.Calls[0].Symbols, Expected(row.Reply, out, StationUtc(h.S, h.Calls[0].AtMs)));
  }

  // An urgency acknowledgement proposes telephony only: a change to data is refused, and the
  // call can still be answered.
  Harness h(ShipConfig());
  MessageDetails urgency = Details(Ship, Us);
  CopyField(urgency.Channel, "16");
  h.Receive(Heard(CallType::IndividualUrgency, urgency), 1000);
  OperatorChoice data = Pick(Choice::AbleWithChange, 1);
  CopyField(data.Channel, "72");
  data.Mode = ModeData;
  const char* refusal = h.Choose(data, 2000);
  ASSERT_NE(refusal, nullptr);
  EXPECT_NE(std::string(refusal).find("109"), std::string::npos) << refusal;
  h.RunUntil(3000);
  EXPECT_EQ(h.Calls.size(), 0u);
  EXPECT_EQ(h.Only().Stage, ProcedureStage::Received);
  data.Mode = ModeTelephony;
  ASSERT_EQ(h.Choose(data, 3000), nullptr);
  h.RunUntil(4000);
  ASSERT_EQ(h.Calls.size(), 1u);
  MessageDetails ack = Details(Us, Ship);
  ack.Category = CategoryUrgency;
  CopyField(ack.Channel, "72");
  EXPECT_EQ(h.Calls[0].Symbols, Expected(CallType::UrgencySafetyAck, ack, Noon));

  // A routine acknowledgement carries the data mode.
  Harness r(ShipConfig());
  MessageDetails routine = Details(Ship, Us);
  CopyField(routine.Channel, "06");
  r.Receive(Heard(CallType::RoutineIndividual, routine), 1000);
  OperatorChoice toData = Pick(Choice::AbleWithChange, 1);
  CopyField(toData.Channel, "72");
  toData.Mode = ModeData;
  ASSERT_EQ(r.Choose(toData, 2000), nullptr);
  r.RunUntil(3000);
  ASSERT_EQ(r.Calls.size(), 1u);
  MessageDetails dataAck = Details(Us, Ship);
  dataAck.Mode = ModeData;
  CopyField(dataAck.Channel, "72");
  EXPECT_EQ(r.Calls[0].Symbols, Expected(CallType::RoutineAck, dataAck, Noon));
}

}  // namespace

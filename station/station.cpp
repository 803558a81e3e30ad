// The station's events: its timers run up to each event's time, each at its own time, then the
// event is taken; the operator's choices; the configuration.
#include "station/station.h"

#include "encoding/details_validation.h"
#include "encoding/symbol_vocabulary.h"
#include "station/station_internal.h"

using namespace station_internal;

namespace {

// The earliest of the procedures' timers; -1 when none.
std::int64_t TimersDue(const Station& s) {
  // A negative time means a timer that is off, here and in the result. Zero is a real time, so the
  // tests below use >= 0 and not > 0.
  std::int64_t due = -1;
  for (const Procedure& p : s.Procedures) {
    // Id 0 marks a free slot, whose leftover times must not count.
    if (p.Id == 0) continue;
    for (const std::int64_t t :
         {p.RepeatAtMs, p.WarnAtMs, p.EndAtMs, p.IndicationAtMs, p.IndicationEndMs}) {
      if (t >= 0 && (due < 0 || t < due)) due = t;
    }
  }
  return due;
}

// Negative stands for "none": Earliest(-1, 500) gives 500, Earliest(300, -1) gives 300, and two
// negatives give a negative.
std::int64_t Earliest(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  return b < 0 || a < b ? a : b;
}

// Acts on the timers that have expired at s.NowMs. A repeat or a warning is switched off before it
// is acted on, and an indication is moved on, so that TimersDue does not return the same time
// again and Advance's loop gets further.
void RunTimers(Station& s, StationActions& a) {
  const std::int64_t now = s.NowMs;
  for (Procedure& p : s.Procedures) {
    if (p.Id == 0) continue;
    if (p.RepeatAtMs >= 0 && p.RepeatAtMs <= now) {
      p.RepeatAtMs = -1;
      // The repetition is only queued here; RunTransmitter, which Advance calls right after,
      // decides when it goes out.
      Queue(s, p, CallType::AlertDistressRt, p.NextDetails, nullptr);
      Changed(s, p, a);
    }
    // The end is tested before the next indication: when both fall due together the alarm stops
    // instead of starting once more.
    if (p.IndicationEndMs >= 0 && p.IndicationEndMs <= now) {
      StopAlarm(s, p, a);
      Changed(s, p, a);
    } else if (p.IndicationAtMs >= 0 && p.IndicationAtMs <= now) {
      // Counted from the planned time and not from `now`, so a late tick does not shift the rhythm
      // of the indications.
      p.IndicationAtMs += IndicationRepeatMs;
      Emit(a, ActionKind::AlarmStart, now, p.Id, AlarmKind::Indication);
    }
    if (p.WarnAtMs >= 0 && p.WarnAtMs <= now) {
      p.WarnAtMs = -1;
      Warn(s, a, p.Id, StationWarning::TerminationSoon);
    }
    // Ending comes last, so that what the other timers give in this step still belongs to a
    // running procedure, and a warning due at the same moment precedes the end.
    if (p.EndAtMs >= 0 && p.EndAtMs <= now) EndProcedure(s, p, EndedBy::Timer, a);
  }
}

// The most actions one step of Advance gives (each procedure's timers and the transmitter),
// and the most that an event itself adds.
constexpr int MostActionsOfAStep = 6 * MaxProcedures + 3;
constexpr int MostActionsOfAnEvent = 16;
// Guarantees progress: with Count at 0 a step and an event fit, and they still fit after one full
// step. So a call of Advance can take at least two due steps before the room test stops it.
static_assert(MaxStationActions >= 2 * MostActionsOfAStep + MostActionsOfAnEvent);

// Runs every timer in the order due up to `now`, each at its own time, then the transmitter.
// It stops short when `actions` could not hold another step (a caller that has not ticked for
// long); the rest is due at once, at the next tick. The transmitter sends one call an event.
void Advance(Station& s, std::int64_t now, StationActions& a) {
  // The previous event's actions are dropped here, so the caller must have used them before the
  // next event. What the event itself gives is added behind the actions of the timers.
  a.Count = 0;
  a.Sent.Symbols.Count = 0;
  // The station's clock does not run backwards: an earlier `now` counts as the time already
  // reached.
  if (now < s.NowMs) now = s.NowMs;
  for (;;) {
    // Once a call is in a.Sent, the transmitter's due time is left out and the loop goes on for
    // the procedures' timers alone. A second call has no place in this event, and its due time
    // would otherwise keep the loop turning.
    const bool sent = a.Sent.Symbols.Count > 0;
    // With timers due at 1000 and 4000 and `now` at 5000, the loop runs one step at 1000 and one
    // at 4000, then leaves, and NowMs becomes 5000. A timer set during a step is seen by the next
    // round if it too falls due by `now`.
    const std::int64_t due = Earliest(TimersDue(s), sent ? -1 : TransmitterDue(s));
    if (due < 0 || due > now ||
        a.Count + MostActionsOfAStep + MostActionsOfAnEvent > MaxStationActions) {
      break;
    }
    // A timer left over from a pass that stopped short may lie before NowMs; it runs at the
    // present time rather than setting the clock back.
    if (due > s.NowMs) s.NowMs = due;
    // Timers before the transmitter, so that an alert whose repetition falls due now is already
    // queued when the transmitter looks.
    RunTimers(s, a);
    RunTransmitter(s, a);
  }
  s.NowMs = now;
  RunTransmitter(s, a);
}

// Translates a choice into the bit that StationChoose looks for in the procedure's Options.
// StationChoose takes Communications before it gets here, so the value after the switch does not
// decide anything for it.
ProcedureOption OptionOf(Choice choice) {
  switch (choice) {
    case Choice::Able:
      return OptionAble;
    case Choice::AbleWithChange:
      return OptionAbleWithChange;
    case Choice::Unable:
      return OptionUnable;
    case Choice::Resend:
      return OptionResend;
    case Choice::Pause:
      return OptionPause;
    case Choice::Cancel:
      return OptionCancel;
    case Choice::End:
      return OptionEnd;
    case Choice::Silence:
      return OptionSilence;
    case Choice::Activate:
      return OptionActivate;
    case Choice::Hold:
      return OptionHold;
    case Choice::Communications:
      break;  // no procedure's option: it starts one
  }
  return OptionEnd;
}

// A warned choice waits for its confirmation: the warning, and the choice's refusal.
const char* NeedsConfirming(Station& s, Procedure& p, StationWarning w, StationActions& a) {
  // The text returned is not null, so StationChoose stops there and leaves the alarm and the
  // procedure as they are. The operator makes the same choice again with Confirmed set to carry it
  // out.
  Warn(s, a, p.Id, w);
  return WarningText(w);
}

// The warnings that come before a call or a choice, as many as apply.
struct Warnings {
  // Room for four, and further ones are dropped. AckWarnings and SendWarnings add two at most.
  StationWarning Items[4];
  int Count = 0;
  void Add(StationWarning w) {
    if (Count < 4) Items[Count++] = w;
  }
  // Unless confirmed: each warning for `procedure` (0: the station), and the first one's
  // text as the refusal; nullptr when nothing waits for confirming.
  const char* Unconfirmed(Station& s, std::int32_t procedure, bool confirmed,
                          StationActions& a) const {
    // One confirmation covers all the warnings together. Without it each one is given as an
    // action, but only the first becomes the refusal, so the order of the Add calls decides which
    // text the operator gets as the answer.
    if (confirmed || Count == 0) return nullptr;
    for (int i = 0; i < Count; ++i) Warn(s, a, procedure, Items[i]);
    return WarningText(Items[0]);
  }
};

// Whether a call of `type` is addressed to one station (or answers one that was): an
// individual call, or an automatic VHF call to or from a coast station.
bool IndividuallyAddressed(CallType type) {
  // The catalogue row is used without a test, so `type` must be one that FindCall knows.
  const DscSymbol format = FindCall(type)->Format;
  return format == FormatIndividual || format == FormatAutoVhf;
}

// The warnings before acknowledging the call `request`, as `role`: a distress alert by a
// ship (a coast station acknowledges alerts: that is its part, and no warning), an all-ships
// relay by a ship, and any other call not individually addressed.
void AckWarnings(StationRole role, CallType request, Warnings& w) {
  const bool ship = role == StationRole::Ship;
  if (request == CallType::AlertDistressRt) {
    if (ship) w.Add(StationWarning::DistressAckByShip);
    // Returns for a coast station too: an alert is not addressed to one station, and going on
    // would add AckNotIndividual.
    return;
  }
  // Added first so that its text is the refusal. A ship acknowledging an all-ships relay gets this
  // warning and AckNotIndividual; a coast station gets the second alone.
  if (request == CallType::RelayAllShips && ship) w.Add(StationWarning::RelayAckByShip);
  if (!IndividuallyAddressed(request)) w.Add(StationWarning::AckNotIndividual);
}

// The warnings before we send a call of `type` with `d` on a procedure of its own.
void SendWarnings(const Station& s, CallType type, const MessageDetails& d, Warnings& w) {
  // StationSendChecked has already refused a type without a row, so the pointer can be followed.
  const CallCatalogueRow& row = *FindCall(type);
  const bool ship = s.Config.Role == StationRole::Ship;
  // A distress relay, or its acknowledgement: the relay telecommand is fixed in its row.
  bool relay = false;
  for (const CallPart& part : row.Parts) {
    relay = relay || (part.Field == CallField::Symbol && part.Symbol == TelecommandDistressRelay);
  }
  switch (type) {
    case CallType::AckDistressRt:
    case CallType::AckDistressEpirb:
      if (ship) w.Add(StationWarning::DistressAckByShip);
      return;
    case CallType::AckSelfCancel:
      w.Add(StationWarning::Cancel);
      return;
    case CallType::RelayAckAllShips:
      // An acknowledgement sent from the catalogue is judged by the call it answers, so it meets
      // the same warnings as one given with Choice::Able on the received call.
      AckWarnings(s.Config.Role, CallType::RelayAllShips, w);
      return;
    case CallType::RelayAckMobGroup:
      AckWarnings(s.Config.Role, CallType::RelayMobGroup, w);
      return;
    default:
      break;
  }
  // What is left without warnings here: calls that are no relay, and relay acknowledgements, known
  // by their end of sequence.
  if (!relay || row.Eos == EosAckGiven) return;
  // A relay so soon after the alert we heard: the ship in distress may still be heard, or
  // acknowledged, by a coast station.
  for (const Procedure& p : s.Procedures) {
    // Looks at running procedures, not at s.Ended, and measures from the procedure's start. At
    // exactly RelayWarningMs the warning no longer applies. One match is enough, hence the break.
    if (p.Id != 0 && p.Kind == ProcedureKind::ReceivedDistress && SameId(p.Peer, d.DistressId) &&
        s.NowMs - p.StartedMs < RelayWarningMs) {
      w.Add(StationWarning::RelaySoon);
      break;
    }
  }
  if (!IndividuallyAddressed(type)) w.Add(StationWarning::RelayNotIndividual);
}

// The refusal of a change to `mode` that our acknowledgement cannot carry (an urgency or
// safety acknowledgement sends telephony only); nullptr when it can.
const char* ModeRefusal(const Procedure& p, std::int32_t mode) {
  // Mode 0 keeps the proposed mode and telephony fits any acknowledgement, so neither needs the
  // row. For other modes the catalogue tells whether the Able call reads the mode at all; if it
  // does not, the operator's choice would be lost without a word.
  const ReplyRow* row = FindReply(p.Request);
  if (mode == 0 || mode == ModeTelephony || row == nullptr) return nullptr;
  if ((DetailsReadBy(*FindCall(row->Able)) & ReadsMode) != 0) return nullptr;
  return "This acknowledgement proposes telephony only (unable to comply, 109, says the proposed "
         "mode cannot be used)";
}

// Carries out a choice that StationChoose has found among the procedure's options. Gives nullptr
// when done, else the refusal; the checks come before the procedure is changed. Stopping the
// alarm, reporting the change and running the transmitter are left to StationChoose.
const char* Choose(Station& s, Procedure& p, const OperatorChoice& c, StationActions& a) {
  switch (c.Kind) {
    case Choice::Able:
    case Choice::AbleWithChange:
    case Choice::Unable: {
      ReplyChoice choice{};
      if (c.Kind == Choice::AbleWithChange) {
        if (!CanUseChannel(s.Config, c.Channel)) return "Channel must be one of our working channels";
        // The second channel may be left empty. ReplyDetails then takes both channels from the
        // choice, so the answer does not fall back on the caller's second channel.
        if (c.TxChannel[0] != '\0' && !CanUseChannel(s.Config, c.TxChannel)) {
          return "Second channel must be one of our working channels";
        }
        if (const char* refusal = ModeRefusal(p, c.Mode)) return refusal;
        CopyField(choice.Channel, c.Channel);
        CopyField(choice.TxChannel, c.TxChannel);
        choice.Mode = c.Mode;
      }
      if (c.Kind == Choice::Unable) {
        choice.Unable = true;
        choice.Reason = c.Reason;
      }
      Warnings w;
      AckWarnings(s.Config.Role, p.Request, w);
      // Must come before Answer: an unconfirmed acknowledgement may not be queued.
      if (const char* refusal = w.Unconfirmed(s, p.Id, c.Confirmed, a)) return refusal;
      if (const char* refusal = Answer(s, p, choice)) return refusal;
      SetActive(s, &p, a);
      return nullptr;
    }
    case Choice::Resend:
      // Our acknowledgement again, after it went out: a call after the objective. A call that
      // asks for no answer (Sent) may be repeated until the procedure ends.
      if (ObjectiveReached(p) && p.Stage != ProcedureStage::Sent && !c.Confirmed) {
        return NeedsConfirming(s, p, StationWarning::AfterObjective, a);
      }
      SetActive(s, &p, a);
      if (p.Kind == ProcedureKind::SendingDistress) {
        // The scheduled repetition is dropped, since this alert takes its place; left set, it
        // would queue another one soon after.
        p.RepeatAtMs = -1;
        Queue(s, p, CallType::AlertDistressRt, p.NextDetails, nullptr);
      } else {
        // A time is handed over only if the procedure was given one, so an acknowledgement that
        // repeats an alert's time carries the same time again.
        Queue(s, p, p.Next, p.NextDetails, p.TimeGiven ? &p.NextUtc : nullptr);
      }
      return nullptr;
    case Choice::Pause:
      p.RepeatAtMs = -1;
      p.Stage = ProcedureStage::Paused;
      return nullptr;
    case Choice::Cancel: {
      if (!c.Confirmed) return NeedsConfirming(s, p, StationWarning::Cancel, a);
      // The repetition is stopped along with the cancellation, or the alert would be sent again
      // after we cancelled it.
      p.RepeatAtMs = -1;
      MessageDetails d = p.NextDetails;
      Queue(s, p, CallType::AckSelfCancel, d, nullptr);
      SetActive(s, &p, a);
      return nullptr;
    }
    case Choice::End:
      // Tested before the objective, so that during communication the operator reads this warning.
      // With Confirmed set both tests are passed over.
      if (!c.Confirmed && InCommunication(p)) {
        return NeedsConfirming(s, p, StationWarning::EndDuringCommunication, a);
      }
      if (!c.Confirmed && !ObjectiveReached(p)) {
        return NeedsConfirming(s, p, StationWarning::EndBeforeObjective, a);
      }
      EndProcedure(s, p, EndedBy::Operator, a);
      return nullptr;
    case Choice::Silence:
      // Nothing to do here: StationChoose stops the alarm after any accepted choice while the
      // procedure still stands.
      return nullptr;
    case Choice::Activate:
      SetActive(s, &p, a);
      return nullptr;
    case Choice::Hold:
      // Leaves the station with no active procedure; this one is not ended.
      SetActive(s, nullptr, a);
      return nullptr;
    case Choice::Communications:
      break;  // taken by StationChoose
  }
  return nullptr;
}

// A nine-digit identity, or none.
bool IsPeerId(const char* id) {
  int n = 0;
  for (; id[n] != '\0'; ++n) {
    // A tenth character is refused even if it is a digit, so the loop reads no further than that.
    // Empty text passes below with n at 0, while eight digits fail.
    if (id[n] < '0' || id[n] > '9' || n == 9) return false;
  }
  return n == 0 || n == 9;
}

// Shared by StationChoose and StationStartCommunications. Advance must have run first, as this
// adds to the actions and relies on the station's time. A refusal comes with id 0, success with a
// null refusal and the new id.
StartedCall StartCommunications(Station& s, const char* peer, StationActions& a) {
  if (!IsPeerId(peer)) return {"The station worked must be nine digits, or none", 0};
  Procedure* p = NewProcedure(s, ProcedureKind::Communications, a);
  if (p == nullptr) return {WarningText(StationWarning::NoProcedureFree), 0};
  CopyField(p->Peer, peer);
  p->Stage = ProcedureStage::Communicating;
  p->Clean = true;
  SetActive(s, p, a);
  Touch(s, *p);
  Changed(s, *p, a);
  RunTransmitter(s, a);
  return {nullptr, p->Id};
}

// nullptr for no position or one on the globe, as a call can carry it.
const char* CheckPosition(const DecodedPosition& p) {
  // Degrees and minutes are compared together in minutes: 90 00 is 5400 and passes, 90 01 is 5401
  // and is refused. The check matters because WritePosition cuts values to their digits, so a
  // latitude of 100 degrees would be written as 00. An unknown position is not looked at.
  if (p.Known && (p.Quadrant < 0 || p.Quadrant > 3 || p.LatitudeDegrees < 0 ||
                  p.LatitudeMinutes < 0 || p.LatitudeMinutes > 59 || p.LongitudeDegrees < 0 ||
                  p.LongitudeMinutes < 0 || p.LongitudeMinutes > 59 ||
                  p.LatitudeDegrees * 60 + p.LatitudeMinutes > 90 * 60 ||
                  p.LongitudeDegrees * 60 + p.LongitudeMinutes > 180 * 60)) {
    return "Position must be a latitude to 90 00 and a longitude to 180 00";
  }
  return nullptr;
}

}  // namespace

// The identity is copied unchecked; InitStation refuses a bad one through CheckStationConfig.
StationConfig DefaultStationConfig(const char* selfId) {
  StationConfig c{};
  CopyField(c.SelfId, IdentityTextSize, selfId);
  c.Role = StationRole::Ship;
  c.TerminationMs = DefaultTerminationMs;
  return c;
}

const char* CheckStationConfig(const StationConfig& c) {
  // The identities as the dialogs check them.
  MessageDetails d{};
  // A scratch set of details lets the checks made before composing a call judge the identities; no
  // call is made from it.
  ResetMessageDetails(d);
  CopyField(d.SelfId, c.SelfId);
  if (const char* refusal = CheckDetailsForCall(CallType::TestCall, d)) return refusal;
  // Reads the first characters only after the check above has accepted the identity.
  const bool coastId = c.SelfId[0] == '0' && c.SelfId[1] == '0';
  if (c.Role == StationRole::Coast && !coastId) return "A coast station's Self ID must begin with 00";
  if (c.Role == StationRole::Ship && (c.SelfId[0] < '2' || c.SelfId[0] > '7')) {
    return "A ship's Self ID must begin with a digit 2 to 7";
  }
  if ((c.AutoAck & AutoAckDistress) != 0 && c.Role != StationRole::Coast) {
    return "Only a coast station acknowledges distress alerts by itself";
  }
  if (const char* refusal = CheckPosition(c.Position)) return refusal;
  if (c.ChannelCount < 0 || c.ChannelCount > MaxWorkingChannels) return "Too many working channels";
  for (int i = 0; i < c.ChannelCount; ++i) {
    if (!IsVhfChannelNumber(c.Channels[i]) || c.Channels[i] == DscChannel) {
      return "Working channels must be VHF channels other than 70";
    }
  }
  if (c.GroupCount < 0 || c.GroupCount > MaxStationGroups) return "Too many groups";
  for (int i = 0; i < c.GroupCount; ++i) {
    // `d` still holds the accepted Self ID, so a refusal here concerns the group.
    CopyField(d.GroupId, c.Groups[i]);
    if (const char* refusal = CheckDetailsForCall(CallType::RoutineGroup, d)) return refusal;
  }
  // The time must exceed the warning's lead, or the warning would be due no later than the
  // procedure's start. With the 10 s of the message, 10000 ms is refused and 10001 ms accepted.
  if (c.TerminationMs < 0 || (c.TerminationMs > 0 && c.TerminationMs <= TerminationWarningMs)) {
    return "Termination timer must be 0 (none) or more than 10 s";
  }
  const UtcTime& u = c.UtcAtZero;
  if (u.Hour < 0 || u.Hour > 23 || u.Minute < 0 || u.Minute > 59 || u.Second < 0 || u.Second > 59) {
    return "UTC time must be 00:00:00 to 23:59:59";
  }
  return nullptr;
}

// Gives text and not nullptr, even for None or a value outside the enum. Callers return it as a
// refusal, where nullptr would mean success.
const char* WarningText(StationWarning w) {
  switch (w) {
    case StationWarning::None:
      return "";
    case StationWarning::TerminationSoon:
      return "the procedure ends in 10 s";
    case StationWarning::ReserveOnly:
      return "only the reserve procedure is left, for a distress event";
    case StationWarning::NoProcedureFree:
      return "no procedure free: the call is not taken on";
    case StationWarning::Rebuilt:
      return "an acknowledgement came after its procedure ended: the procedure is rebuilt";
    case StationWarning::DistressAckByShip:
      return "a ship acknowledges a distress alert only with the coast station's permission: confirm";
    case StationWarning::Cancel:
      return "this cancels our distress alert: confirm";
    case StationWarning::EndBeforeObjective:
      return "the procedure has not reached its objective: confirm to end it";
    case StationWarning::SelfCancelled:
      return "the ship in distress cancelled its alert";
    case StationWarning::CallWithErrors:
      return "received with errors: it cannot be acknowledged";
    case StationWarning::NoCallType:
      return "received a call that fits no call type: not acted on";
    case StationWarning::NotComposed:
      return "our call could not be composed: not sent";
    case StationWarning::RelaySoon:
      return "the distress alert came less than 3 minutes ago: confirm to relay it";
    case StationWarning::RelayNotIndividual:
      return "this distress relay is not addressed to one station: confirm";
    case StationWarning::RelayAckByShip:
      return "a ship acknowledges an all-ships distress relay only when told to: confirm";
    case StationWarning::AckNotIndividual:
      return "the call is not addressed to us alone: confirm to acknowledge it";
    case StationWarning::AfterObjective:
      return "the procedure has reached its objective: confirm to send again";
    case StationWarning::EndDuringCommunication:
      return "communication is under way: confirm to end the procedure";
  }
  return "";
}

const char* ProcedureKindName(ProcedureKind kind) {
  switch (kind) {
    case ProcedureKind::ReceivedDistress:
      return "received distress";
    case ProcedureKind::SendingDistress:
      return "sending distress";
    case ProcedureKind::ReceivedNonDistress:
      return "received";
    case ProcedureKind::SendingNonDistress:
      return "sending";
    case ProcedureKind::Communications:
      return "communications";
  }
  return "";
}

const char* ProcedureStageName(ProcedureStage stage) {
  switch (stage) {
    case ProcedureStage::Waiting:
      return "waiting for the channel";
    case ProcedureStage::AwaitingAck:
      return "awaiting acknowledgement";
    case ProcedureStage::Sent:
      return "sent";
    case ProcedureStage::Acknowledged:
      return "acknowledged";
    case ProcedureStage::Unable:
      return "unable to comply";
    case ProcedureStage::Received:
      return "received";
    case ProcedureStage::Paused:
      return "paused";
    case ProcedureStage::Cancelled:
      return "cancelled";
    case ProcedureStage::Communicating:
      return "in communication";
  }
  return "";
}

const char* AlarmName(AlarmKind alarm) {
  switch (alarm) {
    case AlarmKind::None:
      return "";
    case AlarmKind::Distress:
      return "distress";
    case AlarmKind::Urgency:
      return "urgency";
    case AlarmKind::Indication:
      return "indication";
  }
  return "";
}

const char* InitStation(Station& s, const StationConfig& config, std::int64_t nowMs) {
  // Checked before `s` is touched: a refused configuration leaves a running station as it was.
  if (const char* refusal = CheckStationConfig(config)) return refusal;
  s = Station{};
  s.Config = config;
  s.NowMs = nowMs;
  s.Random = config.Seed;
  // Ids start at 1, because 0 means a free slot, or the station itself in a warning.
  s.NextId = 1;
  s.ChannelFreeMs = nowMs;
  s.ActiveSinceMs = nowMs;
  return nullptr;
}

void StationTick(Station& s, std::int64_t nowMs, StationActions& a) { Advance(s, nowMs, a); }

void StationReceive(Station& s, const DecodedCall& call, bool clean, std::int64_t nowMs,
                    StationActions& a) {
  // The timers due before the call arrived act first, so the call meets the procedures as they
  // stand at its time.
  Advance(s, nowMs, a);
  // A record that is not of the kind Call is treated as received with errors, whatever the caller
  // says.
  clean = clean && call.Kind == RecordKind::Call;
  if (call.Type == CallType::None) {
    Warn(s, a, 0, StationWarning::NoCallType);
    return;
  }
  // Our own call heard back, or a call for another station or group: nothing to do.
  if (SameId(call.SelfId, s.Config.SelfId) || !ForUs(s.Config, call)) return;
  // A call that carries the identity of a ship in distress takes the distress path, whatever its
  // type.
  if (DistressIdentity(call)[0] != '\0') {
    ReceiveDistress(s, call, clean, a);
  } else {
    ReceiveNonDistress(s, call, clean, a);
  }
  RunTransmitter(s, a);
}

void StationChannel(Station& s, bool busy, std::int64_t nowMs, StationActions& a) {
  Advance(s, nowMs, a);
  if (busy) {
    s.WaitingFor = 0;
  } else if (s.ChannelBusy) {
    // The free time moves only when the channel goes from busy to free. A repeated report of a
    // free channel does not start it anew.
    s.ChannelFreeMs = s.NowMs;
  }
  s.ChannelBusy = busy;
  RunTransmitter(s, a);
}

const char* StationChoose(Station& s, const OperatorChoice& c, std::int64_t nowMs,
                          StationActions& a) {
  Advance(s, nowMs, a);
  // Needs no existing procedure, so it is taken before c.Procedure is looked up.
  if (c.Kind == Choice::Communications) return StartCommunications(s, c.Peer, a).Refusal;
  Procedure* p = Running(s, c.Procedure);
  if (p == nullptr) return "no such procedure";
  if ((p->Options & OptionOf(c.Kind)) == 0) return "the procedure does not offer that now";
  // Kept because Choice::End may release the slot; the comparison below then leaves the alarm and
  // the report of a slot no longer ours alone.
  const std::int32_t id = p->Id;
  const char* refusal = Choose(s, *p, c, a);
  if (refusal != nullptr) return refusal;
  // A choice on a procedure is the operator's answer to its alarm.
  if (p->Id == id) {
    StopAlarm(s, *p, a);
    Touch(s, *p);
    Changed(s, *p, a);
  }
  RunTransmitter(s, a);
  return nullptr;
}

StartedCall StationSend(Station& s, CallType type, const MessageDetails& details,
                        std::int64_t nowMs, StationActions& a) {
  // Sends as already confirmed, so no warning holds the call back; StationSendChecked lets the
  // caller ask first.
  return StationSendChecked(s, type, details, true, nowMs, a);
}

StartedCall StationSendChecked(Station& s, CallType type, const MessageDetails& details,
                               bool confirmed, std::int64_t nowMs, StationActions& a) {
  Advance(s, nowMs, a);
  if (FindCall(type) == nullptr) return {"no such call type", 0};
  MessageDetails d = details;
  // The configuration decides who we are, whatever identity the caller's details hold. The same
  // goes for the position in calls that carry ours.
  CopyField(d.SelfId, s.Config.SelfId);
  if (CarriesOurPosition(type)) WritePosition(s.Config.Position, d);
  // A trial composition, made before a procedure is taken, so that a refused call uses up no slot.
  // Its symbols are also read back below.
  const PreparedCall check = PrepareCall(type, d, StationUtc(s, s.NowMs));
  if (check.Refusal != nullptr) return {check.Refusal, 0};
  Warnings w;
  SendWarnings(s, type, d, w);
  // Given for procedure 0, the station, as the call has no procedure yet.
  if (const char* refusal = w.Unconfirmed(s, 0, confirmed, a)) return {refusal, 0};
  const bool alert = type == CallType::AlertDistressRt;
  if (alert) {
    for (const Procedure& p : s.Procedures) {
      if (p.Id != 0 && p.Kind == ProcedureKind::SendingDistress) {
        return {"our distress alert is already running", 0};
      }
    }
  }
  Procedure* p = NewProcedure(s, alert ? ProcedureKind::SendingDistress
                                       : ProcedureKind::SendingNonDistress, a);
  if (p == nullptr) return {WarningText(StationWarning::NoProcedureFree), 0};
  // Our own call is parsed as a receiver would parse it, so peer, category and nature are those
  // actually composed.
  const DecodedCall own = ParseCall(check.Symbols.Symbols, check.Symbols.Count);
  p->Request = type;
  CopyField(p->Peer, own.Address);
  p->Category = own.Category;
  p->Nature = own.Nature;
  p->Clean = true;
  Queue(s, *p, type, d, nullptr);
  SetActive(s, p, a);
  Touch(s, *p);
  Changed(s, *p, a);
  // The call may go out within this same event if the transmitter finds it can.
  RunTransmitter(s, a);
  return {nullptr, p->Id};
}

StartedCall StationStartCommunications(Station& s, const char* peer, std::int64_t nowMs,
                                       StationActions& a) {
  Advance(s, nowMs, a);
  return StartCommunications(s, peer, a);
}

const char* StationSetPosition(Station& s, const DecodedPosition& position) {
  // A refused position leaves the former one in place.
  if (const char* refusal = CheckPosition(position)) return refusal;
  s.Config.Position = position;
  return nullptr;
}

std::int64_t StationNextTickMs(const Station& s) {
  // Negative when nothing is waiting. The time may already be past when Advance stopped for lack
  // of room; the next tick is then due at once.
  return Earliest(TimersDue(s), TransmitterDue(s));
}

const Procedure* FindProcedure(const Station& s, std::int32_t id) {
  // Without this, id 0 would match the first free slot.
  if (id == 0) return nullptr;
  for (const Procedure& p : s.Procedures) {
    if (p.Id == id) return &p;
  }
  for (const Procedure& p : s.Ended) {
    if (p.Id == id) return &p;
  }
  return nullptr;
}

bool WaitsForActiveProcedure(const Station& s, const Procedure& p) {
  return p.Id != 0 && p.Queued && WaitsForActive(s, p);
}

// Counts from the acknowledgement if there is one, else from the first call that counts, else from
// the start. Started at 1000 with our call sent at 3000, it gives 5000 at 8000; once acknowledged
// at 6000, it gives 2000.
std::int64_t ProcedureElapsedMs(const Procedure& p, std::int64_t nowMs) {
  if (p.AckMs >= 0) return nowMs - p.AckMs;
  // CallCount is held to the size of Calls as well, so the loop stays inside the array. When we
  // are the sender, calls received before our first transmission are passed over.
  for (int i = 0; i < p.CallCount && i < MaxProcedureCalls; ++i) {
    if (p.Calls[i].Sent || !IsSending(p.Kind)) return nowMs - p.Calls[i].AtMs;
  }
  return nowMs - p.StartedMs;
}

UtcTime StationUtc(const Station& s, std::int64_t nowMs) {
  constexpr std::int64_t Day = 24 * 3600;
  const UtcTime& z = s.Config.UtcAtZero;
  std::int64_t t = z.Hour * 3600 + z.Minute * 60 + z.Second;
  // Rounds down for times before zero, where plain division would round towards zero: -1 ms gives
  // -1 s, -1000 gives -1 and -1001 gives -2.
  std::int64_t secs = nowMs >= 0 ? nowMs / 1000 : -((-nowMs + 999) / 1000);
  // Adding a day before the second remainder brings a negative result into 0 to 86399. From
  // 23:59:50, 15 s later is 86405, which gives 5 and 00:00:05; from 00:00:00, 1 ms earlier gives
  // 23:59:59.
  t = ((t + secs) % Day + Day) % Day;
  return UtcTime{static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60)};
}

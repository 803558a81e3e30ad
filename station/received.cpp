// The received calls: for us or not, pertinent to which procedure (the answer to our call, the
// same distress event, the same call again) or starting one, and answered by themselves or
// by the operator's choice.
#include <cstring>

#include "encoding/field_encoders.h"
#include "encoding/symbol_vocabulary.h"
#include "station/station_internal.h"

namespace station_internal {

// Whether a channel text names a channel we can use.
bool CanUseChannel(const StationConfig& c, const char* text) {
  const int number = ChannelNumber(text);
  if (number < 0) return false;
  if (c.ChannelCount == 0) return true;
  for (int i = 0; i < c.ChannelCount; ++i) {
    if (c.Channels[i] == number) return true;
  }
  return false;
}

// A call proposing subsequent communication gives at least the working channel, and we can
// use every channel it gives.
bool CanUseProposed(const StationConfig& c, const DecodedCall& call) {
  if (!CanUseChannel(c, call.Channel)) return false;
  return call.TxChannel[0] == '\0' || CanUseChannel(c, call.TxChannel);
}

// The ship in distress a call is about: the alert's sender, or the distress identity.
const char* DistressIdentity(const DecodedCall& c) {
  if (c.Type == CallType::AlertDistressRt) return c.SelfId;
  return c.DistressId;
}

bool IsDistressAck(CallType type) {
  return type == CallType::AckDistressRt || type == CallType::AckDistressEpirb ||
         type == CallType::AckSelfCancel;
}

// Whether a call is for us: addressed to us or to one of our groups, or to all stations.
bool ForUs(const StationConfig& c, const DecodedCall& call) {
  switch (call.Format) {
    case FormatIndividual:
    case FormatAutoVhf:
      return SameId(call.Address, c.SelfId);
    case FormatGroup:
      for (int i = 0; i < c.GroupCount; ++i) {
        if (SameId(call.Address, c.Groups[i])) return true;
      }
      return false;
    default:
      return true;  // all ships, a distress alert, a geographic area
  }
}

// Whether `call` answers our procedure `p`: from the station we called, to us, of the kind
// our call asks for; for our distress alert, a distress acknowledgement about us from another.
bool IsAnswerTo(const Station& s, const Procedure& p, const DecodedCall& call) {
  if (p.Kind == ProcedureKind::SendingDistress) {
    return (call.Type == CallType::AckDistressRt || call.Type == CallType::AckDistressEpirb) &&
           SameId(call.DistressId, s.Config.SelfId);
  }
  return p.Kind == ProcedureKind::SendingNonDistress && Answers(p.Request, call.Type) &&
         SameId(call.SelfId, p.Peer) && SameId(call.Address, s.Config.SelfId) &&
         call.Category == p.Category;
}

void TakeAnswer(Station& s, Procedure& p, const DecodedCall& call, StationActions& a) {
  Record(s, p, false, call.Type, call.Symbols, call.Count);
  if (p.AckMs < 0) p.AckMs = s.NowMs;
  if (p.Kind == ProcedureKind::SendingDistress) {
    // Our alert is acknowledged: no more attempts, and the alarm calls the operator.
    p.RepeatAtMs = -1;
    if (p.Next == CallType::AlertDistressRt) p.Queued = false;
    if (p.Stage != ProcedureStage::Cancelled) p.Stage = ProcedureStage::Acknowledged;
    StartAlarm(s, p, AlarmKind::Distress, a);
  } else {
    // Answered: our call waiting to go again has no more to do.
    p.Queued = false;
    const bool unable = IsUnableAnswer(call);
    p.Stage = unable ? ProcedureStage::Unable : ProcedureStage::Acknowledged;
    p.UnableReason = !unable                              ? 0
                     : call.Type == CallType::PositionReply ? NoInformation
                                                            : call.SecondTelecommand;
  }
  Touch(s, p);
  Changed(s, p, a);
}

// An answer to a procedure that was ended: the procedure again, told to the operator.
bool Rebuild(Station& s, const DecodedCall& call, StationActions& a) {
  for (int k = 1; k <= EndedKept && k <= s.EndedCount; ++k) {
    Procedure& old = s.Ended[(s.EndedCount - k) % EndedKept];
    if (old.Id == 0 || !IsAnswerTo(s, old, call)) continue;
    if (!RoomFor(s, old.Kind)) {
      Warn(s, a, 0, StationWarning::NoProcedureFree);
      return true;
    }
    for (Procedure& slot : s.Procedures) {
      if (slot.Id != 0) continue;
      slot = old;
      old.Id = 0;
      Emit(a, ActionKind::ProcedureStarted, s.NowMs, slot.Id, AlarmKind::None,
           StationWarning::Rebuilt);
      Warn(s, a, slot.Id, StationWarning::Rebuilt);
      TakeAnswer(s, slot, call, a);
      return true;
    }
  }
  return false;
}

// A received call's answer, when the configuration gives it by itself: its type, else None.
CallType AutomaticAnswer(const Station& s, const DecodedCall& call, bool clean, bool usable,
                         ReplyChoice& choice) {
  const ReplyRow* row = FindReply(call.Type);
  if (!clean || row == nullptr) return CallType::None;
  const std::uint32_t automatic = s.Config.AutoAck;
  if (row->Auto == AutoAckDistress && s.Config.Role != StationRole::Coast) return CallType::None;
  if ((automatic & row->Auto) != 0) return row->Able;
  if (row->ProposesChannel && !usable && (automatic & AutoAckUnusableChannel) != 0) {
    choice.Unable = true;
    choice.Reason = ReasonProposedChannel;
    return row->Unable;
  }
  return CallType::None;
}

namespace {

// Composes our answer to `call` and gives it to the transmitter; the refusal when it cannot
// be composed.
const char* AnswerCall(Station& s, Procedure& p, const DecodedCall& call, const ReplyChoice& choice) {
  MessageDetails d{};
  UtcTime utc{};
  const CallType type = ReplyDetails(call, s.Config.SelfId, s.Config.Position,
                                     StationUtc(s, s.NowMs), choice, d, utc);
  const PreparedCall check = PrepareCall(type, d, utc);
  if (check.Refusal != nullptr) return check.Refusal;
  // A distress acknowledgement carries the alert's time; the others the time they go out.
  const bool distress = p.Kind == ProcedureKind::ReceivedDistress;
  Queue(s, p, type, d, distress ? &utc : nullptr);
  return nullptr;
}

// The received automatic VHF call, acknowledged by us as able to comply, that `call` goes
// on: from the same ship, for the same number.
Procedure* AutoVhfCallOf(Station& s, const DecodedCall& call) {
  for (Procedure& p : s.Procedures) {
    if (p.Id == 0 || p.Kind != ProcedureKind::ReceivedNonDistress ||
        p.Request != CallType::AutoVhfRequest || !InCommunication(p) ||
        !SameId(p.Peer, call.SelfId)) {
      continue;
    }
    const DecodedCall first = ParseCall(p.Calls[0].Symbols, p.Calls[0].Count);
    if (std::strcmp(first.Number, call.Number) == 0) return &p;
  }
  return nullptr;
}

}  // namespace

// Composes our answer to the first call of `p`.
const char* Answer(Station& s, Procedure& p, const ReplyChoice& choice) {
  return AnswerCall(s, p, ParseCall(p.Calls[0].Symbols, p.Calls[0].Count), choice);
}

void ReceiveDistress(Station& s, const DecodedCall& call, bool clean, StationActions& a) {
  const char* ship = DistressIdentity(call);
  const bool selfCancel = IsDistressAck(call.Type) && SameId(call.SelfId, call.DistressId);
  if (SameId(ship, s.Config.SelfId)) {
    // About our own distress: to our alert's procedure, or the one ended lately.
    for (Procedure& p : s.Procedures) {
      if (p.Id == 0 || p.Kind != ProcedureKind::SendingDistress) continue;
      if (clean && IsAnswerTo(s, p, call)) {
        TakeAnswer(s, p, call, a);
      } else {
        Record(s, p, false, call.Type, call.Symbols, call.Count);
        Changed(s, p, a);
      }
      return;
    }
    if (clean && Rebuild(s, call, a)) return;
  }
  for (Procedure& p : s.Procedures) {
    if (p.Id == 0 || p.Kind != ProcedureKind::ReceivedDistress || !SameId(p.Peer, ship) ||
        p.Nature != call.Nature) {
      continue;
    }
    // The same distress event: no new alarm.
    Record(s, p, false, call.Type, call.Symbols, call.Count);
    if (selfCancel) {
      p.Queued = false;
      p.Stage = ProcedureStage::Cancelled;
      StopAlarm(s, p, a);
      Warn(s, a, p.Id, StationWarning::SelfCancelled);
    } else if (IsDistressAck(call.Type) && p.Stage == ProcedureStage::Received) {
      p.Stage = ProcedureStage::Acknowledged;  // by another station
      if (p.AckMs < 0) p.AckMs = s.NowMs;
    } else if (call.Type == CallType::AlertDistressRt && p.Automatic && !p.Queued &&
               p.Stage == ProcedureStage::Acknowledged) {
      // The ship repeats its alert: our acknowledgement did not reach it.
      Queue(s, p, p.Next, p.NextDetails, &p.NextUtc);
    }
    Touch(s, p);
    Changed(s, p, a);
    return;
  }

  Procedure* p = NewProcedure(s, ProcedureKind::ReceivedDistress, a);
  if (p == nullptr) return;
  p->Request = call.Type;
  CopyField(p->Peer, ship);
  p->Category = call.Category;
  p->Nature = call.Nature;
  p->Clean = clean;
  // The alert and the all-ships relay ask for nothing, and are answered all the same.
  p->Answerable = clean && FindReply(call.Type) != nullptr;
  p->Stage = ProcedureStage::Received;
  Record(s, *p, false, call.Type, call.Symbols, call.Count);
  if (!clean) Warn(s, a, p->Id, StationWarning::CallWithErrors);
  StartAlarm(s, *p, AlarmKind::Distress, a);
  if (selfCancel) {
    p->Stage = ProcedureStage::Cancelled;
    Warn(s, a, p->Id, StationWarning::SelfCancelled);
  } else if (IsDistressAck(call.Type)) {
    p->Stage = ProcedureStage::Acknowledged;
    p->AckMs = s.NowMs;
  }
  ReplyChoice choice{};
  if (p->Stage == ProcedureStage::Received &&
      AutomaticAnswer(s, call, clean, true, choice) != CallType::None &&
      Answer(s, *p, choice) == nullptr) {
    p->Automatic = true;
  }
  Touch(s, *p);
  Changed(s, *p, a);
}

void ReceiveNonDistress(Station& s, const DecodedCall& call, bool clean, StationActions& a) {
  if (clean) {
    for (Procedure& p : s.Procedures) {
      if (p.Id != 0 && IsAnswerTo(s, p, call)) {
        TakeAnswer(s, p, call, a);
        return;
      }
    }
    if (Rebuild(s, call, a)) return;
    // The start and the end of an automatic VHF call we set up, on the working channel:
    // pertinent to its procedure. The end-of-call request is acknowledged by itself, with
    // the call's duration as the procedure shows it (since our acknowledgement); the call is
    // over, and the procedure ends once the acknowledgement is out. A request for a call we
    // did not set up starts its own procedure below, for the operator (duration 00 00 00).
    const bool end = call.Type == CallType::AutoVhfEndOfCallRequest;
    if (end || call.Type == CallType::AutoVhfStartOfCall) {
      if (Procedure* p = AutoVhfCallOf(s, call)) {
        Record(s, *p, false, call.Type, call.Symbols, call.Count);
        ReplyChoice choice{};
        choice.DurationS = static_cast<std::int32_t>(ProcedureElapsedMs(*p, s.NowMs) / 1000);
        if (end && AnswerCall(s, *p, call, choice) == nullptr) p->Automatic = true;
        Touch(s, *p);
        Changed(s, *p, a);
        return;
      }
    }
  }
  for (Procedure& p : s.Procedures) {
    // The same call again from the same station: the same event, no new indication.
    if (p.Id != 0 && p.Kind == ProcedureKind::ReceivedNonDistress && SameId(p.Peer, call.SelfId) &&
        p.Request == call.Type && p.Category == call.Category) {
      Record(s, p, false, call.Type, call.Symbols, call.Count);
      Touch(s, p);
      Changed(s, p, a);
      return;
    }
  }

  Procedure* p = NewProcedure(s, ProcedureKind::ReceivedNonDistress, a);
  if (p == nullptr) return;
  p->Request = call.Type;
  CopyField(p->Peer, call.SelfId);
  p->Category = call.Category;
  p->Clean = clean;
  const ReplyRow* row = FindReply(call.Type);
  p->Answerable = clean && row != nullptr && call.Eos == EosAckRequested;
  p->ChannelUsable = row != nullptr && row->ProposesChannel && CanUseProposed(s.Config, call);
  p->Stage = ProcedureStage::Received;
  Record(s, *p, false, call.Type, call.Symbols, call.Count);
  if (!clean) Warn(s, a, p->Id, StationWarning::CallWithErrors);
  ReplyChoice choice{};
  if (p->Answerable && AutomaticAnswer(s, call, clean, p->ChannelUsable, choice) != CallType::None &&
      Answer(s, *p, choice) == nullptr) {
    p->Automatic = true;  // without the indication
  } else {
    StartAlarm(s, *p, call.Category == CategoryUrgency ? AlarmKind::Urgency : AlarmKind::Indication,
               a);
  }
  Touch(s, *p);
  Changed(s, *p, a);
}

}  // namespace station_internal

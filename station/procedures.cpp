// The procedures' bookkeeping: the slots and the reserve, the options open in each stage, the
// calls kept, the termination timer, the alarms, and the ended procedures kept for a late
// acknowledgement.
#include <cstring>

#include "station/station_internal.h"

namespace station_internal {

bool SameId(const char* a, const char* b) { return a[0] != '\0' && std::strcmp(a, b) == 0; }

void Emit(StationActions& a, ActionKind kind, std::int64_t at, std::int32_t procedure,
          AlarmKind alarm, StationWarning warning, EndedBy by) {
  if (a.Count >= MaxStationActions) return;  // more than any event gives (MaxStationActions)
  a.Items[a.Count++] = StationAction{kind, at, procedure, alarm, warning, by};
}

void Warn(Station& s, StationActions& a, std::int32_t procedure, StationWarning warning) {
  Emit(a, ActionKind::Warning, s.NowMs, procedure, AlarmKind::None, warning);
}

Procedure* Running(Station& s, std::int32_t id) {
  for (Procedure& p : s.Procedures) {
    if (id != 0 && p.Id == id) return &p;
  }
  return nullptr;
}

int RunningCount(const Station& s) {
  int n = 0;
  for (const Procedure& p : s.Procedures) n += p.Id != 0 ? 1 : 0;
  return n;
}

bool IsDistressKind(ProcedureKind kind) {
  return kind == ProcedureKind::ReceivedDistress || kind == ProcedureKind::SendingDistress;
}

bool IsSending(ProcedureKind kind) {
  return kind == ProcedureKind::SendingDistress || kind == ProcedureKind::SendingNonDistress;
}

// Our objective is reached: our call went out (and asked for no answer) or was answered;
// a received call was answered or asks for nothing.
bool ObjectiveReached(const Procedure& p) {
  switch (p.Stage) {
    case ProcedureStage::Sent:
    case ProcedureStage::Acknowledged:
    case ProcedureStage::Unable:
    case ProcedureStage::Cancelled:
      return true;
    case ProcedureStage::Received:
      return !p.Answerable;
    default:
      return false;  // Communicating: the traffic is its objective, until it ends
  }
}

bool InCommunication(const Procedure& p) {
  if (p.Kind == ProcedureKind::Communications) return true;
  const ReplyRow* row = FindReply(p.Request);
  if (row == nullptr || !row->ProposesChannel || p.Stage != ProcedureStage::Acknowledged) {
    return false;
  }
  // Our acknowledgement complied, or the one that came did (Stage Unable otherwise).
  return p.Kind == ProcedureKind::SendingNonDistress ||
         (p.Kind == ProcedureKind::ReceivedNonDistress && p.Next == row->Able);
}

namespace {

// A procedure holds the transmitter and the working receiver while it has work for them: a
// call of its own to send or to be answered, an answer of ours to choose, or its
// communication on the working channel. Once its objective is reached and no communication
// follows (a test call answered, our acknowledgement of a polling call sent), it goes on hold
// by itself, so that the automatic acknowledgements waiting for the transmitter may go.
bool KeepsActive(const Procedure& p) { return !ObjectiveReached(p) || InCommunication(p); }

}  // namespace

void SetActive(Station& s, Procedure* p, StationActions& a) {
  const std::int32_t id = p != nullptr ? p->Id : 0;
  if (s.ActiveId == id) return;
  Procedure* old = Running(s, s.ActiveId);
  s.ActiveId = id;
  s.ActiveSinceMs = s.NowMs;
  if (old != nullptr) {
    old->Active = false;
    Changed(s, *old, a);
  }
  if (p != nullptr) p->Active = true;
}

// The automatic acknowledgements of polling, position request and test calls (and our
// "unable to comply" for a channel we cannot use, and the end-of-call acknowledgement) go
// only while every procedure is on hold: with another active, they wait until none is. A
// distress procedure's calls never wait: distress goes before the procedure in the
// foreground. Calls the operator chose made their procedure active, so they do not wait.
bool WaitsForActive(const Station& s, const Procedure& p) {
  return p.Automatic && !IsDistressKind(p.Kind) && s.ActiveId != 0 && s.ActiveId != p.Id;
}

std::uint32_t OptionsOf(const Procedure& p) {
  std::uint32_t o = OptionEnd;
  if (p.Alarm != AlarmKind::None) o |= OptionSilence;
  if (p.Active) {
    o |= OptionHold;
  } else if (KeepsActive(p)) {
    o |= OptionActivate;
  }
  const bool alertRunning = p.Kind == ProcedureKind::SendingDistress &&
                            p.Stage != ProcedureStage::Acknowledged &&
                            p.Stage != ProcedureStage::Cancelled;
  if (p.Queued) return alertRunning ? o | OptionCancel : o;
  switch (p.Stage) {
    case ProcedureStage::AwaitingAck:
      o |= OptionResend;
      if (p.Kind == ProcedureKind::SendingDistress) o |= OptionPause | OptionCancel;
      break;
    case ProcedureStage::Sent:
      o |= OptionResend;
      break;
    case ProcedureStage::Paused:
      o |= OptionResend | OptionCancel;
      break;
    case ProcedureStage::Acknowledged:
      // Our acknowledgement again (not when another station gave it); a false alert
      // acknowledged is still cancelled.
      if (!IsSending(p.Kind) && p.Next != CallType::None) o |= OptionResend;
      if (p.Kind == ProcedureKind::SendingDistress) o |= OptionCancel;
      break;
    case ProcedureStage::Received:
      if (p.Answerable) {
        const ReplyRow* row = FindReply(p.Request);
        if (!row->ProposesChannel || p.ChannelUsable) o |= OptionAble;
        if (row->ProposesChannel) o |= OptionAbleWithChange;
        if (row->Unable != CallType::None) o |= OptionUnable;
      }
      break;
    default:
      break;
  }
  return o;
}

void Changed(Station& s, Procedure& p, StationActions& a) {
  if (p.Active && !KeepsActive(p)) {
    p.Active = false;
    s.ActiveId = 0;
    s.ActiveSinceMs = s.NowMs;
  }
  p.Options = OptionsOf(p);
  Emit(a, ActionKind::ProcedureChanged, s.NowMs, p.Id);
}

// Restarts the termination timer from now; an unacknowledged distress alert of ours has none.
void Touch(Station& s, Procedure& p) {
  const bool alertUnanswered = p.Kind == ProcedureKind::SendingDistress &&
                               (p.Stage == ProcedureStage::Waiting ||
                                p.Stage == ProcedureStage::AwaitingAck ||
                                p.Stage == ProcedureStage::Paused);
  if (s.Config.TerminationMs <= 0 || alertUnanswered) {
    p.WarnAtMs = p.EndAtMs = -1;
    return;
  }
  p.EndAtMs = s.NowMs + s.Config.TerminationMs;
  p.WarnAtMs = p.EndAtMs - TerminationWarningMs;
}

void Record(Station& s, Procedure& p, bool sent, CallType type, const DscSymbol* symbols,
            std::int32_t count) {
  if (p.CallCount >= MaxProcedureCalls) {
    // Keep the first call; the oldest of the others makes room.
    std::memmove(&p.Calls[1], &p.Calls[2], sizeof(ProcedureCall) * (MaxProcedureCalls - 2));
  }
  ProcedureCall& c = p.Calls[p.CallCount < MaxProcedureCalls ? p.CallCount : MaxProcedureCalls - 1];
  c = ProcedureCall{};
  c.Sent = sent;
  c.AtMs = s.NowMs;
  c.Type = type;
  c.Count = count < MaxCallSymbols ? count : MaxCallSymbols;
  std::memcpy(c.Symbols, symbols, static_cast<std::size_t>(c.Count));
  ++p.CallCount;
}

void StopAlarm(Station& s, Procedure& p, StationActions& a) {
  if (p.Alarm == AlarmKind::None) return;
  Emit(a, ActionKind::AlarmStop, s.NowMs, p.Id, p.Alarm);
  p.Alarm = AlarmKind::None;
  p.IndicationAtMs = p.IndicationEndMs = -1;
}

void StartAlarm(Station& s, Procedure& p, AlarmKind alarm, StationActions& a) {
  if (p.Alarm != alarm) StopAlarm(s, p, a);
  p.Alarm = alarm;
  Emit(a, ActionKind::AlarmStart, s.NowMs, p.Id, alarm);
  if (alarm == AlarmKind::Indication) {
    p.IndicationAtMs = s.NowMs + IndicationRepeatMs;
    p.IndicationEndMs = s.NowMs + IndicationLastsMs;
  }
}

void EndProcedure(Station& s, Procedure& p, EndedBy by, StationActions& a) {
  StopAlarm(s, p, a);
  if (s.WaitingFor == p.Id) s.WaitingFor = 0;
  if (p.Active) {
    s.ActiveId = 0;
    s.ActiveSinceMs = s.NowMs;
  }
  p.Active = false;
  p.Queued = false;
  p.Options = 0;
  p.RepeatAtMs = p.WarnAtMs = p.EndAtMs = -1;
  Emit(a, ActionKind::ProcedureEnded, s.NowMs, p.Id, AlarmKind::None, StationWarning::None, by);
  s.Ended[s.EndedCount % EndedKept] = p;
  ++s.EndedCount;
  p = Procedure{};
}

bool RoomFor(const Station& s, ProcedureKind kind) {
  const int limit = IsDistressKind(kind) ? MaxProcedures : MaxProcedures - ReserveProcedures;
  return RunningCount(s) < limit;
}

// A fresh procedure in a free slot; nullptr, with the warning, when none is free for its kind.
Procedure* NewProcedure(Station& s, ProcedureKind kind, StationActions& a) {
  const int running = RunningCount(s);
  if (!RoomFor(s, kind)) {
    Warn(s, a, 0, StationWarning::NoProcedureFree);
    return nullptr;
  }
  Procedure* p = nullptr;
  for (Procedure& slot : s.Procedures) {
    if (slot.Id == 0) {
      p = &slot;
      break;
    }
  }
  *p = Procedure{};
  p->Id = s.NextId++;
  p->Kind = kind;
  p->StartedMs = s.NowMs;
  p->AckMs = -1;
  p->RepeatAtMs = p->WarnAtMs = p->EndAtMs = -1;
  p->IndicationAtMs = p->IndicationEndMs = -1;
  Emit(a, ActionKind::ProcedureStarted, s.NowMs, p->Id);
  if (running + 1 == MaxProcedures - ReserveProcedures) Warn(s, a, 0, StationWarning::ReserveOnly);
  return p;
}

}  // namespace station_internal

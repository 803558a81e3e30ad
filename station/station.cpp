// The station's events: its timers run up to each event's time, then the event is taken; the
// received calls go to the procedure they are pertinent to or start one; our calls wait for
// the transmitter by priority.
#include "station/station.h"

#include <cstring>

#include "encoding/call_composer.h"
#include "encoding/details_validation.h"
#include "encoding/field_encoders.h"
#include "encoding/modem.h"
#include "encoding/symbol_vocabulary.h"
#include "station/replies.h"

namespace {

bool SameId(const char* a, const char* b) { return a[0] != '\0' && std::strcmp(a, b) == 0; }

// splitmix64: a small generator whose whole state is the seed, so a run repeats exactly.
std::uint64_t NextRandom(Station& s) {
  std::uint64_t z = (s.Random += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// A whole number of milliseconds from `least` to `most`, both included.
std::int64_t RandomMs(Station& s, std::int64_t least, std::int64_t most) {
  return least + static_cast<std::int64_t>(NextRandom(s) % static_cast<std::uint64_t>(most - least + 1));
}

void Emit(StationActions& a, ActionKind kind, std::int64_t at, std::int32_t procedure,
          AlarmKind alarm = AlarmKind::None, StationWarning warning = StationWarning::None,
          EndedBy by = EndedBy::None) {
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
      return false;
  }
}

std::uint32_t OptionsOf(const Procedure& p) {
  std::uint32_t o = OptionEnd;
  if (p.Alarm != AlarmKind::None) o |= OptionSilence;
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
  p.Queued = false;
  p.Options = 0;
  p.RepeatAtMs = p.WarnAtMs = p.EndAtMs = -1;
  Emit(a, ActionKind::ProcedureEnded, s.NowMs, p.Id, AlarmKind::None, StationWarning::None, by);
  s.Ended[s.EndedCount % EndedKept] = p;
  ++s.EndedCount;
  p = Procedure{};
}

// A fresh procedure in a free slot; nullptr, with the warning, when none is free for its kind.
// The last slot is kept for a distress event.
Procedure* NewProcedure(Station& s, ProcedureKind kind, StationActions& a) {
  const int running = RunningCount(s);
  const int limit = IsDistressKind(kind) ? MaxProcedures : MaxProcedures - ReserveProcedures;
  if (running >= limit) {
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

// The units of the prioritised wait for a call: read from its category and first telecommand
// as composed; 0 for a distress alert, which has its own rule.
std::int32_t WaitUnits(CallType type, const CallSymbols& call) {
  const CallCatalogueRow* row = FindCall(type);
  if (row->Format == FormatDistress) return 0;
  CallLayout l{};
  LayOutCall(type, call.Count, l);
  const DscSymbol category = l.Category.Width > 0 ? call.Symbols[l.Category.At] : 0;
  const DscSymbol tc1 = l.FirstTelecommand.Width > 0 ? call.Symbols[l.FirstTelecommand.At] : 0;
  if (category == CategoryDistress) return 1;
  if (category == CategoryUrgency) return 2;
  if (category == CategorySafety && tc1 != TelecommandTest) return 3;
  return 4;  // routine, and test calls
}

// Our distress alert and self-cancel carry where we are now.
bool CarriesOurPosition(CallType type) {
  return type == CallType::AlertDistressRt || type == CallType::AckSelfCancel;
}

// Gives the call to the transmitter; `utc` the time it carries, nullptr: the time it goes out.
void Queue(Station& s, Procedure& p, CallType type, const MessageDetails& details,
           const UtcTime* utc) {
  p.Next = type;
  p.NextDetails = details;
  p.TimeGiven = utc != nullptr;
  if (utc != nullptr) p.NextUtc = *utc;
  p.Queued = true;
  p.QueuedMs = s.NowMs;
  p.NextUnits = WaitUnits(type, ComposeCall(type, details, StationUtc(s, s.NowMs)));
  p.Stage = ProcedureStage::Waiting;
}

void Transmit(Station& s, Procedure& p, StationActions& a) {
  p.Queued = false;
  s.WaitingFor = 0;
  if (CarriesOurPosition(p.Next)) WritePosition(s.Config.Position, p.NextDetails);
  a.Sent = PrepareCall(p.Next, p.NextDetails, p.TimeGiven ? p.NextUtc : StationUtc(s, s.NowMs));
  if (a.Sent.Refusal != nullptr) {
    Warn(s, a, p.Id, StationWarning::NotComposed);
    Changed(s, p, a);
    return;
  }
  Emit(a, ActionKind::Transmit, s.NowMs, p.Id);
  const double ms = a.Sent.Bits.Count * 1000.0 / VhfModem.BitRate;
  s.OnAirUntilMs = s.NowMs + static_cast<std::int64_t>(ms + 0.999);
  Record(s, p, true, p.Next, a.Sent.Symbols.Symbols, a.Sent.Symbols.Count);

  switch (p.Kind) {
    case ProcedureKind::SendingNonDistress:
      p.Stage = FindCall(p.Next)->Eos == EosAckRequested ? ProcedureStage::AwaitingAck
                                                          : ProcedureStage::Sent;
      break;
    case ProcedureKind::SendingDistress:
      if (p.Next == CallType::AckSelfCancel) {
        p.Stage = ProcedureStage::Cancelled;
        p.RepeatAtMs = -1;
      } else if (p.AckMs < 0) {
        p.Stage = ProcedureStage::AwaitingAck;
        p.RepeatAtMs = s.NowMs + RandomMs(s, AlertRepeatMinMs, AlertRepeatMaxMs);
      } else {
        p.Stage = ProcedureStage::Acknowledged;
      }
      break;
    case ProcedureKind::ReceivedDistress:
    case ProcedureKind::ReceivedNonDistress:
      p.Stage = ProcedureStage::Acknowledged;
      if (p.AckMs < 0) p.AckMs = s.NowMs;
      break;
  }
  Touch(s, p);
  if (p.Automatic && p.Kind == ProcedureKind::ReceivedNonDistress) {
    EndProcedure(s, p, EndedBy::Itself, a);
    return;
  }
  Changed(s, p, a);
}

// The prioritised wait: the call of fewest units first, then the one queued first. It waits
// for the channel to be free, then its units and a random part, and restarts whenever the
// channel is busy again; a distress alert goes as soon as the channel is free, or after
// AlertMostWaitMs whatever the channel.
void RunTransmitter(Station& s, StationActions& a) {
  // One call an event: the next waits for the next tick (StationNextTickMs says when).
  if (s.NowMs < s.OnAirUntilMs || a.Sent.Symbols.Count > 0) return;
  Procedure* best = nullptr;
  for (Procedure& p : s.Procedures) {
    if (p.Id == 0 || !p.Queued) continue;
    if (best == nullptr || p.NextUnits < best->NextUnits ||
        (p.NextUnits == best->NextUnits && p.QueuedMs < best->QueuedMs)) {
      best = &p;
    }
  }
  if (best == nullptr) {
    s.WaitingFor = 0;
    return;
  }
  if (best->NextUnits == 0) {
    if (!s.ChannelBusy || s.NowMs >= best->QueuedMs + AlertMostWaitMs) Transmit(s, *best, a);
    return;
  }
  if (s.ChannelBusy) {
    s.WaitingFor = 0;
    return;
  }
  if (s.WaitingFor != best->Id) {
    std::int64_t from = s.ChannelFreeMs;
    if (best->QueuedMs > from) from = best->QueuedMs;
    if (s.OnAirUntilMs > from) from = s.OnAirUntilMs;
    s.WaitingFor = best->Id;
    s.WaitDueMs = from + best->NextUnits * WaitUnitMs + RandomMs(s, 0, WaitUnitMs);
  }
  if (s.NowMs >= s.WaitDueMs) Transmit(s, *best, a);
}

// The earliest of the procedures' timers; -1 when none.
std::int64_t TimersDue(const Station& s) {
  std::int64_t due = -1;
  for (const Procedure& p : s.Procedures) {
    if (p.Id == 0) continue;
    for (const std::int64_t t :
         {p.RepeatAtMs, p.WarnAtMs, p.EndAtMs, p.IndicationAtMs, p.IndicationEndMs}) {
      if (t >= 0 && (due < 0 || t < due)) due = t;
    }
  }
  return due;
}

// The transmitter's next step: our call off the air, a wait over, a distress alert's most
// wait on a busy channel; -1 when none.
std::int64_t TransmitterDue(const Station& s) {
  if (s.OnAirUntilMs > s.NowMs) return s.OnAirUntilMs;
  if (s.WaitingFor != 0) return s.WaitDueMs;
  std::int64_t due = -1;
  if (s.ChannelBusy) {
    for (const Procedure& p : s.Procedures) {
      const std::int64_t t = p.QueuedMs + AlertMostWaitMs;
      if (p.Id != 0 && p.Queued && p.NextUnits == 0 && (due < 0 || t < due)) due = t;
    }
  }
  return due;
}

std::int64_t Earliest(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  return b < 0 || a < b ? a : b;
}

void RunTimers(Station& s, StationActions& a) {
  const std::int64_t now = s.NowMs;
  for (Procedure& p : s.Procedures) {
    if (p.Id == 0) continue;
    if (p.RepeatAtMs >= 0 && p.RepeatAtMs <= now) {
      p.RepeatAtMs = -1;
      Queue(s, p, CallType::AlertDistressRt, p.NextDetails, nullptr);
      Changed(s, p, a);
    }
    if (p.IndicationEndMs >= 0 && p.IndicationEndMs <= now) {
      StopAlarm(s, p, a);
      Changed(s, p, a);
    } else if (p.IndicationAtMs >= 0 && p.IndicationAtMs <= now) {
      p.IndicationAtMs += IndicationRepeatMs;
      Emit(a, ActionKind::AlarmStart, now, p.Id, AlarmKind::Indication);
    }
    if (p.WarnAtMs >= 0 && p.WarnAtMs <= now) {
      p.WarnAtMs = -1;
      Warn(s, a, p.Id, StationWarning::TerminationSoon);
    }
    if (p.EndAtMs >= 0 && p.EndAtMs <= now) EndProcedure(s, p, EndedBy::Timer, a);
  }
}

// The most actions one step of Advance gives (each procedure's timers and the transmitter),
// and the most that an event itself adds.
constexpr int MostActionsOfAStep = 6 * MaxProcedures + 3;
constexpr int MostActionsOfAnEvent = 16;
static_assert(MaxStationActions >= 2 * MostActionsOfAStep + MostActionsOfAnEvent);

// Runs every timer in the order due up to `now`, each at its own time, then the transmitter.
// It stops short when `actions` could not hold another step (a caller that has not ticked for
// long); the rest is due at once, at the next tick. The transmitter sends one call an event.
void Advance(Station& s, std::int64_t now, StationActions& a) {
  a.Count = 0;
  a.Sent.Symbols.Count = 0;
  if (now < s.NowMs) now = s.NowMs;
  for (;;) {
    const bool sent = a.Sent.Symbols.Count > 0;
    const std::int64_t due = Earliest(TimersDue(s), sent ? -1 : TransmitterDue(s));
    if (due < 0 || due > now ||
        a.Count + MostActionsOfAStep + MostActionsOfAnEvent > MaxStationActions) {
      break;
    }
    if (due > s.NowMs) s.NowMs = due;
    RunTimers(s, a);
    RunTransmitter(s, a);
  }
  s.NowMs = now;
  RunTransmitter(s, a);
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
    if (RunningCount(s) >= (IsDistressKind(old.Kind) ? MaxProcedures : MaxProcedures - ReserveProcedures)) {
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

// Composes our answer to the first call of `p` and gives it to the transmitter; the refusal
// when it cannot be composed.
const char* Answer(Station& s, Procedure& p, const ReplyChoice& choice) {
  const DecodedCall call = ParseCall(p.Calls[0].Symbols, p.Calls[0].Count);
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
  const ReplyRow* row = FindReply(call.Type);
  p->Answerable = clean && row != nullptr &&
                  (call.Eos == EosAckRequested || call.Type == CallType::AlertDistressRt);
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
  }
  return OptionEnd;
}

// A warned choice waits for its confirmation: the warning, and the choice's refusal.
const char* NeedsConfirming(Station& s, Procedure& p, StationWarning w, StationActions& a) {
  Warn(s, a, p.Id, w);
  return WarningText(w);
}

const char* Choose(Station& s, Procedure& p, const OperatorChoice& c, StationActions& a) {
  switch (c.Kind) {
    case Choice::Able:
    case Choice::AbleWithChange:
    case Choice::Unable: {
      if (p.Kind == ProcedureKind::ReceivedDistress && s.Config.Role == StationRole::Ship &&
          !c.Confirmed) {
        return NeedsConfirming(s, p, StationWarning::DistressAckByShip, a);
      }
      ReplyChoice choice{};
      if (c.Kind == Choice::AbleWithChange) {
        if (!CanUseChannel(s.Config, c.Channel)) return "Channel must be one of our working channels";
        if (c.TxChannel[0] != '\0' && !CanUseChannel(s.Config, c.TxChannel)) {
          return "Second channel must be one of our working channels";
        }
        CopyField(choice.Channel, c.Channel);
        CopyField(choice.TxChannel, c.TxChannel);
        choice.Mode = c.Mode;
      }
      if (c.Kind == Choice::Unable) {
        choice.Unable = true;
        choice.Reason = c.Reason;
      }
      return Answer(s, p, choice);
    }
    case Choice::Resend:
      if (p.Kind == ProcedureKind::SendingDistress) {
        p.RepeatAtMs = -1;
        Queue(s, p, CallType::AlertDistressRt, p.NextDetails, nullptr);
      } else {
        Queue(s, p, p.Next, p.NextDetails, p.TimeGiven ? &p.NextUtc : nullptr);
      }
      return nullptr;
    case Choice::Pause:
      p.RepeatAtMs = -1;
      p.Stage = ProcedureStage::Paused;
      return nullptr;
    case Choice::Cancel: {
      if (!c.Confirmed) return NeedsConfirming(s, p, StationWarning::Cancel, a);
      p.RepeatAtMs = -1;
      MessageDetails d = p.NextDetails;
      Queue(s, p, CallType::AckSelfCancel, d, nullptr);
      return nullptr;
    }
    case Choice::End:
      if (!ObjectiveReached(p) && !c.Confirmed) {
        return NeedsConfirming(s, p, StationWarning::EndBeforeObjective, a);
      }
      EndProcedure(s, p, EndedBy::Operator, a);
      return nullptr;
    case Choice::Silence:
      return nullptr;
  }
  return nullptr;
}

// nullptr for no position or one on the globe, as a call can carry it.
const char* CheckPosition(const DecodedPosition& p) {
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
  ResetMessageDetails(d);
  CopyField(d.SelfId, c.SelfId);
  if (const char* refusal = CheckDetailsForCall(CallType::TestCall, d)) return refusal;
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
    CopyField(d.GroupId, c.Groups[i]);
    if (const char* refusal = CheckDetailsForCall(CallType::RoutineGroup, d)) return refusal;
  }
  if (c.TerminationMs < 0 || (c.TerminationMs > 0 && c.TerminationMs <= TerminationWarningMs)) {
    return "Termination timer must be 0 (none) or more than 10 s";
  }
  const UtcTime& u = c.UtcAtZero;
  if (u.Hour < 0 || u.Hour > 23 || u.Minute < 0 || u.Minute > 59 || u.Second < 0 || u.Second > 59) {
    return "UTC time must be 00:00:00 to 23:59:59";
  }
  return nullptr;
}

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
  }
  return "";
}

const char* InitStation(Station& s, const StationConfig& config, std::int64_t nowMs) {
  if (const char* refusal = CheckStationConfig(config)) return refusal;
  s = Station{};
  s.Config = config;
  s.NowMs = nowMs;
  s.Random = config.Seed;
  s.NextId = 1;
  s.ChannelFreeMs = nowMs;
  return nullptr;
}

void StationTick(Station& s, std::int64_t nowMs, StationActions& a) { Advance(s, nowMs, a); }

void StationReceive(Station& s, const DecodedCall& call, bool clean, std::int64_t nowMs,
                    StationActions& a) {
  Advance(s, nowMs, a);
  clean = clean && call.Kind == RecordKind::Call;
  if (call.Type == CallType::None) {
    Warn(s, a, 0, StationWarning::NoCallType);
    return;
  }
  // Our own call heard back, or a call for another station or group: nothing to do.
  if (SameId(call.SelfId, s.Config.SelfId) || !ForUs(s.Config, call)) return;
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
    s.ChannelFreeMs = s.NowMs;
  }
  s.ChannelBusy = busy;
  RunTransmitter(s, a);
}

const char* StationChoose(Station& s, const OperatorChoice& c, std::int64_t nowMs,
                          StationActions& a) {
  Advance(s, nowMs, a);
  Procedure* p = Running(s, c.Procedure);
  if (p == nullptr) return "no such procedure";
  if ((p->Options & OptionOf(c.Kind)) == 0) return "the procedure does not offer that now";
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
  Advance(s, nowMs, a);
  if (FindCall(type) == nullptr) return {"no such call type", 0};
  MessageDetails d = details;
  CopyField(d.SelfId, s.Config.SelfId);
  if (CarriesOurPosition(type)) WritePosition(s.Config.Position, d);
  const PreparedCall check = PrepareCall(type, d, StationUtc(s, s.NowMs));
  if (check.Refusal != nullptr) return {check.Refusal, 0};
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
  const DecodedCall own = ParseCall(check.Symbols.Symbols, check.Symbols.Count);
  p->Request = type;
  CopyField(p->Peer, own.Address);
  p->Category = own.Category;
  p->Nature = own.Nature;
  p->Clean = true;
  Queue(s, *p, type, d, nullptr);
  Touch(s, *p);
  Changed(s, *p, a);
  RunTransmitter(s, a);
  return {nullptr, p->Id};
}

const char* StationSetPosition(Station& s, const DecodedPosition& position) {
  if (const char* refusal = CheckPosition(position)) return refusal;
  s.Config.Position = position;
  return nullptr;
}

std::int64_t StationNextTickMs(const Station& s) {
  return Earliest(TimersDue(s), TransmitterDue(s));
}

const Procedure* FindProcedure(const Station& s, std::int32_t id) {
  if (id == 0) return nullptr;
  for (const Procedure& p : s.Procedures) {
    if (p.Id == id) return &p;
  }
  for (const Procedure& p : s.Ended) {
    if (p.Id == id) return &p;
  }
  return nullptr;
}

std::int64_t ProcedureElapsedMs(const Procedure& p, std::int64_t nowMs) {
  if (p.AckMs >= 0) return nowMs - p.AckMs;
  for (int i = 0; i < p.CallCount && i < MaxProcedureCalls; ++i) {
    if (p.Calls[i].Sent || !IsSending(p.Kind)) return nowMs - p.Calls[i].AtMs;
  }
  return nowMs - p.StartedMs;
}

UtcTime StationUtc(const Station& s, std::int64_t nowMs) {
  constexpr std::int64_t Day = 24 * 3600;
  const UtcTime& z = s.Config.UtcAtZero;
  std::int64_t t = z.Hour * 3600 + z.Minute * 60 + z.Second;
  std::int64_t secs = nowMs >= 0 ? nowMs / 1000 : -((-nowMs + 999) / 1000);
  t = ((t + secs) % Day + Day) % Day;
  return UtcTime{static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60)};
}

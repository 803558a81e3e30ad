// The transmitter: one call at a time, by priority, after the prioritised wait on a free
// channel with its random part from the seed; and what a call going out does to its procedure.
#include "encoding/call_composer.h"
#include "encoding/modem.h"
#include "encoding/symbol_vocabulary.h"
#include "station/station_internal.h"

namespace station_internal {

namespace {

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

}  // namespace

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
    case ProcedureKind::Communications:
      break;  // it sends no DSC call
  }
  Touch(s, p);
  if (p.Automatic && p.Kind == ProcedureKind::ReceivedNonDistress) {
    EndProcedure(s, p, EndedBy::Itself, a);
    return;
  }
  Changed(s, p, a);
}

// The prioritised wait: the call of fewest units first, then the one queued first (of those
// that need not wait for the active procedure: WaitsForActive). It waits
// for the channel to be free, then its units and a random part, and restarts whenever the
// channel is busy again; a distress alert goes as soon as the channel is free, or after
// AlertMostWaitMs whatever the channel.
void RunTransmitter(Station& s, StationActions& a) {
  // One call an event: the next waits for the next tick (StationNextTickMs says when).
  if (s.NowMs < s.OnAirUntilMs || a.Sent.Symbols.Count > 0) return;
  Procedure* best = nullptr;
  for (Procedure& p : s.Procedures) {
    if (p.Id == 0 || !p.Queued || WaitsForActive(s, p)) continue;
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
    // An automatic acknowledgement that waited for another active procedure waits from when
    // the active one changed.
    if (best->Automatic && !IsDistressKind(best->Kind) && s.ActiveSinceMs > from) {
      from = s.ActiveSinceMs;
    }
    s.WaitingFor = best->Id;
    s.WaitDueMs = from + best->NextUnits * WaitUnitMs + RandomMs(s, 0, WaitUnitMs);
  }
  if (s.NowMs >= s.WaitDueMs) Transmit(s, *best, a);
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

}  // namespace station_internal

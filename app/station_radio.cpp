// The station between the receiver and the audio output.
#include "app/station_radio.h"

#include <cstring>

namespace {

// Passes sound, received calls and the station's actions between the receiver, the station and the
// output hooks. FeedStationRadio drives it: a held call is retried, then samples yield calls,
// calls go to the station, and HandleStationActions carries the answers to Send. Send either
// starts playback or leaves the call in Pending, which the next feed or EndStationPlayback tries
// again. The owner must report the end of each playback, since Playing mutes the input and holds
// further calls until then.
constexpr int CallCapacity = 8;

// Our call to the output, or held while the output is busy.
void Send(StationRadio& r, const PreparedCall& call, std::int64_t ms) {
  if (r.Playing || r.Hooks.Play == nullptr) {
    // There is one slot, so a newer call replaces the one held.
    r.Pending = call;
    return;
  }
  switch (r.Hooks.Play(r.Hooks.Owner, call, ms)) {
    case PlayOutcome::Played:
      r.Playing = true;
      r.PlayedMs = ms;
      r.Echo = call.Symbols;
      // Emptied once taken, or the next feed would play the same call again.
      r.Pending.Symbols.Count = 0;
      return;
    case PlayOutcome::Busy:
      r.Pending = call;
      return;
    case PlayOutcome::Failed:
      r.Pending.Symbols.Count = 0;
      return;
  }
}

// `call`, heard at `ms`, is ours: the one playing or just played.
bool IsEcho(const StationRadio& r, const DecodedCall& call, std::int64_t ms) {
  // While our call plays the time does not matter; afterwards only the window counts.
  if (!r.Playing && ms >= r.EchoUntilMs) return false;
  return call.Count == r.Echo.Count && call.Count > 0 &&
         std::memcmp(call.Symbols, r.Echo.Symbols, sizeof call.Symbols[0] *
                                                     static_cast<std::size_t>(call.Count)) == 0;
}

// The channel counts as busy while one of the receiver's readers reads a frame: from the
// phasing found to the frame's end.
bool HearsDsc(const Receiver& rx) {
  for (const CallReader& reader : rx.Readers) {
    if (reader.Stage == ReaderStage::Reading) return true;
  }
  return false;
}

}  // namespace

const char* StartStationRadio(StationRadio& radio, const StationConfig& config,
                              const StationRadioHooks& hooks, std::int64_t nowMs) {
  if (const char* refusal = CheckStationConfig(config)) return refusal;
  ReceiverSettings settings;
  settings.ReportDamaged = true;
  InitReceiver(radio.Rx, settings);
  InitStation(radio.St, config, nowMs);
  radio.Actions.Count = 0;
  radio.Hooks = hooks;
  radio.Pending.Symbols.Count = 0;
  radio.Playing = false;
  radio.PlayedMs = 0;
  radio.MuteUntilMs = -1;
  radio.Echo.Count = 0;
  radio.EchoUntilMs = -1;
  radio.Busy = false;
  return nullptr;
}

void HandleStationActions(StationRadio& r) {
  const StationActions& actions = r.Actions;
  for (int i = 0; i < actions.Count; ++i) {
    const StationAction& a = actions.Items[i];
    if (a.Kind == ActionKind::Transmit && actions.Sent.Symbols.Count > 0) {
      Send(r, actions.Sent, a.AtMs);
    }
    if (r.Hooks.Acted != nullptr) r.Hooks.Acted(r.Hooks.Owner, a);
  }
  // Cleared so that the next event does not hand the same actions over twice.
  r.Actions.Count = 0;
}

void EndStationPlayback(StationRadio& r, std::int64_t nowMs) {
  // A repeated report must not start the guard again.
  if (!r.Playing) return;
  // Cleared before Send, which would otherwise hold the waiting call again. With an end at 10000,
  // input is silenced up to 10039 and an echo is recognised up to 11999.
  r.Playing = false;
  r.MuteUntilMs = nowMs + MuteGuardMs;
  r.EchoUntilMs = nowMs + EchoWindowMs;
  if (r.Pending.Symbols.Count > 0) {
    // A copy, because Send writes r.Pending while it still reads its argument.
    const PreparedCall next = r.Pending;
    Send(r, next, nowMs);
  }
}

void FeedStationRadio(StationRadio& r, std::int16_t* samples, int count, std::int64_t now) {
  if (!r.Playing && r.Pending.Symbols.Count > 0) {
    const PreparedCall next = r.Pending;
    Send(r, next, now);
  }
  if (count > 0 && (r.Playing || now < r.MuteUntilMs)) {
    // Silence overwrites the caller's buffer, and the receiver still gets the full count.
    std::memset(samples, 0, sizeof *samples * static_cast<std::size_t>(count));
  }
  DecodedCall calls[CallCapacity];
  for (int at = 0; at < count;) {
    // The receiver may take only part of the block, so the loop goes on from what it consumed.
    const FeedResult f = FeedReceiver(r.Rx, samples + at, count - at, calls, CallCapacity);
    at += f.Consumed;
    for (int i = 0; i < f.Calls; ++i) {
      if (IsEcho(r, calls[i], now)) continue;
      const bool clean = calls[i].Kind == RecordKind::Call;
      if (r.Hooks.Heard != nullptr) r.Hooks.Heard(r.Hooks.Owner, calls[i], clean, now);
      StationReceive(r.St, calls[i], clean, now, r.Actions);
      HandleStationActions(r);
    }
  }
  const bool busy = HearsDsc(r.Rx);
  if (busy != r.Busy) {
    r.Busy = busy;
    StationChannel(r.St, busy, now, r.Actions);
    HandleStationActions(r);
  }
  StationTick(r.St, now, r.Actions);
  HandleStationActions(r);
}

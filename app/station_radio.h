// A station (station/) on the live sound, whatever drives it: the receiver before it and the
// audio output after it. The owner reads the input in small blocks and feeds them here; every
// call the receiver reports goes to the station, the channel counts as busy while the receiver
// reads a frame, and each call the station gives to send is played, or held until the output
// takes it. One process listens and sends on one channel, as a radio does: the receiver is
// muted while our own call plays and for MuteGuardMs after its end (its samples are replaced
// by silence), so the station never decodes its own transmission. A radio's receiver hears
// nothing while it transmits either; and muting needs nothing of the signal on air, which
// stays exactly the call, where marking our samples would change them. The guard covers the
// input's latency (fragments of 10 ms) and is shorter than any station's wait before it
// answers (at least one WaitUnitMs after the channel is free), so a reply is heard whole.
// The guard is timed by the clock, while the samples may reach us later than that on a loaded
// machine: so a call heard up to EchoWindowMs after ours ended, with exactly our call's
// symbols (our own identity as its sender among them), is taken for ours heard late and
// dropped. No other station sends a call from our identity.
// One thread, the owner's.
#pragma once

#include <cstdint>

#include "decoding/receiver.h"
#include "encoding/prepared_call.h"
#include "station/station.h"

inline constexpr std::int64_t MuteGuardMs = 40;
inline constexpr std::int64_t EchoWindowMs = 2000;
// A call lasts less than a second: one still playing after this (and the output's latency)
// never ends, as on a server that answers but does not play.
inline constexpr std::int64_t StationPlaybackMostMs = 5000;
// The input's blocks: 10 ms at the program's rate.
inline constexpr int StationBlockSamples = 480;

enum class PlayOutcome : std::uint8_t {
  Played,  // the output took the call
  Busy,    // the output is busy with something else: the call waits
  Failed,  // the output cannot play: the owner has said why
};

// What the owner lends the radio. Every member but Owner may be nullptr.
struct StationRadioHooks {
  void* Owner;  // handed back to each hook
  // Plays our call now.
  PlayOutcome (*Play)(void* owner, const PreparedCall& call, std::int64_t ms);
  // The receiver heard `call` (a damaged or undecodable frame too, `clean` false), before
  // the station takes it.
  void (*Heard)(void* owner, const DecodedCall& call, bool clean, std::int64_t ms);
  // An action of the station, once a Transmit has been handed to Play (or held).
  void (*Acted)(void* owner, const StationAction& action);
};

struct StationRadio {
  Station St;
  Receiver Rx;
  StationActions Actions;
  StationRadioHooks Hooks;
  PreparedCall Pending;  // a call that waits for the output; Symbols.Count 0 when none
  bool Playing;          // our call is on the output
  std::int64_t PlayedMs;  // when it was handed to the output
  std::int64_t MuteUntilMs;
  CallSymbols Echo;  // the call we played last, for EchoWindowMs after its end
  std::int64_t EchoUntilMs;
  bool Busy;  // the channel, as the station was told last
};

// Sets the radio to run `config` from `nowMs` with a receiver that reports damaged frames
// too (they are shown, never acknowledged); CheckStationConfig's refusal, and nothing
// changed, when the configuration cannot run. The radio is large: allocate it.
const char* StartStationRadio(StationRadio& radio, const StationConfig& config,
                              const StationRadioHooks& hooks, std::int64_t nowMs);

// Hands what the station gave last (radio.Actions) to the hooks: after every event the owner
// gives the station itself (StationChoose, StationSend).
void HandleStationActions(StationRadio& radio);

// Our call has left the output at `nowMs`: the receiver hears again after the guard, and a
// call held meanwhile is played.
void EndStationPlayback(StationRadio& radio, std::int64_t nowMs);

// `count` samples of the input at `nowMs` (none is a tick alone): muted while our call plays,
// through the receiver, each call to the station, the channel's state, then the time. A held
// call is tried again first.
void FeedStationRadio(StationRadio& radio, std::int16_t* samples, int count, std::int64_t nowMs);

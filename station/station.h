// A virtual DSC station: the automated procedures of a VHF ship or coast station as a value
// the caller owns. It is fed what happens (a received call, the time, the channel's state, the
// operator's choices, our own calls to send) and answers with what to do (a call to send now,
// an alarm to start or stop, a warning), keeping a procedure per communication event. It has
// no clock and does no I/O: every event carries the caller's time in milliseconds.
#pragma once

#include <cstdint>

#include "decoding/call_parser.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "encoding/utc_time.h"

enum class StationRole : std::uint8_t { Ship, Coast };

// Which received calls the station answers by itself, as a set.
enum AutoAckFlag : std::uint32_t {
  AutoAckPolling = 1u << 0,          // an individual polling call: the polling acknowledgement
  AutoAckPositionRequest = 1u << 1,  // a position request: our position, or "no information"
  AutoAckTest = 1u << 2,             // a test call: the test acknowledgement
  // An individual call proposing a channel we cannot use: "unable to comply", 108, as a
  // radio without that channel answers; without it the operator chooses.
  AutoAckUnusableChannel = 1u << 3,
  AutoAckDistress = 1u << 4,  // a distress alert: the distress acknowledgement (coast only)
};

inline constexpr int MaxWorkingChannels = 64;
inline constexpr int MaxStationGroups = 4;

struct StationConfig {
  char SelfId[IdentityTextSize];  // nine digits; a coast station's begin 00
  StationRole Role;
  // Where we are, for position replies and our distress alerts; Known false for none (a reply
  // then carries the unknown position). Present is not read. It is taken as current, as from
  // a position receiver: a reply carries it with the UTC time the reply goes out.
  // StationSetPosition moves it.
  DecodedPosition Position;
  std::uint32_t AutoAck;  // AutoAckFlag set
  // The working channels we can use, as channel numbers M H T U (6, 16, 1078); none listed:
  // every VHF channel.
  std::int32_t Channels[MaxWorkingChannels];
  std::int32_t ChannelCount;
  char Groups[MaxStationGroups][IdentityTextSize];  // the groups we belong to
  std::int32_t GroupCount;
  // A procedure ends this long after its last call or choice; 0: never. More than
  // TerminationWarningMs when set.
  std::int64_t TerminationMs;
  std::uint64_t Seed;  // of the random part of every wait
  // The UTC time of day when the caller's milliseconds stood at 0: the station's UTC time is
  // this plus the milliseconds, for the times that calls carry.
  UtcTime UtcAtZero;
};

// A ship at no known position, 0 as UTC at 0 ms, no automatic acknowledgement, every VHF
// channel, a termination timer of DefaultTerminationMs.
StationConfig DefaultStationConfig(const char* selfId);

// nullptr when `config` can run a station; else what is wrong with it, as "Self ID must be
// nine digits".
const char* CheckStationConfig(const StationConfig& config);

inline constexpr std::int64_t DefaultTerminationMs = 15 * 60 * 1000;
inline constexpr std::int64_t TerminationWarningMs = 10 * 1000;

// The prioritised wait on VHF: a unit (a call waits 1 to 4 of them by its kind: distress 1,
// urgency 2, safety 3, routine and test 4, and a random part of up to one), and the most a
// distress alert waits for a busy channel.
inline constexpr std::int64_t WaitUnitMs = 50;
inline constexpr std::int64_t AlertMostWaitMs = 1000;
// The repeat of an unacknowledged distress alert attempt: a random whole number of ms in
// this range after the attempt went out.
inline constexpr std::int64_t AlertRepeatMinMs = 210 * 1000;
inline constexpr std::int64_t AlertRepeatMaxMs = 270 * 1000;
// The audible indication of a received call: repeated this often until confirmed, and
// silent by itself this long after the call.
inline constexpr std::int64_t IndicationRepeatMs = 30 * 1000;
inline constexpr std::int64_t IndicationLastsMs = 5 * 60 * 1000;

enum class ProcedureKind : std::uint8_t {
  ReceivedDistress,     // a distress alert heard, or any call about a ship in distress
  SendingDistress,      // our own distress alert attempts
  ReceivedNonDistress,  // any other call for us
  SendingNonDistress,   // our own call, and its acknowledgement
  Communications,       // traffic set up without DSC, started by the operator
};

enum class ProcedureStage : std::uint8_t {
  Waiting,       // our call waits for the channel (the prioritised wait)
  AwaitingAck,   // our call went out and asked for an acknowledgement
  Sent,          // our call went out and asked for none
  Acknowledged,  // sending: the acknowledgement came; received: we acknowledged
  Unable,        // sending: "unable to comply" came, or a declined position reply
  Received,      // a call came: the operator may acknowledge it or has nothing to do
  Paused,        // our distress alert's repeat countdown is stopped
  Cancelled,     // our self-cancel went out, or the ship in distress cancelled its alert
  Communicating,  // a communications procedure: the traffic is under way
};

// The operator's choices, as a set of what a procedure offers now.
enum ProcedureOption : std::uint32_t {
  OptionAble = 1u << 0,            // acknowledge: able to comply
  OptionAbleWithChange = 1u << 1,  // acknowledge with another channel or mode
  OptionUnable = 1u << 2,          // "unable to comply" with a reason; a declined position reply
  OptionResend = 1u << 3,          // send our last call again now
  OptionPause = 1u << 4,           // stop the distress alert's repeat countdown (Resend resumes)
  OptionCancel = 1u << 5,          // cancel our distress alert: the self-cancel call
  OptionEnd = 1u << 6,             // end the procedure
  OptionSilence = 1u << 7,         // silence its alarm or indication
  OptionActivate = 1u << 8,        // make it the active procedure, the others on hold
  OptionHold = 1u << 9,            // put the active procedure on hold: none is active
};

enum class AlarmKind : std::uint8_t {
  None,
  Distress,    // two-tone, until silenced
  Urgency,     // until silenced
  Indication,  // short; AlarmStart again every IndicationRepeatMs, until AlarmStop
};

// A call of a procedure: one we sent or one we received.
struct ProcedureCall {
  bool Sent;
  std::int64_t AtMs;  // when it went out, or when it was received
  CallType Type;
  DscSymbol Symbols[MaxCallSymbols];  // format specifier to the last EOS
  std::int32_t Count;
};

// The first call and the latest ones: a distress alert repeats for as long as it takes.
inline constexpr int MaxProcedureCalls = 8;

struct Procedure {
  std::int32_t Id;  // 1, 2, ... in the order started, never used twice; 0: a free slot
  ProcedureKind Kind;
  ProcedureStage Stage;
  std::int64_t StartedMs;
  std::int64_t AckMs;  // when the acknowledgement came or went out first; -1 before
  CallType Request;    // the call that started it
  char Peer[IdentityTextSize];  // the station called, the caller, or the ship in distress
  DscSymbol Category;           // of the request; 0 for a distress alert
  DscSymbol Nature;             // of a distress event
  DscSymbol UnableReason;       // Stage Unable: the reason, NoInformation for a declined reply
  bool Clean;                   // its first call came without errors
  bool Answerable;              // received: the operator may acknowledge its first call
  bool ChannelUsable;           // received: we can use the channel its first call proposes
  bool Automatic;               // answered by itself; a non-distress one then ends by itself
  std::uint32_t Options;        // ProcedureOption set open now
  // The active procedure owns the transmitter and the working receiver; the others are on
  // hold (all keep listening on channel 70). One at most is active: Station::ActiveId.
  bool Active;
  ProcedureCall Calls[MaxProcedureCalls];  // the first, then the latest
  std::int32_t CallCount;                  // all calls so far

  // What the procedure sends next, or resends: the call and its details. Queued: waiting for
  // the transmitter; a time given: the call carries that time (a distress acknowledgement
  // carries the alert's), else the UTC time when it goes out.
  CallType Next;
  MessageDetails NextDetails;
  bool Queued;
  std::int64_t QueuedMs;
  std::int32_t NextUnits;  // its prioritised wait; 0: a distress alert's
  bool TimeGiven;
  UtcTime NextUtc;

  // Timers: each -1 when not running.
  std::int64_t RepeatAtMs;       // the distress alert's next attempt
  std::int64_t WarnAtMs;         // the termination warning
  std::int64_t EndAtMs;          // the termination
  AlarmKind Alarm;               // sounding now; None when silent
  std::int64_t IndicationAtMs;   // the next short indication
  std::int64_t IndicationEndMs;  // the indication's own end
};

// The procedures at once, one of them held in reserve: other events take at most
// MaxProcedures - ReserveProcedures, so that routine traffic never leaves a distress event
// without a procedure.
inline constexpr int MaxProcedures = 7;
inline constexpr int ReserveProcedures = 1;
// Ended procedures kept for an acknowledgement that comes late.
inline constexpr int EndedKept = 8;

struct Station {
  StationConfig Config;
  std::int64_t NowMs;  // the latest time fed
  std::uint64_t Random;
  std::int32_t NextId;
  Procedure Procedures[MaxProcedures];
  Procedure Ended[EndedKept];  // the latest ended, in turn
  std::int32_t EndedCount;

  // The transmitter and the channel.
  bool ChannelBusy;
  std::int64_t ChannelFreeMs;  // since when the channel is free
  std::int64_t OnAirUntilMs;   // our own call on air until then
  std::int32_t WaitingFor;     // the procedure whose call the running wait is for; 0 none
  std::int64_t WaitDueMs;      // when that wait is over

  // The active procedure, since ActiveSinceMs; 0 when every procedure is on hold.
  std::int32_t ActiveId;
  std::int64_t ActiveSinceMs;
};

enum class ActionKind : std::uint8_t {
  Transmit,          // send the call in StationActions::Sent now
  ProcedureStarted,  // a new procedure, or one rebuilt (Warning says which)
  ProcedureChanged,  // its stage, calls or options changed
  ProcedureEnded,    // ended: by the operator, by its timer, or by itself
  AlarmStart,        // sound Alarm for the procedure
  AlarmStop,
  Warning,
};

enum class StationWarning : std::uint8_t {
  None,
  TerminationSoon,     // the procedure ends in TerminationWarningMs
  ReserveOnly,         // only the reserve procedure is left
  NoProcedureFree,     // a call was not taken on: no procedure free for it
  Rebuilt,             // an acknowledgement came after its procedure ended: rebuilt
  DistressAckByShip,   // confirm: a ship acknowledges a distress alert
  Cancel,              // confirm: cancel our distress alert
  EndBeforeObjective,  // confirm: end before the acknowledgement
  SelfCancelled,       // the ship in distress cancelled its alert
  CallWithErrors,      // a call received with errors: shown, never acknowledged
  NoCallType,          // a call received that fits no call type: not acted on
  NotComposed,         // our call could not be composed when its turn came: not sent
  RelaySoon,           // confirm: a distress relay within RelayWarningMs of the alert
  RelayNotIndividual,  // confirm: a distress relay not individually addressed
  RelayAckByShip,      // confirm: a ship acknowledges an all-ships distress relay
  AckNotIndividual,    // confirm: acknowledge a call not individually addressed
  AfterObjective,      // confirm: a call after the procedure reached its objective
  EndDuringCommunication,  // confirm: end while its communication is under way
};

// A distress relay this soon after the distress alert was received asks for confirming.
inline constexpr std::int64_t RelayWarningMs = 3 * 60 * 1000;

// The text of a warning, as the operator reads it.
const char* WarningText(StationWarning warning);

enum class EndedBy : std::uint8_t { None, Operator, Timer, Itself };

struct StationAction {
  ActionKind Kind;
  std::int64_t AtMs;
  std::int32_t Procedure;  // its id; 0 for the station as a whole
  AlarmKind Alarm;         // AlarmStart, AlarmStop
  StationWarning Warning;  // Warning; Rebuilt with ProcedureStarted
  EndedBy By;              // ProcedureEnded
};

// Room for every procedure's timers twice over and the event itself: an event that would give
// more leaves the rest due at once, for the next tick.
inline constexpr int MaxStationActions = 128;

struct StationActions {
  StationAction Items[MaxStationActions];
  std::int32_t Count;
  PreparedCall Sent;  // the call of the Transmit action; Symbols.Count 0 when none
};

enum class Choice : std::uint8_t {
  Able,
  AbleWithChange,
  Unable,
  Resend,
  Pause,
  Cancel,
  End,
  Silence,
  Activate,        // make the procedure active
  Hold,            // put the active procedure on hold
  Communications,  // start a communications procedure (Procedure not read)
};

struct OperatorChoice {
  Choice Kind;
  std::int32_t Procedure;  // its id
  char Channel[5];         // AbleWithChange: our channels, each one of our working channels
  char TxChannel[5];       // empty: none
  std::int32_t Mode;       // AbleWithChange: ModeTelephony or ModeData; 0: as proposed
  std::int32_t Reason;  // Unable: FirstReason to LastReason; not read for a position request
  bool Confirmed;       // go on past the warning the choice gives
  char Peer[IdentityTextSize];  // Communications: the station we work, or empty
};

// Sets `station` to run `config` from `nowMs`; gives CheckStationConfig's refusal, and leaves
// the station as it was, when the configuration cannot run.
const char* InitStation(Station& station, const StationConfig& config, std::int64_t nowMs);

// Each event below first runs the station's timers up to `nowMs` (a time before the latest
// counts as the latest), then takes the event; `actions` is cleared and then holds what to do.

// The time only. Call it by StationNextTickMs at the latest: an event sends one call at most,
// and a second one due by then goes at the next tick.
void StationTick(Station& station, std::int64_t nowMs, StationActions& actions);

// The receiver heard `call`; `clean`: its ECC checked and no symbol was in doubt.
void StationReceive(Station& station, const DecodedCall& call, bool clean, std::int64_t nowMs,
                    StationActions& actions);

// The channel is busy (DSC tones heard) or free.
void StationChannel(Station& station, bool busy, std::int64_t nowMs, StationActions& actions);

// An operator's choice; nullptr when taken, else why not ("no such procedure"), and the choice
// changed nothing. A choice that needs confirming (OperatorChoice::Confirmed) gives its
// warning as an action and as the refusal. A choice that sends a call, and Activate, make the
// procedure active; Communications starts one as StationStartCommunications does.
const char* StationChoose(Station& station, const OperatorChoice& choice, std::int64_t nowMs,
                          StationActions& actions);

struct StartedCall {
  const char* Refusal;     // nullptr when started
  std::int32_t Procedure;  // its id
};

// Starts a sending procedure for our call of `type` with `details` (their SelfId is ours
// whatever they hold), as the active procedure. A distress alert carries our position and
// the UTC time when it goes out, and repeats until acknowledged.
StartedCall StationSend(Station& station, CallType type, const MessageDetails& details,
                        std::int64_t nowMs, StationActions& actions);

// StationSend with the warnings that come before some calls: a distress relay within
// RelayWarningMs of the alert or not individually addressed, a distress acknowledgement or
// an all-ships relay acknowledgement by a ship, an acknowledgement of a call not
// individually addressed, a self-cancel. Unless `confirmed`, such a call gives its warnings
// as actions and the first one's text as the refusal, and starts nothing. StationSend takes
// every call as confirmed.
StartedCall StationSendChecked(Station& station, CallType type, const MessageDetails& details,
                               bool confirmed, std::int64_t nowMs, StationActions& actions);

// Starts a communications procedure (traffic set up without DSC) with `peer` (nine digits,
// or empty when the station is not known), active, with the termination timer; the
// operator ends it.
StartedCall StationStartCommunications(Station& station, const char* peer, std::int64_t nowMs,
                                       StationActions& actions);

// Our position from now on, for position replies and the next distress alert attempt; the
// refusal, and the position kept, when it is not on the globe.
const char* StationSetPosition(Station& station, const DecodedPosition& position);

// When the station next needs a tick; -1 when nothing is pending.
std::int64_t StationNextTickMs(const Station& station);

// The words a front end shows for a kind, a stage and an alarm: "sending", "awaiting
// acknowledgement", "distress".
const char* ProcedureKindName(ProcedureKind kind);
const char* ProcedureStageName(ProcedureStage stage);
const char* AlarmName(AlarmKind alarm);

// The procedure `id`, running or ended lately; nullptr when there is none.
const Procedure* FindProcedure(const Station& station, std::int32_t id);

// Whether the procedure's call waits for the active procedure: an automatic acknowledgement
// goes only while no other procedure is active (its stage says Waiting meanwhile).
bool WaitsForActiveProcedure(const Station& station, const Procedure& procedure);

// What a procedure shows: the time since its acknowledgement, else since its first call.
std::int64_t ProcedureElapsedMs(const Procedure& procedure, std::int64_t nowMs);

// The station's UTC time of day at `nowMs`.
UtcTime StationUtc(const Station& station, std::int64_t nowMs);

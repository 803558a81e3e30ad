// The Station window for any toolkit: the station radio (app/station_radio.h) on the sound
// input and output, and what the window shows of it as data: the received calls, newest
// first; the procedures with the options open now as buttons; the alarms with their reasons;
// the input's state and level; the latest warning. The front end feeds it time
// (PumpStation from a timer) and the operator's clicks, and draws what it holds; the list's
// copy and export come from here too. User-interface thread only, like the audio output.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/call_records.h"
#include "app/session.h"
#include "app/station_radio.h"
#include "app/station_settings.h"

// The list keeps the latest calls.
inline constexpr int MaxListedCalls = 500;
// A lost input, or one that would not open, is tried again this often.
inline constexpr std::int64_t InputRetryMs = 1000;
// How often the front end calls PumpStation: the input's blocks are 10 ms.
inline constexpr int StationPumpIntervalMs = 20;
// The level meter's floor: silence and anything quieter show as this. It shows the peak of
// what arrived, falling by MeterFallDbPerS from a peak, as a meter's needle does.
inline constexpr double MeterFloorDbfs = -90.0;
inline constexpr double MeterFallDbPerS = 20.0;

struct ReceivedCallRow {
  std::int64_t AtMs;  // the station's time when it ended
  std::string Time;   // "17:02:03" UTC
  CallColumns Columns;
  std::string Snr;    // "23.4 dB"
  std::string Level;  // "-12.0 dBFS"
  bool Damaged;       // received with errors, or fitting no call: shown, never acted on
  DecodedCall Call;
};

struct OptionButton {
  ProcedureOption Option;
  const char* Label;  // "Able to comply"
};

// The button's text of an option.
const char* OptionLabel(ProcedureOption option);

struct ProcedureRow {
  std::int32_t Id;
  std::string Kind;     // "sending", as ProcedureKindName gives it
  std::string Stage;    // "awaiting acknowledgement"
  std::string State;    // "active" (it owns the transmitter) or "on hold"
  std::string Peer;     // the station called, the caller, or the ship in distress
  std::string Call;     // the caption of its first call: "Test call"
  std::string Elapsed;  // "01:05", minutes and seconds (hours before them from one hour on)
  std::string Reason;   // Stage Unable: "108 (unable to use proposed channel)"; else empty
  std::vector<OptionButton> Buttons;  // the options open now, in the order of their flags
};

struct SoundingAlarm {
  std::int32_t Procedure;
  AlarmKind Alarm;
  std::string Reason;  // "Distress alert from 211000001"
};

enum class InputState : std::uint8_t {
  Closed,     // not opened yet, or would not open
  Listening,  // samples arrive
  Lost,       // it went away; tried again every InputRetryMs
};

struct StationModel {
  std::unique_ptr<StationRadio> Radio;
  bool Running;  // StartStationModel took the settings
  StationSettings Settings;
  std::deque<ReceivedCallRow> Calls;  // newest first
  std::vector<SoundingAlarm> Alarms;  // in the order they started
  std::string Warning;  // the station's latest warning, as the operator reads it
  std::string Status;   // the input's state, then the output's when it holds our call back
  std::string InputStatus;   // "Listening on the default input"
  std::string OutputStatus;  // empty while the output takes our calls
  InputState Input;
  bool WasLost;  // the input was lost since it was opened first: its reopening is said
  std::int64_t RetryAtMs;
  double LevelDbfs;  // the meter: MeterFloorDbfs to 0
  std::int64_t LevelAtMs;  // when the meter was last moved
  bool AlarmPlaying;  // an alarm of ours is on the output
  std::int64_t IndicationDueMs;  // a short indication waits for the output; -1 none
  // Counts every change the window shows but the meter, which moves at every pump: a front
  // end redraws the rest when it has changed.
  std::int64_t Revision;
};

// A model with nothing running: the settings at their defaults, the input closed.
void InitStationModel(StationModel& model);

// Runs the station on `settings` from `nowMs`; `utcAtZero` is the UTC time of day when the
// front end's milliseconds stood at 0. The refusal (as CheckStationConfig gives it, "Self ID
// must be nine digits") and nothing changed when the settings cannot run a station. Installs
// the session's call hand-off: every call sent from a call-group dialog then starts a
// sending procedure here.
const char* StartStationModel(StationModel& model, const StationSettings& settings,
                              std::int64_t nowMs, const UtcTime& utcAtZero);

// The window has opened: the settings the store keeps, and the station started on them when
// they hold our identity; else the status asks for it. Once running, it stays so.
void OpenStationWindow(StationModel& model, const SettingsStore& store, std::int64_t nowMs,
                       const UtcTime& utcAtZero);

// The window's Apply: the station started on `settings`, or changed to them while it runs
// (ApplyStationSettings), and the settings kept in `store` once taken; the refusal, and
// nothing kept, when they cannot run a station.
const char* ApplyStationWindowSettings(StationModel& model, const StationSettings& settings,
                                       SettingsStore& store, std::int64_t nowMs,
                                       const UtcTime& utcAtZero);

// What the alarm line shows: the reasons of the alarms sounding, in the order they started,
// between "; "; empty when none sounds.
std::string StationAlarmText(const StationModel& model);

// Ends the station: the hand-off removed, the input closed.
void StopStationModel(StationModel& model);

// New settings while it runs: a new identity or role starts the station afresh (its
// procedures end with it), a new position or set of automatic acknowledgements applies at
// once, a new input is opened at the next pump. The refusal, and nothing changed, when they
// cannot run a station.
const char* ApplyStationSettings(StationModel& model, const StationSettings& settings,
                                 std::int64_t nowMs);

// The front end's timer: the input opened or reopened when due, every block it has read into
// the station, the meter, the end of our call or alarm on the output, the station's time, and
// the next alarm sound when the output is free of calls.
void PumpStation(StationModel& model, std::int64_t nowMs);

// What an option needs beside the procedure.
struct OptionDetails {
  char Channel[5];    // AbleWithChange: the channel we propose ("06")
  char TxChannel[5];  // AbleWithChange: a second one; empty: none
  std::int32_t Reason;  // Unable: FirstReason to LastReason
  bool Confirmed;       // the operator confirmed the warning the option gave
};

struct OptionOutcome {
  const char* Refusal;  // nullptr when taken
  bool NeedsConfirm;    // Refusal is a warning: the option is taken when chosen Confirmed
};

// The operator clicked `option` of procedure `id`: the station composes and sends its call.
OptionOutcome ChooseStationOption(StationModel& model, std::int32_t id, ProcedureOption option,
                                  const OptionDetails& details, std::int64_t nowMs);

// Silences every alarm and indication sounding.
void SilenceStationAlarms(StationModel& model, std::int64_t nowMs);

// Our call of `type` with `details` as a sending procedure; the refusal, or nullptr.
const char* SendStationCall(StationModel& model, CallType type, const MessageDetails& details,
                            std::int64_t nowMs);

// The procedures running now, in the order they started.
std::vector<ProcedureRow> StationProcedureRows(const StationModel& model, std::int64_t nowMs);

// The full record of row `index` of the list: the call's line, then one line per field as
// "name: value" (every field of its JSON record, the symbols among them); empty for no row.
std::string ReceivedCallRecord(const StationModel& model, int index);

// The list as CSV, a header line first, in the list's order: time, from, to, call, channel,
// position, SNR, level, damaged; fields with a comma, a quote or a line end quoted.
std::string ReceivedCallsCsv(const StationModel& model);

// The list as JSON lines, in the list's order, each as the command line's log writes a call
// received: {"utc":"17:02:03.456","ms":...,"direction":"received","clean":true,"call":{...}}.
std::string ReceivedCallsJsonLines(const StationModel& model);

// The reasons "unable to comply" may give, FirstReason to LastReason, with their words.
struct ReasonChoice {
  std::int32_t Reason;
  const char* Text;  // "unable to use proposed channel"
};
std::vector<ReasonChoice> UnableReasons();

// The Station window's behaviour: the station radio on the sound card, and the lists it shows.
#include "app/station_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "encoding/symbol_vocabulary.h"
#include "synthesis/test_signals.h"

namespace {

// The model whose station takes the dialogs' calls; one at a time.
StationModel* handOffModel = nullptr;
// The hand-off function's signature has no time argument, so HandOff passes this value on to
// SendStationCall.
std::int64_t handOffMs = 0;  // the time of the latest pump, for a call handed off

struct OptionName {
  ProcedureOption Option;
  const char* Label;
};
// StationProcedureRows walks this table to build a row's buttons, so the order here is the order
// of the buttons.
constexpr OptionName OptionNames[] = {
    {OptionAble, "Able to comply"},
    {OptionAbleWithChange, "Able with a change of channel or mode"},
    {OptionUnable, "Unable to comply"},
    {OptionResend, "Resend"},
    {OptionPause, "Pause"},
    {OptionCancel, "Cancel the alert"},
    {OptionEnd, "End"},
    {OptionSilence, "Silence"},
    {OptionActivate, "Make active"},
    {OptionHold, "Put on hold"},
};

// ChooseStationOption translates an option through this table and answers "no such option" for one
// that is not in it. A new option needs an entry both here and in OptionNames.
constexpr struct {
  ProcedureOption Option;
  Choice Kind;
} OptionChoices[] = {
    {OptionAble, Choice::Able},       {OptionAbleWithChange, Choice::AbleWithChange},
    {OptionUnable, Choice::Unable},   {OptionResend, Choice::Resend},
    {OptionPause, Choice::Pause},     {OptionCancel, Choice::Cancel},
    {OptionEnd, Choice::End},         {OptionSilence, Choice::Silence},
    {OptionActivate, Choice::Activate}, {OptionHold, Choice::Hold},
};

// The alarms' sounds: the two-tone distress alarm (2200 Hz then 1300 Hz, 250 ms each), the
// urgency alarm (2200 Hz for 250 ms, then 250 ms of silence), each twice a buffer, so that a
// call to send waits for one second at most; and the short indication, one 250 ms tone.
constexpr double AlarmHighHz = 2200.0;
constexpr double AlarmLowHz = 1300.0;
constexpr double AlarmStepS = 0.25;
constexpr int AlarmCycles = 2;

// Fills the buffer from its start and returns the number of samples written. Distress and urgency
// take 2 cycles of 2 steps of 0.25 s, one second in all; the indication takes a single step. The
// caller must know that the output is not reading the buffer.
std::int32_t RenderAlarm(AlarmKind alarm, SampleBuffer& buffer) {
  const double peak = DefaultAmplitude * FullScale;
  const auto step = static_cast<std::int32_t>(AlarmStepS * SampleRateHz);
  std::int16_t* out = buffer.Samples;
  if (alarm == AlarmKind::Indication) {
    return GenerateTone(AlarmHighHz, AlarmStepS, SampleRateHz, peak, out, SampleBufferCapacity);
  }
  std::int32_t n = 0;
  for (int cycle = 0; cycle < AlarmCycles; ++cycle) {
    n += GenerateTone(AlarmHighHz, AlarmStepS, SampleRateHz, peak, out + n, step);
    if (alarm == AlarmKind::Distress) {
      n += GenerateTone(AlarmLowHz, AlarmStepS, SampleRateHz, peak, out + n, step);
    } else {
      // The session's buffer still holds whatever was rendered before, so the silent half has to
      // be written as zeros and counted like a tone.
      std::memset(out + n, 0, sizeof *out * step);
      n += step;
    }
  }
  return n;
}

// `format` must consume exactly one double. Text longer than the array is cut by snprintf, not
// overrun.
std::string Printed(const char* format, double value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string ClockText(const Station& st, std::int64_t ms, bool withMs) {
  const UtcTime t = StationUtc(st, ms);
  char text[24];
  if (withMs) {
    // The remainder of a negative number is negative in C++, so 1000 is added before the second
    // remainder: -1 ms gives 999, and 1234 ms gives 234.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.Hour, t.Minute, t.Second,
                  static_cast<int>(((ms % 1000) + 1000) % 1000));
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  }
  return text;
}

// Hours appear only from 3600 s on: 65000 ms gives "01:05" and 3725000 ms gives "1:02:05". A
// negative time shows as "00:00".
std::string ElapsedText(std::int64_t ms) {
  const std::int64_t s = ms < 0 ? 0 : ms / 1000;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  }
  return text;
}

std::string ReasonText(DscSymbol reason) {
  const char* word = SymbolWord(InReason, reason);
  return std::to_string(reason) + (word != nullptr ? std::string(" (") + word + ")" : "");
}

std::string FirstCallCaption(const Procedure& p) {
  const CallCatalogueRow* row = FindCall(p.Request);
  return row != nullptr ? row->Caption : "";
}

// The text is composed when the alarm starts and kept in its SoundingAlarm. If the procedure is
// not found, only the alarm's name remains.
std::string AlarmReason(const Station& st, std::int32_t id, AlarmKind alarm) {
  std::string reason = AlarmName(alarm);
  if (const Procedure* p = FindProcedure(st, id)) {
    reason += ": " + FirstCallCaption(*p);
    if (p->Peer[0] != '\0') reason += std::string(" from ") + p->Peer;
  }
  if (!reason.empty()) {
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char first.
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}

// Whatever alters what the window shows ends here, so a reader can compare Revision with the value
// it last saw to know whether to redraw.
void Changed(StationModel& m) { ++m.Revision; }

// One part of the status line, the input's or the output's, from now on.
void SetStatus(StationModel& m, std::string StationModel::*part, const std::string& text) {
  // A retry that fails again sets the same text. Returning here keeps Revision still, so nothing
  // is redrawn for it.
  if (m.*part == text) return;
  m.*part = text;
  m.Status = m.InputStatus;
  if (!m.InputStatus.empty() && !m.OutputStatus.empty()) m.Status += "; ";
  m.Status += m.OutputStatus;
  Changed(m);
}

// The radio's hook for sending a call. Busy is returned both while our alarm sounds and when the
// output takes no buffer; only the second changes the status line, and the next call that plays
// clears that text.
PlayOutcome PlayCall(void* owner, const PreparedCall& call, std::int64_t) {
  StationModel& m = *static_cast<StationModel*>(owner);
  // Our own alarm ends within a second: the call waits for it without a word.
  if (m.AlarmPlaying) return PlayOutcome::Busy;
  if (PlayBitStreamNow(TheSession(), call.Bits, DefaultAmplitude) < 0) {
    SetStatus(m, &StationModel::OutputStatus,
              "the sound output is busy or cannot be opened: our call waits");
    return PlayOutcome::Busy;
  }
  SetStatus(m, &StationModel::OutputStatus, "");
  return PlayOutcome::Played;
}

// The radio's hook for a decoded call. Rows go in at the front, so index 0 is the newest, and the
// oldest is dropped once the list exceeds MaxListedCalls. An index kept by a caller therefore
// shifts with each new call.
void Heard(void* owner, const DecodedCall& call, bool clean, std::int64_t ms) {
  StationModel& m = *static_cast<StationModel*>(owner);
  ReceivedCallRow row;
  row.AtMs = ms;
  row.Time = ClockText(m.Radio->St, ms, false);
  row.Columns = CallColumnsOf(call);
  row.Snr = Printed("%.1f dB", call.SnrDb);
  row.Level = Printed("%.1f dBFS", call.LevelDbfs);
  row.Damaged = !clean;
  row.Call = call;
  m.Calls.push_front(row);
  if (m.Calls.size() > MaxListedCalls) m.Calls.pop_back();
  Changed(m);
}

// The radio's hook for the station's actions. It keeps Alarms at one entry per procedure, which
// SoundAlarms then turns into sound; nothing is played from here.
void Acted(void* owner, const StationAction& a) {
  StationModel& m = *static_cast<StationModel*>(owner);
  switch (a.Kind) {
    case ActionKind::AlarmStart: {
      bool listed = false;
      // A repeated start for a procedure already listed leaves its entry and reason as they are,
      // so StationAlarmText does not name it twice.
      for (const SoundingAlarm& s : m.Alarms) listed = listed || s.Procedure == a.Procedure;
      if (!listed) {
        m.Alarms.push_back(
            SoundingAlarm{a.Procedure, a.Alarm, AlarmReason(m.Radio->St, a.Procedure, a.Alarm)});
      }
      // An indication is sounded once, so it is remembered here apart from the list. SoundAlarms
      // tests only whether the value is negative, with -1 meaning none due.
      if (a.Alarm == AlarmKind::Indication) m.IndicationDueMs = a.AtMs;
      break;
    }
    case ActionKind::AlarmStop:
    case ActionKind::ProcedureEnded:
      std::erase_if(m.Alarms, [&](const SoundingAlarm& s) { return s.Procedure == a.Procedure; });
      break;
    case ActionKind::Warning:
      m.Warning = WarningText(a.Warning);
      if (a.Procedure != 0) {
        m.Warning = "Procedure " + std::to_string(a.Procedure) + ": " + m.Warning;
      }
      break;
    default:
      break;
  }
  Changed(m);
}

const char* HandOff(CallType type, const MessageDetails& details) {
  if (handOffModel == nullptr) return "the station is not running";
  return SendStationCall(*handOffModel, type, details, handOffMs);
}

// Starts from the defaults for the identity and lays the operator's choices over them. The sound
// input is not part of the configuration: OpenInput reads it from the model's settings.
StationConfig ConfigOf(const StationSettings& s, const UtcTime& utcAtZero) {
  StationConfig c = DefaultStationConfig(s.SelfId);
  c.Role = s.Role;
  c.Position = s.Position;
  c.AutoAck = s.AutoAck;
  c.UtcAtZero = utcAtZero;
  return c;
}

// Opens the input the settings name; its state and the status line say how it went.
void OpenInput(StationModel& m, std::int64_t nowMs) {
  // On failure Input keeps its state, Closed or Lost, and RetryAtMs moves on, so PumpStation tries
  // again later. The kept state also picks the wording: a lost input is reported as lost, not as
  // one never opened.
  const int status = OpenAudioInput(m.Settings.Input);
  const std::string name = m.Settings.Input[0] != '\0' ? m.Settings.Input : "the default input";
  if (status == AudioInputOk) {
    SetStatus(m, &StationModel::InputStatus,
              (m.WasLost ? "The sound input is back: listening again on " : "Listening on ") +
                  name);
    m.Input = InputState::Listening;
  } else {
    SetStatus(m, &StationModel::InputStatus,
              (status == AudioInputNoSuchSource ? "No such sound input: " + name
                                                : "The sound input cannot be opened: " + name) +
                  (m.Input == InputState::Lost ? " (lost; reopened when it comes back)"
                                               : " (tried again every second)"));
    m.RetryAtMs = nowMs + InputRetryMs;
  }
}

// Feeds the radio with the blocks waiting and updates the level meter from their highest peak. A
// negative read closes the input, marks it Lost and drops the meter to its floor; PumpStation
// reopens it after InputRetryMs.
void ReadInput(StationModel& m, std::int64_t nowMs) {
  std::int16_t block[StationBlockSamples];
  int peak = 0;
  bool any = false;
  // At most a second's worth a pump: a front end that fell behind catches up over a few.
  for (int i = 0; i < 100; ++i) {
    const int n = ReadAudioInput(block, StationBlockSamples, 0);
    if (n < 0) {
      CloseAudioInput();
      m.Input = InputState::Lost;
      m.WasLost = true;
      SetStatus(m, &StationModel::InputStatus,
                "The sound input was lost: reopened when it comes back");
      m.RetryAtMs = nowMs + InputRetryMs;
      m.LevelDbfs = MeterFloorDbfs;
      m.LevelAtMs = nowMs;
      return;
    }
    if (n == 0) break;
    any = true;
    // The sample is widened to int before abs, because the magnitude of -32768 does not fit in 16
    // bits.
    for (int j = 0; j < n; ++j) peak = std::max(peak, std::abs(static_cast<int>(block[j])));
    FeedStationRadio(*m.Radio, block, n, nowMs);
  }
  // Nothing arriving falls as silence does.
  const double level =
      any && peak > 0 ? 20.0 * std::log10(peak / FullScale) : MeterFloorDbfs;
  // The meter jumps up at once but falls at a fixed rate based on elapsed time, not on the number
  // of pumps: 500 ms after the last update it may have dropped by half of MeterFallDbPerS.
  const double fallen =
      m.LevelDbfs - MeterFallDbPerS * static_cast<double>(nowMs - m.LevelAtMs) / 1000.0;
  const double shown = std::max({level, fallen, MeterFloorDbfs});
  m.LevelAtMs = nowMs;
  m.LevelDbfs = shown;
}

void SoundAlarms(StationModel& m) {
  const StationRadio& r = *m.Radio;
  // Calls go before alarms: nothing is started while a call plays or one is pending. As each alarm
  // buffer is short, a call that arrives during one soon gets its turn.
  if (m.AlarmPlaying || r.Playing || r.Pending.Symbols.Count > 0) return;
  AlarmKind alarm = AlarmKind::None;
  for (const SoundingAlarm& s : m.Alarms) {
    // Distress outranks urgency wherever the two stand in the list. Indications in the list are
    // passed over here, since they sound through IndicationDueMs.
    if (s.Alarm == AlarmKind::Distress) alarm = AlarmKind::Distress;
    if (s.Alarm == AlarmKind::Urgency && alarm != AlarmKind::Distress) alarm = AlarmKind::Urgency;
  }
  if (alarm == AlarmKind::None && m.IndicationDueMs >= 0) alarm = AlarmKind::Indication;
  // The output must be free before RenderAlarm runs, because rendering writes into the same buffer
  // that the sound card reads while it plays.
  if (alarm == AlarmKind::None || !OutputTakesBufferNow()) return;
  Session& session = TheSession();
  if (PlaySessionSamplesNow(session, RenderAlarm(alarm, session.Samples)) < 0) return;
  m.AlarmPlaying = true;
  // Distress and urgency stay in Alarms and so sound again after each buffer until they are
  // stopped. The indication is cleared only once it was handed over, so one that found the output
  // busy is still due.
  if (alarm == AlarmKind::Indication) m.IndicationDueMs = -1;
}

}  // namespace

const char* OptionLabel(ProcedureOption option) {
  for (const OptionName& o : OptionNames) {
    if (o.Option == option) return o.Label;
  }
  return "";
}

void InitStationModel(StationModel& m) {
  // An existing radio is kept, so a second call resets the model's own fields but not the radio's
  // contents.
  if (!m.Radio) m.Radio = std::make_unique<StationRadio>();
  m.Running = false;
  m.Settings = DefaultStationSettings();
  m.Calls.clear();
  m.Alarms.clear();
  m.Warning.clear();
  m.Status.clear();
  m.InputStatus.clear();
  m.OutputStatus.clear();
  m.Input = InputState::Closed;
  m.WasLost = false;
  m.RetryAtMs = 0;
  m.LevelDbfs = MeterFloorDbfs;
  m.LevelAtMs = 0;
  m.AlarmPlaying = false;
  m.IndicationDueMs = -1;
  m.Revision = 0;
}

const char* StartStationModel(StationModel& m, const StationSettings& settings,
                              std::int64_t nowMs, const UtcTime& utcAtZero) {
  if (!m.Radio) InitStationModel(m);
  const StationConfig config = ConfigOf(settings, utcAtZero);
  // The hooks hold the address of the model, so it must neither move nor be destroyed while the
  // radio can still call them.
  const StationRadioHooks hooks{&m, PlayCall, Heard, Acted};
  // Nothing in the model has been changed at this point except a first initialisation, so a
  // refusal leaves the settings and the call hand-off as they were.
  if (const char* refusal = StartStationRadio(*m.Radio, config, hooks, nowMs)) return refusal;
  m.Settings = settings;
  m.Running = true;
  m.Alarms.clear();
  // The input is not opened here. With the retry time set to now, the next PumpStation opens it,
  // and a failure follows the same path as any later one.
  m.RetryAtMs = nowMs;
  handOffModel = &m;
  handOffMs = nowMs;
  SetCallHandOff(HandOff);
  Changed(m);
  return nullptr;
}

void OpenStationWindow(StationModel& m, const SettingsStore& store, std::int64_t nowMs,
                       const UtcTime& utcAtZero) {
  if (m.Running) return;
  const StationSettings settings = LoadStationSettings(store);
  // The stored settings are put in the model before the start is tried, so the window can show
  // them even when the station does not start.
  m.Settings = settings;
  if (settings.SelfId[0] == '\0' || StartStationModel(m, settings, nowMs, utcAtZero) != nullptr) {
    SetStatus(m, &StationModel::InputStatus,
              "Enter our nine-digit Self ID and Apply to start the station");
  }
  Changed(m);
}

const char* ApplyStationWindowSettings(StationModel& m, const StationSettings& settings,
                                       SettingsStore& store, std::int64_t nowMs,
                                       const UtcTime& utcAtZero) {
  const char* refusal = m.Running ? ApplyStationSettings(m, settings, nowMs)
                                  : StartStationModel(m, settings, nowMs, utcAtZero);
  // Only settings that the station accepted are stored, so a refused entry does not come back in
  // the next run.
  if (refusal == nullptr) SaveStationSettings(settings, store);
  return refusal;
}

std::string StationAlarmText(const StationModel& m) {
  std::string text;
  for (const SoundingAlarm& a : m.Alarms) {
    if (!text.empty()) text += "; ";
    text += a.Reason;
  }
  return text;
}

void StopStationModel(StationModel& m) {
  // Another model may have been started since and taken over the hand-off, in which case it must
  // stay installed.
  if (handOffModel == &m) {
    SetCallHandOff(nullptr);
    handOffModel = nullptr;
  }
  if (m.Input != InputState::Closed) CloseAudioInput();
  m.Input = InputState::Closed;
  m.Running = false;
  Changed(m);
}

const char* ApplyStationSettings(StationModel& m, const StationSettings& s, std::int64_t nowMs) {
  if (!m.Running) return "the station is not running";
  Station& st = m.Radio->St;
  // A new identity or role needs the radio started afresh. Other changes are made in the running
  // station, so that its procedures go on.
  const bool restart = std::strcmp(s.SelfId, m.Settings.SelfId) != 0 || s.Role != m.Settings.Role;
  if (restart) {
    // The running station's time reference is carried over, so its clock does not jump when it
    // restarts.
    const StationConfig config = ConfigOf(s, st.Config.UtcAtZero);
    if (const char* refusal = StartStationRadio(*m.Radio, config, m.Radio->Hooks, nowMs)) {
      return refusal;
    }
    m.Alarms.clear();
  } else {
    // A known position goes through StationSetPosition, which can refuse it; "no position" is
    // simply stored. The refusal returns before m.Settings is replaced.
    if (s.Position.Known) {
      if (const char* refusal = StationSetPosition(st, s.Position)) return refusal;
    } else {
      st.Config.Position = s.Position;
    }
    st.Config.AutoAck = s.AutoAck;
  }
  // Closing the old input and making the retry due now lets the next pump open the new one.
  // WasLost is cleared because the new input is a different source and must not be announced as
  // being back.
  if (std::strcmp(s.Input, m.Settings.Input) != 0 && m.Input != InputState::Closed) {
    CloseAudioInput();
    m.Input = InputState::Closed;
    m.WasLost = false;
    m.RetryAtMs = nowMs;
  }
  m.Settings = s;
  Changed(m);
  return nullptr;
}

// Must be called regularly, as nothing else here ends playback, reads the input or sounds alarms.
// The order matters: a finished call is ended before new blocks are read, and alarms come last, so
// that a call started in this pump goes ahead of them.
void PumpStation(StationModel& m, std::int64_t nowMs) {
  if (!m.Running) return;
  handOffMs = nowMs;
  StationRadio& r = *m.Radio;
  if (m.Input != InputState::Listening && nowMs >= m.RetryAtMs) OpenInput(m, nowMs);
  if (r.Playing && IsAudioOutputReady()) EndStationPlayback(r, nowMs);
  // A server that takes a buffer and never ends it would keep the receiver muted for good.
  if (r.Playing && nowMs - r.PlayedMs > StationPlaybackMostMs + AudioOutputLatencyMs()) {
    EndStationPlayback(r, nowMs);
    SetStatus(m, &StationModel::OutputStatus,
              "our call did not finish playing: the sound output does not answer");
  }
  if (m.AlarmPlaying && IsAudioOutputReady()) m.AlarmPlaying = false;
  if (m.Input == InputState::Listening) ReadInput(m, nowMs);
  // With no samples, this still gives the radio the current time, even when the input is closed or
  // delivered nothing.
  FeedStationRadio(r, nullptr, 0, nowMs);
  SoundAlarms(m);
}

OptionOutcome ChooseStationOption(StationModel& m, std::int32_t id, ProcedureOption option,
                                  const OptionDetails& details, std::int64_t nowMs) {
  if (!m.Running) return OptionOutcome{"the station is not running", false};
  OperatorChoice choice{};
  choice.Procedure = id;
  bool known = false;
  for (const auto& c : OptionChoices) {
    if (c.Option == option) {
      choice.Kind = c.Kind;
      known = true;
    }
  }
  if (!known) return OptionOutcome{"no such option", false};
  CopyField(choice.Channel, details.Channel);
  CopyField(choice.TxChannel, details.TxChannel);
  choice.Reason = details.Reason;
  choice.Confirmed = details.Confirmed;
  StationRadio& r = *m.Radio;
  const char* refusal = StationChoose(r.St, choice, nowMs, r.Actions);
  bool warned = false;
  for (int i = 0; i < r.Actions.Count; ++i) {
    const StationAction& a = r.Actions.Items[i];
    // A refusal counts as a warning that can be confirmed only when the station also issued a
    // Warning action with the same text. This has to be found out before HandleStationActions is
    // given the list.
    warned = warned || (a.Kind == ActionKind::Warning && refusal != nullptr &&
                        std::strcmp(WarningText(a.Warning), refusal) == 0);
  }
  HandleStationActions(r);
  Changed(m);
  return OptionOutcome{refusal, warned};
}

void SilenceStationAlarms(StationModel& m, std::int64_t nowMs) {
  // Silencing an alarm can lead back to Acted, which erases from m.Alarms, so the loop runs over a
  // copy.
  const std::vector<SoundingAlarm> sounding = m.Alarms;
  OptionDetails none{};
  for (const SoundingAlarm& s : sounding) {
    ChooseStationOption(m, s.Procedure, OptionSilence, none, nowMs);
  }
  // Entries whose silencing was refused are removed as well, so the operator's one action stops
  // every listed sound.
  m.Alarms.clear();
  m.IndicationDueMs = -1;
  Changed(m);
}

const char* SendStationCall(StationModel& m, CallType type, const MessageDetails& details,
                            std::int64_t nowMs) {
  if (!m.Running) return "the station is not running";
  StationRadio& r = *m.Radio;
  const StartedCall started = StationSend(r.St, type, details, nowMs, r.Actions);
  HandleStationActions(r);
  Changed(m);
  return started.Refusal;
}

std::vector<ProcedureRow> StationProcedureRows(const StationModel& m, std::int64_t nowMs) {
  std::vector<ProcedureRow> rows;
  if (!m.Radio) return rows;
  const Station& st = m.Radio->St;
  for (const Procedure& p : st.Procedures) {
    // An id of 0 marks an entry of the table that holds no procedure.
    if (p.Id == 0) continue;
    ProcedureRow row;
    row.Id = p.Id;
    row.Kind = ProcedureKindName(p.Kind);
    row.Stage = ProcedureStageName(p.Stage);
    row.State = p.Active ? "active" : "on hold";
    row.Peer = p.Peer;
    row.Call = FirstCallCaption(p);
    row.Elapsed = ElapsedText(ProcedureElapsedMs(p, nowMs));
    if (p.Stage == ProcedureStage::Unable) row.Reason = ReasonText(p.UnableReason);
    for (const OptionName& o : OptionNames) {
      if ((p.Options & o.Option) != 0) row.Buttons.push_back(OptionButton{o.Option, o.Label});
    }
    rows.push_back(row);
  }
  // Rows are ordered by id, not by their place in the station's table, so the list keeps one order
  // whichever entry a procedure occupies.
  std::sort(rows.begin(), rows.end(),
            [](const ProcedureRow& a, const ProcedureRow& b) { return a.Id < b.Id; });
  return rows;
}

namespace {

// The "key":value pairs of one JSON object on a line, split at its top-level commas.
std::vector<std::pair<std::string, std::string>> JsonPairs(const std::string& json) {
  // Values stay raw JSON, with strings still quoted and nested parts whole: {"a":1,"b":[2,3]}
  // gives a with 1 and b with [2,3]. A piece that does not begin with a quote is dropped, so the
  // input must have no blank before a key.
  std::vector<std::pair<std::string, std::string>> pairs;
  int depth = 0;
  bool inString = false;
  std::string piece;
  const auto take = [&] {
    const std::size_t colon = piece.find("\":");
    if (piece.size() > 2 && piece[0] == '"' && colon != std::string::npos) {
      pairs.emplace_back(piece.substr(1, colon - 1), piece.substr(colon + 2));
    }
    piece.clear();
  };
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      piece += c;
      // The character after a backslash is taken along unseen, so an escaped quote does not end
      // the string.
      if (c == '\\' && i + 1 < json.size()) {
        piece += json[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    // Depth has already been updated, so the outer opening brace arrives here as 1 and is dropped,
    // while a nested one arrives as 2 and is kept in its value. Commas inside nested parts are
    // kept in the same way.
    if (depth == 1 && (c == '{' || c == ',')) {
      if (c == ',') take();
      continue;
    }
    if (depth == 0 && c == '}') {
      take();
      continue;
    }
    if (c != '\n') piece += c;
  }
  return pairs;
}

// A field is quoted only if it holds a comma, a quote or a line break, and inner quotes are
// doubled: a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

CallPlace PlaceOf(const ReceivedCallRow& row) {
  // The cast makes the division fractional: a call starting half a second's worth of samples in
  // gives 0.5, where whole-number division could give 0.
  return CallPlace{static_cast<double>(row.Call.FirstSample) / SampleRateHz, row.Call.FirstSample};
}

}  // namespace

std::string ReceivedCallRecord(const StationModel& m, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m.Calls.size()) return "";
  const ReceivedCallRow& row = m.Calls[static_cast<std::size_t>(index)];
  std::string record = CallText(row.Call);
  for (const auto& [key, value] : JsonPairs(CallJson(row.Call, PlaceOf(row)))) {
    record += key + ": " + value + "\n";
  }
  return record;
}

std::string ReceivedCallsCsv(const StationModel& m) {
  std::string csv = "time,from,to,call,channel,position,snr_db,level_dbfs,damaged\r\n";
  for (const ReceivedCallRow& row : m.Calls) {
    const CallColumns& c = row.Columns;
    // The order must match the header line above. The numbers are printed again without their
    // units, since the header names them and row.Snr and row.Level carry "dB" and "dBFS".
    const std::string fields[] = {row.Time,  c.From,     c.To,
                                  c.Caption, c.Channel,  c.Position,
                                  Printed("%.1f", row.Call.SnrDb),
                                  Printed("%.1f", row.Call.LevelDbfs),
                                  row.Damaged ? "yes" : "no"};
    std::string line;
    for (const std::string& f : fields) {
      // The address comparison puts a comma before every field but the first even when the line is
      // still empty, so an empty first field does not shift the columns.
      if (!line.empty() || &f != &fields[0]) line += ',';
      line += CsvField(f);
    }
    csv += line + "\r\n";
  }
  return csv;
}

std::string ReceivedCallsJsonLines(const StationModel& m) {
  std::string lines;
  for (const ReceivedCallRow& row : m.Calls) {
    // Line breaks at the end of the call's JSON are removed, because it is embedded in a larger
    // object that has to stay on one line.
    std::string call = CallJson(row.Call, PlaceOf(row));
    while (!call.empty() && call.back() == '\n') call.pop_back();
    lines += "{\"utc\":\"" + ClockText(m.Radio->St, row.AtMs, true) + "\",\"ms\":" +
             std::to_string(row.AtMs) + ",\"direction\":\"received\",\"clean\":" +
             (row.Damaged ? "false" : "true") + ",\"call\":" + call + "}\n";
  }
  return lines;
}

std::vector<ReasonChoice> UnableReasons() {
  std::vector<ReasonChoice> reasons;
  // Symbols in the range that have no word are skipped, so a choice's position in the list is not
  // its symbol; use the symbol stored in the entry.
  for (DscSymbol r = FirstReason; r <= LastReason; ++r) {
    const char* word = SymbolWord(InReason, r);
    if (word != nullptr) reasons.push_back(ReasonChoice{r, word});
  }
  return reasons;
}

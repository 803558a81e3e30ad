// The Station window's layer: the received calls and the procedures as data after calls and
// choices, the options each kind of call offers, the alarms, the settings' round trip, the
// export, and the station on the test sound input and output.
#include "app/station_model.h"
#include "app/station_cells.h"
#include "app/station_window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "decoding/receiver.h"
#include "synthesis/fsk_modulator.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/fakes/fake_audio_input.h"
#include "tests/station/station_harness.h"

namespace {

std::vector<DecodedCall> Decode(const std::vector<std::int16_t>& samples);

class MapStore : public SettingsStore {
 public:
  bool Read(const char* key, std::string& value) const override {
    const auto it = Values.find(key);
    if (it == Values.end()) return false;
    value = it->second;
    return true;
  }
  void Write(const char* key, const std::string& value) override { Values[key] = value; }
  std::map<std::string, std::string> Values;
};

class StationModelTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    FakeAudioInputReset();
    InitStationModel(model);
  }
  void TearDown() override {
    StopStationModel(model);
    LayerTest::TearDown();
  }

  void Start(std::uint32_t autoAck = AutoAckTest, StationRole role = StationRole::Ship) {
    StationSettings s = DefaultStationSettings();
    CopyField(s.SelfId, role == StationRole::Coast ? UsCoast : Us);
    s.Role = role;
    s.AutoAck = autoAck;
    ASSERT_EQ(StartStationModel(model, s, 0, Noon), nullptr);
  }

  // A call as the receiver hands it to the radio, at `ms`.
  void Hear(const DecodedCall& call, bool clean, std::int64_t ms) {
    StationRadio& r = *model.Radio;
    r.Hooks.Heard(r.Hooks.Owner, call, clean, ms);
    StationReceive(r.St, call, clean, ms, r.Actions);
    HandleStationActions(r);
  }

  // Pumps every 20 ms up to `untilMs`, each buffer the output takes finished at once: the
  // calls in it kept in `sent`, the rest (the alarms) in `sounded`.
  void PumpUntil(std::int64_t untilMs) {
    for (; now <= untilMs; now += StationPumpIntervalMs) {
      PumpStation(model, now);
      if (FakeAudioDeviceHasPending()) {
        const std::vector<std::int16_t> samples = FakeAudioDevice().LastWritten;
        const std::vector<DecodedCall> calls = Decode(samples);
        if (calls.empty()) sounded.push_back(samples);
        if (!calls.empty()) played = samples;
        sent.insert(sent.end(), calls.begin(), calls.end());
        FinishPlaying();
      }
    }
  }

  const ProcedureRow* Row(std::int32_t id) {
    rows = StationProcedureRows(model, now);
    for (const ProcedureRow& r : rows) {
      if (r.Id == id) return &r;
    }
    return nullptr;
  }

  std::vector<std::string> Labels(std::int32_t id) {
    std::vector<std::string> labels;
    if (const ProcedureRow* r = Row(id)) {
      for (const OptionButton& b : r->Buttons) labels.push_back(b.Label);
    }
    return labels;
  }

  StationModel model;
  std::int64_t now = 0;
  std::vector<ProcedureRow> rows;
  std::vector<DecodedCall> sent;
  std::vector<std::int16_t> played;  // the samples of the last call the output took
  std::vector<std::vector<std::int16_t>> sounded;
};

// Every call the receiver finds in `samples`.
std::vector<DecodedCall> Decode(const std::vector<std::int16_t>& samples) {
  auto rx = std::make_unique<Receiver>();
  InitReceiver(*rx);
  std::vector<DecodedCall> calls(8);
  std::vector<std::int16_t> padded = samples;
  padded.resize(samples.size() + 48000, 0);  // the receiver reports a call after its end
  std::vector<DecodedCall> found;
  for (std::size_t at = 0; at < padded.size();) {
    const FeedResult f = FeedReceiver(*rx, padded.data() + at,
                                      static_cast<std::int32_t>(padded.size() - at), calls.data(), 8);
    at += static_cast<std::size_t>(f.Consumed);
    for (int i = 0; i < f.Calls; ++i) found.push_back(calls[static_cast<std::size_t>(i)]);
    if (f.Consumed == 0) break;
  }
  return found;
}

std::vector<std::int16_t> Samples(CallType type, const MessageDetails& d) {
  const PreparedCall c = PrepareCall(type, d, Noon);
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t n = RenderBitStream(c.Bits, DefaultAmplitude, *buffer);
  std::vector<std::int16_t> samples(4800, 0);  // 100 ms of silence before the call
  samples.insert(samples.end(), buffer->Samples, buffer->Samples + n);
  samples.resize(samples.size() + 48000, 0);  // and a second after it, as an input goes on
  return samples;
}

TEST_F(StationModelTest, ListsCallsNewestFirstAndTheProceduresTheyStart) {
  Start(AutoAckTest);
  MessageDetails routine = Details(Ship, Us);
  CopyField(routine.Channel, "06");
  Hear(Heard(CallType::TestCall, Details(Coast, Us)), true, 1000);
  Hear(Heard(CallType::RoutineIndividual, routine), true, 2000);
  DecodedCall damaged = Heard(CallType::RoutineIndividual, Details("232000009", Us));
  damaged.Kind = RecordKind::Damaged;
  damaged.DoubtfulSymbols = 1u << 9;  // the caller's third and fourth digits
  Hear(damaged, false, 3000);

  ASSERT_EQ(model.Calls.size(), 3u);
  struct Expect {
    const char* Time;
    const char* Caption;
    const char* From;
    const char* To;
    const char* Channel;
    bool Damaged;
  };
  const Expect expected[] = {
      {"12:00:03", "Individual call", "23??00009", "211000001", "", true},
      {"12:00:02", "Individual call", "232000002", "211000001", "06", false},
      {"12:00:01", "Test call", "002320003", "211000001", "", false},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ReceivedCallRow& row = model.Calls[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.Time, expected[i].Time);
    EXPECT_EQ(row.Columns.Caption, expected[i].Caption);
    EXPECT_EQ(row.Columns.From, expected[i].From);
    EXPECT_EQ(row.Columns.To, expected[i].To);
    EXPECT_EQ(row.Columns.Channel, expected[i].Channel);
    EXPECT_EQ(row.Damaged, expected[i].Damaged);
  }

  // The test call was answered by itself (its procedure then ended by itself), the routine
  // call waits for the operator, and the damaged one offers no acknowledgement.
  const std::vector<DecodedCall> replies = Decode(FakeAudioDevice().LastWritten);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].Type, CallType::TestAck);
  rows = StationProcedureRows(model, 5000);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Call, "Individual call");
  EXPECT_EQ(rows[0].Peer, Ship);
  EXPECT_EQ(rows[0].Stage, ProcedureStageName(ProcedureStage::Received));
  EXPECT_EQ(rows[0].Elapsed, "00:03");
  EXPECT_EQ(Labels(rows[1].Id), (std::vector<std::string>{"End", "Silence"}));
  EXPECT_EQ(model.Warning, "Procedure " + std::to_string(rows[1].Id) + ": " +
                               WarningText(StationWarning::CallWithErrors));
}

TEST_F(StationModelTest, OptionsOfferedForEachKindOfCall) {
  struct Case {
    const char* Name;
    CallType Type;
    const char* From;
    std::vector<std::string> Labels;
  };
  const std::string able = "Able to comply", change = "Able with a change of channel or mode",
                    unable = "Unable to comply", end = "End", silence = "Silence",
                    activate = "Make active";
  // A received call starts on hold: making it active is open until an answer does so.
  const std::vector<Case> cases = {
      {"routine individual", CallType::RoutineIndividual, Ship,
       {able, change, unable, end, silence, activate}},
      {"individual safety", CallType::IndividualSafety, Ship,
       {able, change, unable, end, silence, activate}},
      {"position request", CallType::PositionRequest, Ship, {able, unable, end, silence, activate}},
      {"test call", CallType::TestCall, Coast, {able, end, silence, activate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    InitStationModel(model);
    Start(0);
    MessageDetails d = Details(c.From, Us);
    CopyField(d.Channel, "06");
    Hear(Heard(c.Type, d), true, 1000);
    rows = StationProcedureRows(model, 1000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Labels(rows[0].Id), c.Labels);
    EXPECT_EQ(rows[0].State, "on hold");
  }
}

// The window's option buttons carry the labels the procedures' rows give their options.
TEST(StationWindowLayout, OptionButtonsAreLabelledAsTheirOptions) {
  int buttons = 0;
  for (const StationControlRow& row : StationLayout) {
    if (row.Kind != StationControlKind::OptionButton) continue;
    SCOPED_TRACE(row.Name);
    ++buttons;
    EXPECT_STREQ(row.Caption, OptionLabel(row.Option));
  }
  // Every option but Silence, which the alarm line's button gives for all at once.
  EXPECT_EQ(buttons, 9);
}

// Make active and Put on hold move a received call's procedure between the two states, and
// each offers the other.
TEST_F(StationModelTest, MakeActiveAndPutOnHoldChangeTheProcedureState) {
  Start(0);
  MessageDetails d = Details(Ship, Us);
  CopyField(d.Channel, "06");
  Hear(Heard(CallType::RoutineIndividual, d), true, 0);
  const std::int32_t id = StationProcedureRows(model, 0).at(0).Id;
  EXPECT_EQ(Row(id)->State, "on hold");
  EXPECT_EQ(ChooseStationOption(model, id, OptionActivate, OptionDetails{}, 100).Refusal, nullptr);
  EXPECT_EQ(Row(id)->State, "active");
  std::vector<std::string> labels = Labels(id);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Put on hold"), labels.end());
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "Make active"), labels.end());
  EXPECT_EQ(ChooseStationOption(model, id, OptionHold, OptionDetails{}, 200).Refusal, nullptr);
  EXPECT_EQ(Row(id)->State, "on hold");
  EXPECT_TRUE(sent.empty());
}

TEST_F(StationModelTest, UnableToComplyComposesTheReplyAndEndsTheChoices) {
  Start(0);
  MessageDetails d = Details(Ship, Us);
  CopyField(d.Channel, "06");
  Hear(Heard(CallType::RoutineIndividual, d), true, 0);
  const std::int32_t id = StationProcedureRows(model, 0).at(0).Id;
  OptionDetails reason{};
  reason.Reason = 102;
  EXPECT_EQ(ChooseStationOption(model, id, OptionUnable, reason, 500).Refusal, nullptr);
  now = 500;
  PumpUntil(2000);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, CallType::RoutineUnable);
  EXPECT_STREQ(sent[0].SelfId, Us);
  EXPECT_STREQ(sent[0].Address, Ship);
  EXPECT_EQ(sent[0].SecondTelecommand, 102);
  EXPECT_EQ(Row(id)->Stage, ProcedureStageName(ProcedureStage::Acknowledged));
  EXPECT_EQ(Labels(id), (std::vector<std::string>{"Resend", "End"}));
  // A choice no longer open is refused and sends nothing.
  EXPECT_NE(ChooseStationOption(model, id, OptionAble, OptionDetails{}, 2100).Refusal, nullptr);
  PumpUntil(3000);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(StationModelTest, ADistressAlertSoundsItsAlarmUntilSilenced) {
  Start(0, StationRole::Coast);
  MessageDetails d = Details(Ship, "");
  SetPositionFields(d, "54", "30", true, "010", "15", false);
  Hear(Heard(CallType::AlertDistressRt, d), true, 0);
  ASSERT_EQ(model.Alarms.size(), 1u);
  EXPECT_EQ(model.Alarms[0].Alarm, AlarmKind::Distress);
  EXPECT_NE(model.Alarms[0].Reason.find(Ship), std::string::npos);
  PumpUntil(1200);
  ASSERT_FALSE(sounded.empty());
  // The two-tone alarm: 250 ms of 2200 Hz then 250 ms of 1300 Hz; counted by the zero
  // crossings of each quarter second.
  const std::vector<std::int16_t>& alarm = sounded[0];
  const auto crossings = [&](std::size_t from) {
    int n = 0;
    for (std::size_t i = from + 1; i < from + 12000; ++i) n += (alarm[i - 1] < 0) != (alarm[i] < 0);
    return n;
  };
  EXPECT_NEAR(crossings(0), 1100, 2);
  EXPECT_NEAR(crossings(12000), 650, 2);
  SilenceStationAlarms(model, now);
  EXPECT_TRUE(model.Alarms.empty());
  const std::size_t before = sounded.size();
  PumpUntil(now + 3000);
  EXPECT_EQ(sounded.size(), before);
}

TEST_F(StationModelTest, ACallFromADialogStartsASendingProcedure) {
  Start(0);
  MessageDetails d = Details(Us, Coast);
  ASSERT_EQ(PickCall(TheSession(), CallType::TestCall, d, Noon).Refusal, nullptr);
  EXPECT_EQ(TransmitCurrentBitStream(TheSession(), DefaultAmplitude), 0);
  rows = StationProcedureRows(model, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Kind, ProcedureKindName(ProcedureKind::SendingNonDistress));
  PumpUntil(1000);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, CallType::TestCall);
  EXPECT_EQ(Row(rows[0].Id)->Stage, ProcedureStageName(ProcedureStage::AwaitingAck));
  // Once the station stops, CALL plays at once again.
  StopStationModel(model);
  EXPECT_GT(TransmitCurrentBitStream(TheSession(), DefaultAmplitude), 0);
}

// A choice the station warns about is refused as needing a confirmation, and taken with it.
TEST_F(StationModelTest, AWarningIsConfirmedBeforeTheChoiceIsTaken) {
  Start(0);
  ASSERT_EQ(SendStationCall(model, CallType::TestCall, Details(Us, Coast), 0), nullptr);
  PumpUntil(1000);
  const std::int32_t id = StationProcedureRows(model, now).at(0).Id;
  ASSERT_EQ(Row(id)->Stage, ProcedureStageName(ProcedureStage::AwaitingAck));
  OptionDetails details{};
  const OptionOutcome warned = ChooseStationOption(model, id, OptionEnd, details, now);
  ASSERT_NE(warned.Refusal, nullptr);
  EXPECT_TRUE(warned.NeedsConfirm);
  EXPECT_STREQ(warned.Refusal, WarningText(StationWarning::EndBeforeObjective));
  EXPECT_NE(Row(id), nullptr);
  details.Confirmed = true;
  const OptionOutcome taken = ChooseStationOption(model, id, OptionEnd, details, now);
  EXPECT_EQ(taken.Refusal, nullptr);
  EXPECT_FALSE(taken.NeedsConfirm);
  EXPECT_EQ(Row(id), nullptr);
  // A plain refusal needs no confirmation.
  const OptionOutcome refused = ChooseStationOption(model, 99, OptionEnd, details, now);
  EXPECT_NE(refused.Refusal, nullptr);
  EXPECT_FALSE(refused.NeedsConfirm);
}

// The window's choice: the warning put to the operator once; declined, nothing is done and
// nothing is shown; agreed, the option is taken; a plain refusal is shown without asking.
TEST_F(StationModelTest, TheWindowAsksTheOperatorBeforeAWarnedChoice) {
  Start(0);
  ASSERT_EQ(SendStationCall(model, CallType::TestCall, Details(Us, Coast), 0), nullptr);
  PumpUntil(1000);
  const std::int32_t id = StationProcedureRows(model, now).at(0).Id;
  std::vector<std::string> asked;
  bool agree = false;
  const auto confirm = [&](const char* warning) {
    asked.push_back(warning);
    return agree;
  };
  const std::string warning = WarningText(StationWarning::EndBeforeObjective);
  EXPECT_EQ(ChooseStationOptionConfirmed(model, id, OptionEnd, OptionDetails{}, now, confirm),
            nullptr);
  EXPECT_EQ(asked, std::vector<std::string>{warning});
  EXPECT_NE(Row(id), nullptr);
  agree = true;
  EXPECT_EQ(ChooseStationOptionConfirmed(model, id, OptionEnd, OptionDetails{}, now, confirm),
            nullptr);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(Row(id), nullptr);
  const char* refusal =
      ChooseStationOptionConfirmed(model, 99, OptionEnd, OptionDetails{}, now, confirm);
  EXPECT_NE(refusal, nullptr);
  EXPECT_EQ(asked.size(), 2u);
}

// A call of ours waits while a test signal plays, and the status line says so until it goes.
TEST_F(StationModelTest, ACallWaitsForATestSignal) {
  Start(0);
  PumpUntil(100);
  const std::string listening = model.Status;
  ASSERT_EQ(listening, "Listening on the default input");
  ASSERT_GT(PlayTone(TheSession(), 1300.0, 1.0, DefaultAmplitude), 0);
  ASSERT_EQ(SendStationCall(model, CallType::TestCall, Details(Us, Coast), now), nullptr);
  for (const std::int64_t until = now + 1000; now <= until; now += StationPumpIntervalMs) {
    PumpStation(model, now);
  }
  EXPECT_EQ(model.Status, listening + "; the sound output is busy or cannot be opened: our call waits");
  FinishPlaying();  // the tone
  PumpUntil(now + 200);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, CallType::TestCall);
  EXPECT_EQ(model.Status, listening);
}

// An output that takes our call and never ends it does not keep the receiver muted.
TEST_F(StationModelTest, ACallThatNeverEndsPlayingIsGivenUp) {
  Start(0);
  ASSERT_EQ(SendStationCall(model, CallType::TestCall, Details(Us, Coast), 0), nullptr);
  for (now = 0; now <= 1000; now += StationPumpIntervalMs) PumpStation(model, now);
  ASSERT_TRUE(FakeAudioDeviceHasPending());
  ASSERT_TRUE(model.Radio->Playing);
  // It went out after its wait, at most 250 ms in.
  for (; now <= StationPlaybackMostMs; now += StationPumpIntervalMs) PumpStation(model, now);
  EXPECT_TRUE(model.Radio->Playing);
  for (; now <= StationPlaybackMostMs + 300; now += StationPumpIntervalMs) PumpStation(model, now);
  EXPECT_FALSE(model.Radio->Playing);
  EXPECT_NE(model.Status.find("did not finish"), std::string::npos) << model.Status;
}

TEST_F(StationModelTest, HearsOnTheInputAnswersByItselfAndReopensALostInput) {
  Start(AutoAckTest);
  PumpUntil(100);
  EXPECT_EQ(model.Input, InputState::Listening);
  FakeAudioInputQueue(Samples(CallType::TestCall, Details(Coast, Us)));
  PumpUntil(now);  // a second of the input: the call's peak, at 0.7 of full scale
  EXPECT_NEAR(model.LevelDbfs, -3.1, 0.1);
  PumpUntil(now + 1000);  // falling through the silence after it
  EXPECT_NEAR(model.LevelDbfs, -3.1 - MeterFallDbPerS, 0.5);
  PumpUntil(3000);
  ASSERT_EQ(model.Calls.size(), 1u);
  EXPECT_EQ(model.Calls[0].Columns.Caption, "Test call");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Type, CallType::TestAck);
  EXPECT_STREQ(sent[0].SelfId, Us);
  EXPECT_STREQ(sent[0].Address, Coast);

  FakeAudioInputLose();
  FakeAudioInputFailOpen(AudioInputError);
  PumpUntil(now + 2000);
  EXPECT_EQ(model.Input, InputState::Lost);
  EXPECT_NE(model.Status.find("lost"), std::string::npos);
  FakeAudioInputFailOpen(AudioInputOk);
  PumpUntil(now + 2000);
  EXPECT_EQ(model.Input, InputState::Listening);
  EXPECT_NE(model.Status.find("back"), std::string::npos);
}

// Our acknowledgement's samples reaching the input only after the mute has ended, as on a
// loaded machine, are not taken for a call received; another station's call right after
// them is.
TEST_F(StationModelTest, OurOwnCallHeardLateIsNotTakenForOneReceived) {
  Start(AutoAckTest);
  PumpUntil(100);
  FakeAudioInputQueue(Samples(CallType::TestCall, Details(Coast, Us)));
  while (sent.empty() && now < 3000) PumpUntil(now);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].Type, CallType::TestAck);
  PumpUntil(now + 2 * MuteGuardMs);  // the mute has ended: what comes now is heard
  std::vector<std::int16_t> late = played;
  late.resize(late.size() + 24000, 0);
  FakeAudioInputQueue(late);
  FakeAudioInputQueue(Samples(CallType::TestCall, Details("002320009", Us)));
  PumpUntil(now + 4000);
  ASSERT_EQ(model.Calls.size(), 2u);
  EXPECT_STREQ(model.Calls[0].Call.SelfId, "002320009");
  EXPECT_STREQ(model.Calls[1].Call.SelfId, Coast);
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(StationModelTest, ExportsTheListAsCsvAndJsonLines) {
  Start(0);
  MessageDetails d = Details(Ship, Us);
  CopyField(d.Channel, "06");
  Hear(Heard(CallType::RoutineIndividual, d), true, 1500);
  Hear(Heard(CallType::TestCall, Details(Coast, Us)), true, 2250);
  EXPECT_EQ(ReceivedCallsCsv(model),
            "time,from,to,call,channel,position,snr_db,level_dbfs,damaged\r\n"
            "12:00:02,002320003,211000001,Test call,,,0.0,0.0,no\r\n"
            "12:00:01,232000002,211000001,Individual call,06,,0.0,0.0,no\r\n");
  const std::string lines = ReceivedCallsJsonLines(model);
  const std::string first = lines.substr(0, lines.find('\n') + 1);
  std::string call = CallJson(model.Calls[0].Call, CallPlace{0.0, 0});
  call.pop_back();
  EXPECT_EQ(first, "{\"utc\":\"12:00:02.250\",\"ms\":2250,\"direction\":\"received\",\"clean\":true,"
                   "\"call\":" + call + "}\n");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
  // The full record: the line, then every field, the symbols among them.
  const std::string record = ReceivedCallRecord(model, 0);
  EXPECT_EQ(record.rfind(CallText(model.Calls[0].Call), 0), 0u);
  EXPECT_NE(record.find("\nself_id: \"002320003\"\n"), std::string::npos);
  EXPECT_NE(record.find("\nsymbols: [120,120,"), std::string::npos);
  EXPECT_EQ(ReceivedCallRecord(model, 2), "");
}

TEST(StationSettings, RoundTripThroughTheStore) {
  StationSettings s = DefaultStationSettings();
  CopyField(s.SelfId, "002110000");
  s.Role = StationRole::Coast;
  s.Position = OurPosition();
  s.Position.Present = true;
  s.Position.Quadrant = 3;
  s.AutoAck = AutoAckPolling | AutoAckDistress;
  CopyField(s.Input, "alsa_input.usb-radio");
  MapStore store;
  SaveStationSettings(s, store);
  EXPECT_EQ(store.Values["Station/Position"], "54 30 S 010 15 W");
  const StationSettings back = LoadStationSettings(store);
  EXPECT_STREQ(back.SelfId, s.SelfId);
  EXPECT_EQ(back.Role, s.Role);
  EXPECT_EQ(PositionSettingText(back.Position), "54 30 S 010 15 W");
  EXPECT_EQ(back.AutoAck, s.AutoAck);
  EXPECT_STREQ(back.Input, s.Input);
}

TEST_F(StationModelTest, TheWindowStartsOnTheKeptSettingsAndKeepsWhatIsApplied) {
  MapStore store;
  OpenStationWindow(model, store, 0, Noon);
  EXPECT_FALSE(model.Running);  // no identity kept yet
  EXPECT_NE(model.Status.find("Self ID"), std::string::npos);
  StationSettings s = DefaultStationSettings();
  CopyField(s.SelfId, "21100000");
  EXPECT_NE(ApplyStationWindowSettings(model, s, store, 0, Noon), nullptr);
  EXPECT_TRUE(store.Values.empty());
  CopyField(s.SelfId, Us);
  EXPECT_EQ(ApplyStationWindowSettings(model, s, store, 0, Noon), nullptr);
  EXPECT_TRUE(model.Running);
  EXPECT_EQ(store.Values["Station/SelfId"], Us);

  StopStationModel(model);
  InitStationModel(model);
  OpenStationWindow(model, store, 0, Noon);
  EXPECT_TRUE(model.Running);
  EXPECT_STREQ(model.Radio->St.Config.SelfId, Us);
  // A new position applies without a restart: a procedure running goes on.
  Hear(Heard(CallType::TestCall, Details(Coast, Us)), true, 100);
  s.Position = OurPosition();
  EXPECT_EQ(ApplyStationWindowSettings(model, s, store, 200, Noon), nullptr);
  EXPECT_EQ(StationProcedureRows(model, 200).size(), 1u);
  EXPECT_EQ(store.Values["Station/Position"], "54 30 N 010 15 E");
}

TEST(StationSettings, WhatTheStoreLacksOrSpoilsIsTheDefault) {
  const StationSettings defaults = DefaultStationSettings();
  struct Row {
    const char* Key;
    const char* Value;
  };
  const Row spoiled[] = {{"Station/SelfId", "21100000"},       {"Station/SelfId", "21100000x"},
                         {"Station/Role", "Coast"},            {"Station/Position", "91 00 N 010 00 E"},
                         {"Station/Position", "54 60 N 010 00 E"}, {"Station/Position", "54 30 N 010 15"},
                         {"Station/AutoAck", "4096"},          {"Station/AutoAck", "-1"}};
  for (const Row& row : spoiled) {
    SCOPED_TRACE(std::string(row.Key) + "=" + row.Value);
    MapStore store;
    store.Values[row.Key] = row.Value;
    const StationSettings s = LoadStationSettings(store);
    EXPECT_STREQ(s.SelfId, defaults.SelfId);
    EXPECT_EQ(s.Role, defaults.Role);
    EXPECT_FALSE(s.Position.Known);
    EXPECT_EQ(s.AutoAck, defaults.AutoAck);
  }
}

}  // namespace

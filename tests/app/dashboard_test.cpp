// The main window's steps without a toolkit, on the test audio device: the state of both
// groups of buttons after each step, what each button starts or opens, the playback-done
// step, the level, the clock, the start-up and the clean-up, and the colour rule.
#include "app/dashboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_layout.h"
#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

// What the front end was asked to do, in order: "buttons", "timer", and every notice.
std::vector<std::string> frontEndLog;
DashboardButtons shownButtons{};

void LogButtons(const DashboardButtons& buttons) {
  shownButtons = buttons;
  frontEndLog.emplace_back("buttons");
}

void LogTimer() { frontEndLog.emplace_back("timer"); }

int posts = 0;
void CountPost(unsigned, std::uintptr_t, std::intptr_t) { ++posts; }

class DashboardTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    // The window opens the sound card itself at start-up.
    CloseAudioOutput();
    ResetAudioOutput();
    FakeAudioDeviceReset();
    frontEndLog.clear();
    shownButtons = {};
    posts = 0;
  }

  void Create() { OnMainWindowCreated(dashboard, *session, DashboardFrontEnd{CountPost, LogTimer, LogButtons}); }

  void Start() {
    Create();
    OnMainWindowShown(dashboard);
  }

  // The buttons the front end shows are the state.
  void ExpectShown() {
    EXPECT_EQ(shownButtons.ModulationChecked, dashboard.Buttons.ModulationChecked);
    EXPECT_EQ(shownButtons.CallGroupChecked, dashboard.Buttons.CallGroupChecked);
    EXPECT_EQ(shownButtons.CallGroupsEnabled, dashboard.Buttons.CallGroupsEnabled);
  }

  Dashboard dashboard{};
};

// The steps of the state table: a click of a button, or the end of the playing buffer.
constexpr int PlaybackDone = -1;
constexpr int Background = 0;

struct StateRow {
  const char* Name;
  std::vector<int> Steps;
  int ModulationChecked;
  bool CallGroupsEnabled;
  int CallGroupChecked;  // after the dialogs opened have closed
  std::vector<std::string> Notices;
  int Writes;
  std::vector<CallGroup> Dialogs;  // opened, in order
};

class StateTableTest : public DashboardTest, public testing::WithParamInterface<StateRow> {};

TEST_P(StateTableTest, ButtonsAfterTheSteps) {
  const StateRow& r = GetParam();
  Start();
  std::vector<CallGroup> opened;
  for (const int step : r.Steps) {
    if (step == PlaybackDone) {
      ASSERT_TRUE(FakeAudioDeviceComplete());
      OnPlaybackDone(dashboard, 1);
      continue;
    }
    const MainWindowCommand command = OnMainWindowCommand(dashboard, step);
    if (!command.OpensDialog) continue;
    // While the dialog is open its button stays checked.
    EXPECT_EQ(dashboard.Buttons.CallGroupChecked, step);
    ExpectShown();
    opened.push_back(command.Group);
    OnCallDialogClosed(dashboard);
  }
  EXPECT_EQ(dashboard.Buttons.ModulationChecked, r.ModulationChecked);
  EXPECT_EQ(dashboard.Buttons.CallGroupsEnabled, r.CallGroupsEnabled);
  EXPECT_EQ(dashboard.Buttons.CallGroupChecked, r.CallGroupChecked);
  ExpectShown();
  EXPECT_EQ(NoticeTexts(), r.Notices);
  for (const RecordedNotice& notice : Notices()) {
    EXPECT_EQ(notice.Caption, "Audio");
    EXPECT_EQ(notice.Owner, NoticeOwner::MainWindow);
  }
  EXPECT_EQ(FakeAudioDevice().WriteCount, r.Writes);
  EXPECT_EQ(opened, r.Dialogs);
}

const std::vector<std::string> None;
const std::vector<std::string> Busy{"Busy playing buffer"};
using G = CallGroup;

const StateRow StateRows[] = {
    {"RightAfterStart", {}, 0, false, 0, None, 0, {}},
    {"M493", {IDC_MOD_M493}, IDC_MOD_M493, true, 0, None, 0, {}},
    {"M493ClickedAgainStaysChecked", {IDC_MOD_M493, IDC_MOD_M493}, IDC_MOD_M493, true, 0, None, 0, {}},
    {"Tone1300Plays", {IDC_MOD_1300}, IDC_MOD_1300, false, 0, None, 1, {}},
    {"DottingPlays", {IDC_MOD_DOTTING}, IDC_MOD_DOTTING, false, 0, None, 1, {}},
    {"M493WhileBusy", {IDC_MOD_1300, IDC_MOD_M493}, IDC_MOD_M493, true, 0, None, 1, {}},
    {"Tone1700RefusedAsBusy", {IDC_MOD_1300, IDC_MOD_1700}, IDC_MOD_1700, false, 0, Busy, 1, {}},
    {"DottingRefusedAsBusy", {IDC_MOD_2100, IDC_MOD_DOTTING}, IDC_MOD_DOTTING, false, 0, Busy, 1, {}},
    {"RefusedThenPlaybackDone", {IDC_MOD_1300, IDC_MOD_1700, PlaybackDone}, 0, false, 0, Busy, 1, {}},
    {"PlaybackDone", {IDC_MOD_DOTTING, PlaybackDone}, 0, false, 0, None, 1, {}},
    {"PlaybackDoneAfterM493", {IDC_MOD_1300, IDC_MOD_M493, PlaybackDone}, 0, true, 0, None, 1, {}},
    {"AToneAfterPlaybackDone", {IDC_MOD_1300, PlaybackDone, IDC_MOD_2100}, IDC_MOD_2100, false, 0, None, 2, {}},
    {"DistressOpenedAndClosed", {IDC_MOD_M493, IDC_GRP_DISTRESS}, IDC_MOD_M493, true, 0, None, 0, {G::Distress}},
    {"UrgencyOpenedAndClosed", {IDC_MOD_M493, IDC_GRP_URGENCY_SAFETY}, IDC_MOD_M493, true, 0, None, 0,
     {G::UrgencySafety}},
    {"EachCallGroupOpensItsDialog",
     {IDC_MOD_M493, IDC_GRP_AUTO_VHF, IDC_GRP_ROUTINE, IDC_GRP_URGENCY_SAFETY, IDC_GRP_DISTRESS}, IDC_MOD_M493,
     true, 0, None, 0, {G::AutoVhf, G::Routine, G::UrgencySafety, G::Distress}},
    {"CallGroupsDisabledOpenNothing", {IDC_GRP_DISTRESS, IDC_MOD_1300, IDC_GRP_ROUTINE}, IDC_MOD_1300, false, 0,
     None, 1, {}},
    {"DialogOpensWhileATonePlays", {IDC_MOD_1300, IDC_MOD_M493, IDC_GRP_ROUTINE}, IDC_MOD_M493, true, 0,
     None, 1, {G::Routine}},
    {"AToneDisablesTheCallGroups", {IDC_MOD_M493, IDC_MOD_2100}, IDC_MOD_2100, false, 0, None, 1, {}},
    {"OtherNumbersDoNothing", {IDC_MOD_M493, Background, IDC_LEVEL, IDC_UTC_LABEL, IDC_GROUP_LABEL}, IDC_MOD_M493,
     true, 0, None, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Steps, StateTableTest, testing::ValuesIn(StateRows),
                         [](const testing::TestParamInfo<StateRow>& row) { return std::string(row.param.Name); });

// The buttons change before anything else a step does: the refusal of a busy tone comes
// with the call groups already disabled and the tone checked.
TEST_F(DashboardTest, ButtonsChangeBeforeTheNotice) {
  Start();
  ASSERT_EQ(frontEndLog, (std::vector<std::string>{"buttons", "buttons", "timer"}));
  OnMainWindowCommand(dashboard, IDC_MOD_M493);
  OnMainWindowCommand(dashboard, IDC_MOD_1300);
  frontEndLog.clear();
  SetNoticeFunction([](NoticeOwner, const char* text, const char*) {
    frontEndLog.emplace_back(text);
    EXPECT_FALSE(shownButtons.CallGroupsEnabled);
    EXPECT_EQ(shownButtons.ModulationChecked, IDC_MOD_2100);
  });
  OnMainWindowCommand(dashboard, IDC_MOD_2100);
  EXPECT_EQ(frontEndLog, (std::vector<std::string>{"buttons", "Busy playing buffer"}));
}

// As built "M.493" is checked, and the start-up clears it; the clock timer starts before
// the sound card opens, whose level is then saved.
TEST_F(DashboardTest, CreationAndStartUp) {
  Create();
  EXPECT_EQ(dashboard.Buttons.ModulationChecked, IDC_MOD_M493);
  EXPECT_TRUE(dashboard.Buttons.CallGroupsEnabled);
  EXPECT_STREQ(dashboard.ClockText, "00:00:00");
  ExpectShown();
  SetNoticeFunction([](NoticeOwner, const char* text, const char*) { frontEndLog.emplace_back(text); });
  FakeAudioDeviceFailOpen(true);
  OnMainWindowShown(dashboard);
  EXPECT_EQ(dashboard.Buttons.ModulationChecked, 0);
  EXPECT_FALSE(dashboard.Buttons.CallGroupsEnabled);
  ExpectShown();
  EXPECT_EQ(frontEndLog,
            (std::vector<std::string>{"buttons", "buttons", "timer", "Unable To Initialize Sound Card"}));

  FakeAudioDeviceFailOpen(false);
  OnMainWindowShown(dashboard);
  EXPECT_TRUE(FakeAudioDevice().Open);
  EXPECT_EQ(SavedOutputLevel(), 0x80008000u);
}

// With no usable sound card: one notice at start, every test signal refused, the level
// dropped, and the window still works and goes.
TEST_F(DashboardTest, NoSoundCard) {
  FakeAudioDeviceFailOpen(true);
  Start();
  OnMainWindowCommand(dashboard, IDC_MOD_1300);
  OnMainWindowCommand(dashboard, IDC_MOD_DOTTING);
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"Unable To Initialize Sound Card",
                                                     "Unable To Initialize Sound Card",
                                                     "Unable To Initialize Sound Card"}));
  EXPECT_EQ(dashboard.Buttons.ModulationChecked, IDC_MOD_DOTTING);
  OnLevelPosition(127);
  OnLevelPosition(0);
  OnMainWindowDestroyed(dashboard);
  EXPECT_TRUE(FakeAudioDevice().VolumesSet.empty());
  EXPECT_EQ(FakeAudioDevice().WriteCount, 0);
  EXPECT_EQ(FakeAudioDevice().CloseCount, 0);
}

// A sound card that comes after the start (the server started later, or restarted) is
// opened by the next request, which then plays: no restart of the program is needed.
TEST_F(DashboardTest, SoundCardLater) {
  FakeAudioDeviceFailOpen(true);
  Start();
  FakeAudioDeviceFailOpen(false);
  OnMainWindowCommand(dashboard, IDC_MOD_1700);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Unable To Initialize Sound Card"});
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  EXPECT_FALSE(IsAudioOutputReady());
}

// The number the playback-done message carries: one of the modulation buttons is checked,
// any other number clears them all, and 0 leaves them. The buffer is released in any case.
TEST_F(DashboardTest, PlaybackDoneNumber) {
  struct Row {
    std::uintptr_t WParam;
    int Checked;
  };
  for (const Row& r : {Row{1, 0}, Row{IDC_MOD_1700, IDC_MOD_1700}, Row{IDC_MOD_DOTTING + 1, 0},
                       Row{0, IDC_MOD_2100}, Row{0x100000000u + IDC_MOD_M493, 0}}) {
    SCOPED_TRACE(r.WParam);
    Start();
    OnMainWindowCommand(dashboard, IDC_MOD_2100);
    ASSERT_TRUE(FakeAudioDeviceComplete());
    EXPECT_NE(AudioOutputHeader().Flags & AudioBufferPrepared, 0u);
    OnPlaybackDone(dashboard, r.WParam);
    EXPECT_EQ(AudioOutputHeader().Flags & AudioBufferPrepared, 0u);
    EXPECT_EQ(dashboard.Buttons.ModulationChecked, r.Checked);
    ExpectShown();
    OnMainWindowDestroyed(dashboard);
  }
}

// Each modulation button plays its signal whole; the first samples of each at 0.7.
TEST_F(DashboardTest, TestSignals) {
  struct Row {
    int Id;
    std::size_t Samples;
    std::vector<std::int16_t> First;
  };
  const Row rows[] = {
      {IDC_MOD_1300, 192000, {0, 3884, 7656, 11207, 14434}},
      {IDC_MOD_1700, 192000, {0, 5062, 9874, 14200, 17825}},
      {IDC_MOD_2100, 192000, {0, 6226, 11984, 16843, 20436}},
      {IDC_MOD_DOTTING, 40960, {6226, 11984, 16843, 20436, 22496}},
  };
  Start();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Id);
    OnMainWindowCommand(dashboard, r.Id);
    const std::vector<std::int16_t>& written = FakeAudioDevice().LastWritten;
    ASSERT_EQ(written.size(), r.Samples);
    EXPECT_EQ(std::vector<std::int16_t>(written.begin(), written.begin() + 5), r.First);
    FinishPlaying();
  }
  EXPECT_EQ(session->CurrentBitStream.Count, 1024);
}

// position * 65535 / 127 on both channels.
TEST_F(DashboardTest, LevelSteps) {
  struct Row {
    int Position, Level;
    std::uint32_t Volume;
  };
  const Row rows[] = {{0, 0, 0x00000000u},     {1, 516, 0x02040204u},    {33, 17028, 0x42844284u},
                      {64, 33025, 0x81018101u}, {126, 65018, 0xFDFAFDFAu}, {127, 65535, 0xFFFFFFFFu}};
  Start();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Position);
    EXPECT_EQ(LevelFromPosition(r.Position), r.Level);
    OnLevelPosition(r.Position);
    EXPECT_EQ(FakeAudioDevice().VolumesSet.back(), r.Volume);
  }
}

TEST_F(DashboardTest, ClockText) {
  struct Row {
    int Hour, Minute, Second;
    const char* Shown;
  };
  const Row rows[] = {{9, 5, 3, "09:05:03"}, {0, 0, 0, "00:00:00"}, {23, 59, 59, "23:59:59"}, {12, 0, 7, "12:00:07"}};
  for (const Row& r : rows) {
    char text[ClockTextSize];
    FormatClockText(r.Hour, r.Minute, r.Second, text);
    EXPECT_STREQ(text, r.Shown);
  }
  Start();
  SetUtc({9, 5, 3});
  EXPECT_STREQ(OnClockTick(dashboard), "09:05:03");
  EXPECT_STREQ(dashboard.ClockText, "09:05:03");
}

// The window going restores the saved level, closes the sound card and empties the clock;
// a buffer that ends afterwards is told to nobody.
TEST_F(DashboardTest, CleanUp) {
  Start();
  OnLevelPosition(127);
  OnMainWindowCommand(dashboard, IDC_MOD_DOTTING);
  FinishPlaying();
  EXPECT_EQ(posts, 1);
  OnMainWindowDestroyed(dashboard);
  EXPECT_EQ(FakeAudioDevice().VolumesSet.back(), 0x80008000u);
  EXPECT_EQ(FakeAudioDevice().CloseCount, 1);
  EXPECT_STREQ(dashboard.ClockText, "");
  ASSERT_EQ(OpenAudioOutput(), 0);
  PlayDotting(*session, DefaultAmplitude);
  FinishPlaying();
  EXPECT_EQ(posts, 1);
}

// Fixed by the program's description: black on white for 1073, 1075, 2000 to 2006 and
// 4137; the call-group buttons, the clock display and the separators keep their colours.
TEST(ColourRuleTest, DescribedControls) {
  for (const int id : {1073, 1075, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 4137}) EXPECT_TRUE(InColourRule(id)) << id;
  for (const int id : {0, 1074, 1999, 2007, 4132, 4133, 4134, 4135, 4136}) EXPECT_FALSE(InColourRule(id)) << id;
}

}  // namespace

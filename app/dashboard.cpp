// The main window's steps over the session and the audio output, and the state of its
// buttons after each.
#include "app/dashboard.h"

#include <cstdio>

#include "app/main_window_layout.h"
#include "app/notice.h"
#include "app/utc_source.h"
#include "encoding/message_details.h"
#include "encoding/modem.h"
#include "synthesis/test_signals.h"

namespace {

struct TestSignal {
  int Id;
  double FrequencyHz;  // 0 for the dot pattern
};

constexpr TestSignal TestSignals[] = {
    {IDC_MOD_1300, VhfModem.OneToneHz()},
    {IDC_MOD_1700, VhfModem.CentreHz},
    {IDC_MOD_2100, VhfModem.ZeroToneHz()},
    {IDC_MOD_DOTTING, 0.0},
};

struct CallGroupButton {
  int Id;
  CallGroup Group;
};

constexpr CallGroupButton CallGroupButtons[] = {
    {IDC_GRP_DISTRESS, CallGroup::Distress},
    {IDC_GRP_URGENCY_SAFETY, CallGroup::UrgencySafety},
    {IDC_GRP_ROUTINE, CallGroup::Routine},
    {IDC_GRP_AUTO_VHF, CallGroup::AutoVhf},
};

// Enabling and disabling both clear the choice, so a checked group button does not outlast a
// change of modulation. The front end is not told here; each caller follows with ShowButtons.
void SetCallGroups(Dashboard& d, bool enabled) {
  d.Buttons.CallGroupsEnabled = enabled;
  d.Buttons.CallGroupChecked = 0;
}

void ShowButtons(const Dashboard& d) {
  if (d.FrontEnd.ShowButtons != nullptr) d.FrontEnd.ShowButtons(d.Buttons);
}

void StartTestSignal(Session& session, const TestSignal& signal) {
  if (signal.FrequencyHz > 0.0) {
    PlayTone(session, signal.FrequencyHz, ToneDurationS, DefaultAmplitude);
  } else {
    PlayDotting(session, DefaultAmplitude);
  }
}

}  // namespace

void OnMainWindowCreated(Dashboard& d, Session& session, const DashboardFrontEnd& frontEnd) {
  d.InSession = &session;
  d.FrontEnd = frontEnd;
  // This state lasts only until OnMainWindowShown, which clears and disables it again, so creation
  // must come first.
  d.Buttons = DashboardButtons{IDC_MOD_M493, 0, true};
  CopyField(d.ClockText, ClockStartText);
  ShowButtons(d);
  SetAudioOutputOwner(frontEnd.Post);
}

void OnMainWindowShown(Dashboard& d) {
  d.Buttons.ModulationChecked = 0;
  SetCallGroups(d, false);
  ShowButtons(d);
  if (d.FrontEnd.StartClockTimer != nullptr) d.FrontEnd.StartClockTimer();
  if (OpenAudioOutput() == -1) {
    ShowNotice("Unable To Initialize Sound Card", "Audio");
  } else {
    SaveOutputLevel();
  }
}

MainWindowCommand OnMainWindowCommand(Dashboard& d, int id) {
  if (id == IDC_MOD_M493) {
    d.Buttons.ModulationChecked = id;
    SetCallGroups(d, true);
    ShowButtons(d);
    // With OpensDialog false the group is only a filler, and no dialog may be chosen from it.
    return {false, CallGroup::Distress};
  }
  for (const TestSignal& signal : TestSignals) {
    if (signal.Id != id) continue;
    // Checked also when the signal is refused, until the buffer that plays ends.
    d.Buttons.ModulationChecked = id;
    // Once a test signal is chosen the group buttons stay disabled, even after playback ends:
    // OnPlaybackDone changes only the modulation button, and it takes a click of "M.493" to enable
    // them.
    SetCallGroups(d, false);
    ShowButtons(d);
    StartTestSignal(*d.InSession, signal);
    return {false, CallGroup::Distress};
  }
  for (const CallGroupButton& button : CallGroupButtons) {
    // A click on a group button while the groups are disabled matches no row and ends in the
    // result that opens nothing.
    if (button.Id != id || !d.Buttons.CallGroupsEnabled) continue;
    d.Buttons.CallGroupChecked = id;
    ShowButtons(d);
    return {true, button.Group};
  }
  return {false, CallGroup::Distress};
}

void OnCallDialogClosed(Dashboard& d) {
  d.Buttons.CallGroupChecked = 0;
  ShowButtons(d);
}

void OnPlaybackDone(Dashboard& d, std::uintptr_t wParam) {
  // Released before `wParam` is looked at, so the buffer is given back also when 0 leaves the
  // buttons as they are.
  ReleaseFinishedBuffer();
  if (wParam != 0) {
    // The audio output posts 1, which is no button's number: all five clear.
    const bool button = wParam >= IDC_MOD_M493 && wParam <= IDC_MOD_DOTTING;
    // The range test needs the modulation buttons to keep consecutive numbers, "M.493" lowest and
    // "Dotting" highest.
    d.Buttons.ModulationChecked = button ? static_cast<int>(wParam) : 0;
    ShowButtons(d);
  }
}

std::uint16_t LevelFromPosition(int position) {
  // Position 127 gives 65535 and 64 gives 4194240 / 127, truncated to 33025. The product fits 32
  // bits up to position 32768, far beyond the slider's range.
  const std::int32_t quotient = (static_cast<std::int32_t>(position) * 65535) / LevelMaximum;
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(quotient) & 0xFFFFu);
}

void OnLevelPosition(int position) { SetOutputLevel(LevelFromPosition(position)); }

void FormatClockText(int hour, int minute, int second, char (&text)[ClockTextSize]) {
  // `text` is a reference to the whole array, so sizeof is its 16 bytes and not a pointer's size;
  // "09:05:07" takes nine with its terminator.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
}

const char* OnClockTick(Dashboard& d) {
  const UtcTime now = ReadUtcTime();
  FormatClockText(now.Hour, now.Minute, now.Second, d.ClockText);
  return d.ClockText;
}

void OnMainWindowDestroyed(Dashboard& d) {
  // A buffer may still finish after the close; nothing needs telling then.
  SetAudioOutputOwner(nullptr);
  // The level is put back before the output is closed, not after.
  RestoreOutputLevel();
  CloseAudioOutput();
  d.ClockText[0] = '\0';
}

bool InColourRule(int id) {
  // The middle test takes in whatever is numbered from IDC_MOD_M493 to IDC_GROUP_LABEL, so a new
  // control number in that span joins the rule.
  return id == IDC_LEVEL_LABEL || id == IDC_LEVEL || (id >= IDC_MOD_M493 && id <= IDC_GROUP_LABEL) ||
         id == IDC_UTC_LABEL;
}

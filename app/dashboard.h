// What the main window "Dashboard" does, whatever draws it: the state of its two groups of
// buttons, which the front end's buttons mirror, and its steps (creation, start-up, command,
// dialog closed, playback done, level, clock tick, clean-up). User-interface thread only.
#pragma once

#include <cstdint>

#include "app/session.h"
#include "audio/audio_output.h"
#include "encoding/call_catalogue.h"

struct DashboardButtons {
  int ModulationChecked;  // the number of the checked modulation button; 0 none
  int CallGroupChecked;   // the number of the checked call-group button; 0 none
  bool CallGroupsEnabled;
};

// What the front end lends the steps.
struct DashboardFrontEnd {
  PostMessageFunction Post;  // posts WM_PLAYBACK_DONE to the main window (audio thread)
  void (*StartClockTimer)();  // starts IDT_CLOCK, every ClockIntervalMs
  // Sets the buttons as given; called at once after every change, before anything else
  // the step does (a notice, a dialog).
  void (*ShowButtons)(const DashboardButtons& buttons);
};

inline constexpr int ClockTextSize = 16;
inline constexpr char ClockStartText[] = "00:00:00";

struct Dashboard {
  Session* InSession;
  DashboardFrontEnd FrontEnd;
  DashboardButtons Buttons;
  char ClockText[ClockTextSize];  // what the clock shows; empty once the window has gone
};

// The window is built from MainWindowLayout: "M.493" checked as built, the call-group
// buttons enabled and clear, the clock at its start text; `frontEnd.Post` becomes the
// audio output's owner.
void OnMainWindowCreated(Dashboard& dashboard, Session& session, const DashboardFrontEnd& frontEnd);

// Start-up, when the window is first shown: all modulation buttons clear, the call-group
// buttons clear and disabled, the clock timer started, then the sound card opened; if it
// cannot be, "Unable To Initialize Sound Card" / "Audio", else its level is saved.
void OnMainWindowShown(Dashboard& dashboard);

struct MainWindowCommand {
  bool OpensDialog;  // the front end runs the modal dialog of Group, then OnCallDialogClosed
  CallGroup Group;
};

// A click of control `id`, which the platform has checked if it is a radio button.
// "M.493": the call-group buttons enabled and clear. A tone or "Dotting": the call-group
// buttons disabled and clear, then the test signal (PlayTone, PlayDotting), which may be
// refused. A call-group button, while enabled: it opens its group's dialog. Anything else
// does nothing.
MainWindowCommand OnMainWindowCommand(Dashboard& dashboard, int id);

// The dialog that a call-group button opened has closed: the call-group buttons clear.
void OnCallDialogClosed(Dashboard& dashboard);

// WM_PLAYBACK_DONE: the finished buffer is released; a `wParam` other than 0 checks that
// modulation button, and clears them all when it is none of theirs.
void OnPlaybackDone(Dashboard& dashboard, std::uintptr_t wParam);

// Any event of the level slider, at `position` (LevelMinimum to LevelMaximum).
void OnLevelPosition(int position);

// The output level of a slider position: position * 65535 / 127 in 32-bit arithmetic,
// truncated, of which the low 16 bits.
std::uint16_t LevelFromPosition(int position);

// A tick of IDT_CLOCK: the UTC time of now as the clock's text, which it gives.
const char* OnClockTick(Dashboard& dashboard);

// The clock's text of a time: hours, minutes and seconds, two digits each, between colons.
void FormatClockText(int hour, int minute, int second, char (&text)[ClockTextSize]);

// Clean-up, as the window goes: no more posts, the saved level restored, the sound card
// closed, the clock text empty.
void OnMainWindowDestroyed(Dashboard& dashboard);

// Whether control `id` is drawn black on white: the labels, the modulation buttons, the
// level slider and "UTC", not the call-group buttons nor the clock display.
bool InColourRule(int id);

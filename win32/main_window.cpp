// The main window's controls from the layout table, made with CreateWindowExA, and its
// messages, each handed to its dashboard step; its buttons show what the steps say after
// each change. The audio output's thread posts WM_PLAYBACK_DONE to the window's handle.
#include "win32/main_window.h"

#include <commctrl.h>

#include <atomic>

#include "app/dashboard.h"
#include "app/main_window_layout.h"
#include "app/session.h"
#include "app/station_window_layout.h"
#include "win32/call_dialog_window.h"
#include "win32/station_window.h"
#include "win32/utc_clock.h"

namespace {

// Builds the main window from a layout table and turns its messages into steps of one shared
// Dashboard. WM_CREATE stores the handle, makes the controls, the clock and the Station button,
// and then starts the dashboard, handing it three functions through which it posts messages,
// starts the clock timer and shows its buttons. Later messages go to the dashboard or to a small
// handler here, and WM_DESTROY undoes the state and ends the message loop. The handle is atomic
// because the audio output's thread reads it; the rest belongs to the window's own thread.
std::atomic<HWND> mainWindow{nullptr};
Dashboard dashboard{};
HBRUSH whiteBrush = nullptr;
// Set by the first WM_SHOWWINDOW that shows the window, so that hiding and showing it again does
// not repeat the dashboard's first-show step.
bool shown = false;

HWND Window() { return mainWindow.load(); }

// Runs on the audio output's thread: it only posts.
void PostToMainWindow(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  // The handle is read once into a local, so the null test and the post use the same value even if
  // OnDestroy clears it in between; with no window the message is dropped.
  if (HWND window = Window()) PostMessageA(window, message, wParam, lParam);
}

void StartClockTimer() { SetTimer(Window(), IDT_CLOCK, ClockIntervalMs, nullptr); }

// The dashboard calls this through its front end. CheckRadioButton and the loop both walk ranges
// of ids, so the ids of each row of buttons must stay consecutive, with the named first and last
// ids at the ends.
void ShowButtons(const DashboardButtons& buttons) {
  HWND window = Window();
  CheckRadioButton(window, IDC_MOD_M493, IDC_MOD_DOTTING, buttons.ModulationChecked);
  for (int id = IDC_GRP_DISTRESS; id <= IDC_GRP_AUTO_VHF; ++id) {
    EnableWindow(GetDlgItem(window, id), buttons.CallGroupsEnabled ? TRUE : FALSE);
  }
  CheckRadioButton(window, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF, buttons.CallGroupChecked);
}

HWND CreateControl(HWND window, const char* windowClass, const char* caption, DWORD style,
                   const MainWindowControlRow& row, int width) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  return CreateWindowExA(0, windowClass, caption, WS_CHILD | WS_VISIBLE | style, row.X, row.Y, width,
                         row.Height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.Id)),
                         instance, nullptr);
}

// The controls in table order. A label opens each step; the buttons of a step are made
// only when its label was, and a missing one is said once for the step. The first button
// of each row starts its group of radio buttons.
void BuildControls(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  bool labelMade = true;
  bool buttonMissing = false;
  MainWindowControlKind previous = MainWindowControlKind::Separator;
  // Says a missing button at most once per step: it runs at each row that is not a button and once
  // more after the loop, because no further row closes the last step.
  const auto endStep = [&] {
    if (buttonMissing) ShowCreationFailure(window, L"Failed to create one or more Radio Buttons!");
    buttonMissing = false;
  };
  HWND levelLabel = nullptr;
  for (const MainWindowControlRow& row : MainWindowLayout) {
    const bool button = row.Kind == MainWindowControlKind::ModulationButton ||
                        row.Kind == MainWindowControlKind::CallGroupButton;
    if (!button) endStep();
    switch (row.Kind) {
      case MainWindowControlKind::Separator:
        // The line spans the client area less a margin on both sides: a client width of 800 with a
        // margin of 10 would give 780.
        CreateControl(window, "STATIC", nullptr, SS_BLACKRECT, row,
                      client.right - 2 * MainWindowSeparatorMargin);
        break;
      case MainWindowControlKind::Label: {
        HWND label = CreateControl(window, "STATIC", row.Caption, 0, row, row.Width);
        // The level label decides only whether the slider is made. It leaves labelMade alone and
        // shows no message when it fails.
        if (row.Id == IDC_LEVEL_LABEL) {
          levelLabel = label;
          break;
        }
        labelMade = label != nullptr;
        if (!labelMade) ShowCreationFailure(window, L"Failed to create Static Label!");
        break;
      }
      case MainWindowControlKind::ModulationButton:
      case MainWindowControlKind::CallGroupButton: {
        if (!labelMade) break;
        // WS_GROUP goes on a button whose kind differs from the row before, so the automatic radio
        // buttons of the two rows clear only their own neighbours.
        const DWORD group = row.Kind != previous ? WS_GROUP : 0;
        if (CreateControl(window, "BUTTON", row.Caption, group | BS_PUSHLIKE | BS_AUTORADIOBUTTON, row,
                          row.Width) == nullptr) {
          buttonMissing = true;
        }
        break;
      }
      case MainWindowControlKind::Slider: {
        if (levelLabel == nullptr) break;
        HWND slider = CreateControl(window, TRACKBAR_CLASSA, "", TBS_AUTOTICKS, row, row.Width);
        if (slider == nullptr) break;
        // The range goes in before the position, because a trackbar holds its position within the
        // range it has at that moment.
        SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(LevelMinimum, LevelMaximum));
        SendMessageA(slider, TBM_SETPOS, TRUE, LevelStartPosition);
        break;
      }
    }
    previous = row.Kind;
  }
  endStep();
}

// Beside the call-group buttons, after the clock: the button that opens the Station window.
void CreateStationButton(HWND window) {
  const StationControlRow& row = StationButtonRow;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  if (CreateWindowExA(0, "BUTTON", row.Caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, row.X,
                      row.Y, row.Width, row.Height, window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.Id)), instance, nullptr) == nullptr) {
    ShowCreationFailure(window, L"Failed to create the Station button!");
  }
}

// RunCallDialog is modal, so OnCallDialogClosed runs only after the operator has closed the
// dialog. The Station button is taken out first and never reaches the dashboard.
void OnCommand(HWND window, int id) {
  if (id == IDC_STATION) {
    ShowStationWindow(window);
    return;
  }
  const MainWindowCommand command = OnMainWindowCommand(dashboard, id);
  if (!command.OpensDialog) return;
  RunCallDialog(command.Group, window);
  OnCallDialogClosed(dashboard);
}

LRESULT ColourStatic(HDC context, HWND control) {
  if (!IsWindow(control) || context == nullptr) return 0;
  // The brush is made once and kept, since the system does not delete a brush returned from this
  // message; OnDestroy deletes it.
  if (whiteBrush == nullptr) whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
  if (!InColourRule(GetDlgCtrlID(control))) return 0;
  SetBkColor(context, RGB(255, 255, 255));
  SetTextColor(context, RGB(0, 0, 0));
  return reinterpret_cast<LRESULT>(whiteBrush);
}

// The dashboard is told first, while the handle is still set. Once the handle is cleared, posts
// from the audio output's thread are dropped, and PostQuitMessage then makes WinMain's GetMessageA
// return 0.
void OnDestroy() {
  OnMainWindowDestroyed(dashboard);
  if (whiteBrush != nullptr) {
    DeleteObject(whiteBrush);
    whiteBrush = nullptr;
  }
  ReleaseUtcClock();
  mainWindow.store(nullptr);
  shown = false;
  PostQuitMessage(0);
}

}  // namespace

HWND TheMainWindow() { return Window(); }

void ShowCreationFailure(HWND window, const wchar_t* text) { MessageBoxW(window, text, L"Error", MB_ICONERROR); }

// Called twice for the same window: in WM_CREATE, and again by WinMain with the handle that
// CreateWindowExA returned.
void SetTheMainWindow(HWND window) { mainWindow.store(window); }

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The steps below show the buttons through the handle, which CreateWindowExA has not
      // given back yet.
      SetTheMainWindow(window);
      BuildControls(window);
      CreateUtcClock(window);
      CreateStationButton(window);
      // The controls must exist by now, because the dashboard may call ShowButtons and
      // StartClockTimer from inside this step.
      OnMainWindowCreated(dashboard, TheSession(), DashboardFrontEnd{PostToMainWindow, StartClockTimer, ShowButtons});
      ShowUtcClockText(dashboard.ClockText);
      return 0;
    case WM_SHOWWINDOW:
      if (!shown && wParam != FALSE) {
        shown = true;
        OnMainWindowShown(dashboard);
      }
      return 0;
    case WM_TIMER:
      ShowUtcClockText(OnClockTick(dashboard));
      return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(window, IDC_LEVEL)) {
        // The position is asked of the slider, since wParam carries it only for the thumb-dragging
        // notices and not for keys or clicks on the channel.
        OnLevelPosition(static_cast<int>(SendDlgItemMessageA(window, IDC_LEVEL, TBM_GETPOS, 0, 0)));
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the update region and has the background erased; without it Windows
      // would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_PLAYBACK_DONE:
      // Posted by the audio output's thread but handled here on the window's thread, so the
      // dashboard needs no lock for it.
      OnPlaybackDone(dashboard, wParam);
      return 0;
    default:
      // WM_CLOSE also lands here: the default handling destroys the window, which brings
      // WM_DESTROY and the end of the program.
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

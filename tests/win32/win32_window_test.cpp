// The Windows front end in-process, on the test audio device: the main window's controls
// where its layout puts them, what the buttons and the slider do to the sound card, and
// what a call-group dialog's lists and tree hand to the layer. The program runs it under
// Wine on a private display (tests/windows/), as windows need one.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/beep.h"
#include "app/call_dialog.h"
#include "app/dialog_lists.h"
#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/notice.h"
#include "app/session.h"
#include "app/station_window_layout.h"
#include "encoding/prepared_call.h"
#include "tests/fakes/fake_audio_device.h"
#include "win32/call_dialog_window.h"
#include "win32/main_window.h"
#include "win32/station_window.h"

namespace {

// RecordNotice adds each notice as "caption: text". SetUp empties the list and sets the count
// below to 0, so both hold for one case only.
std::vector<std::string> notices;
int beeps = 0;

void RecordNotice(NoticeOwner, const char* text, const char* caption) {
  notices.push_back(std::string(caption) + ": " + text);
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Pumps messages until `done` holds, at most two seconds.
template <typename Done>
bool PumpUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    // Only waits for messages, at most 10 ms a round. Buffers on the test device are not finished
    // here; a case that needs the end of play calls FakeAudioDeviceComplete itself.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  return true;
}

std::string ClassOf(HWND control) {
  char name[64] = "";
  GetClassNameA(control, name, sizeof name);
  return name;
}

// The rectangle in client coordinates of `parent`, the ones the layout uses. MapWindowPoints takes
// the RECT as two points.
RECT ClientRectOf(HWND control, HWND parent) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Registers the window class once for the suite and gives each case a new main window, with the
// notice and beep functions pointing at the recorders above. A dialog is opened only by the cases
// that call OpenDialog.
class Win32WindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The slider, tree and list classes must be registered before a window or dialog that holds
    // them is created; without them that creation fails.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                      ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The program's own window procedure, so the cases exercise the real handling of messages.
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = MainWindowClassName;
    // Zero means failure, also for a name already registered, so this belongs in the set-up of the
    // suite and not in SetUp.
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
  }

  void SetUp() override {
    FakeAudioDeviceReset();
    notices.clear();
    beeps = 0;
    // Both functions are set before the window is created, so a notice or beep during its creation
    // is counted too.
    SetNoticeFunction(RecordNotice);
    SetSoundBeepFunction([] { ++beeps; });
    window = CreateWindowExA(0, MainWindowClassName, MainWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0,
                             MainWindowOuterWidth, MainWindowOuterHeight, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
  }

  void TearDown() override {
    // The dialog goes before its owner: destroying the main window would destroy the dialog with
    // it and leave this handle stale.
    if (dialog != nullptr) DestroyWindow(dialog);
    if (window != nullptr) DestroyWindow(window);
    Pump();
    SetNoticeFunction(nullptr);
    SetSoundBeepFunction(nullptr);
  }

  bool Checked(int id) const { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

  void Click(HWND parent, int id) {
    SendMessageA(GetDlgItem(parent, id), BM_CLICK, 0, 0);
    Pump();
  }

  // `group`'s dialog without its modal loop: the same template and procedure.
  void OpenDialog(CallGroup group) {
    // Creates the dialog modeless, so the call returns and the case can pump the messages itself.
    // The group reaches CallDialogProc as the lParam of WM_INITDIALOG.
    dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(CallDialogTemplate(group).Id),
                                window, CallDialogProc, static_cast<LPARAM>(group));
    ASSERT_NE(dialog, nullptr);
    Pump();
  }

  // The tree's leaf whose item data is `type`, or nullptr.
  HTREEITEM FindLeaf(HWND tree, HTREEITEM item, CallType type) {
    // Goes through the siblings in the loop and through each item's children by recursion, depth
    // first. A null item, such as the child of a leaf, skips the loop and gives nullptr.
    for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
      TVITEMA data{};
      data.mask = TVIF_PARAM | TVIF_HANDLE;
      data.hItem = item;
      SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
      if (data.lParam == static_cast<LPARAM>(type)) return item;
      if (HTREEITEM found = FindLeaf(tree, TreeView_GetChild(tree, item), type)) return found;
    }
    return nullptr;
  }

  std::string SymbolLine() const {
    char text[SymbolLineCharacters + 1] = "";
    GetDlgItemTextA(dialog, IDC_SYMBOLS, text, sizeof text);
    return text;
  }

  HWND window = nullptr;
  // Not null while a dialog is open; TearDown destroys whatever it still holds.
  HWND dialog = nullptr;
};

TEST_F(Win32WindowTest, TheControlsStandInLayoutOrderWhereTheLayoutPutsThem) {
  RECT client{};
  GetClientRect(window, &client);
  // The children are walked in stacking order, in step with the layout's rows, so a control out of
  // place fails at its own row.
  HWND control = GetWindow(window, GW_CHILD);
  for (const MainWindowControlRow& row : MainWindowLayout) {
    ASSERT_NE(control, nullptr) << "too few controls, at " << (row.Caption ? row.Caption : "a separator");
    const bool slider = row.Kind == MainWindowControlKind::Slider;
    const bool button = row.Kind == MainWindowControlKind::ModulationButton ||
                        row.Kind == MainWindowControlKind::CallGroupButton;
    // Any kind that is neither the slider nor one of the two sorts of button must be a static
    // control, the separators among them.
    EXPECT_EQ(ClassOf(control), slider ? "msctls_trackbar32" : button ? "Button" : "Static");
    EXPECT_EQ(GetDlgCtrlID(control), row.Id);
    // A separator's width comes from the window and not from its row: with a client width of 600
    // and a margin of 10 it would be 580.
    const int width = row.Kind == MainWindowControlKind::Separator
                          ? client.right - 2 * MainWindowSeparatorMargin
                          : row.Width;
    const RECT rect = ClientRectOf(control, window);
    EXPECT_EQ(rect.left, row.X);
    EXPECT_EQ(rect.top, row.Y);
    EXPECT_EQ(rect.right - rect.left, width) << GetDlgCtrlID(control);
    EXPECT_EQ(rect.bottom - rect.top, row.Height);
    control = GetWindow(control, GW_HWNDNEXT);
  }
  // The clock follows: "UTC" and the display, which shows its start text.
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetDlgCtrlID(control), IDC_UTC_LABEL);
  control = GetWindow(control, GW_HWNDNEXT);
  ASSERT_NE(control, nullptr);
  char text[16] = "";
  GetWindowTextA(control, text, sizeof text);
  EXPECT_STREQ(text, "00:00:00");
  // Then the button that opens the Station window, owned by the main window.
  control = GetWindow(control, GW_HWNDNEXT);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetDlgCtrlID(control), IDC_STATION);
  GetWindowTextA(control, text, sizeof text);
  EXPECT_STREQ(text, StationButtonRow.Caption);
  const RECT station = ClientRectOf(control, window);
  EXPECT_EQ(station.left, StationButtonRow.X);
  EXPECT_EQ(station.top, StationButtonRow.Y);
  EXPECT_EQ(station.right - station.left, StationButtonRow.Width);
  EXPECT_EQ(station.bottom - station.top, StationButtonRow.Height);
  // The Station window does not exist until its button is first clicked.
  EXPECT_EQ(TheStationWindow(), nullptr);
  Click(window, IDC_STATION);
  ASSERT_NE(TheStationWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(TheStationWindow()));
  // An owned window stays above its owner and is destroyed with it.
  EXPECT_EQ(GetWindow(TheStationWindow(), GW_OWNER), window);
  // Closed, it only goes out of sight; it goes with the main window.
  SendMessageA(TheStationWindow(), WM_CLOSE, 0, 0);
  ASSERT_NE(TheStationWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(TheStationWindow()));

  HWND level = GetDlgItem(window, IDC_LEVEL);
  EXPECT_EQ(SendMessageA(level, TBM_GETRANGEMIN, 0, 0), LevelMinimum);
  EXPECT_EQ(SendMessageA(level, TBM_GETRANGEMAX, 0, 0), LevelMaximum);
  EXPECT_EQ(SendMessageA(level, TBM_GETPOS, 0, 0), LevelStartPosition);
  // Shown: nothing checked, the call groups off until "M.493".
  for (int id = IDC_MOD_M493; id <= IDC_MOD_DOTTING; ++id) EXPECT_FALSE(Checked(id)) << id;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_GRP_DISTRESS)));
  Click(window, IDC_MOD_M493);
  EXPECT_TRUE(Checked(IDC_MOD_M493));
  // The loops over control numbers rely on the numbers of a group being consecutive, from the
  // first named to the last.
  for (int id = IDC_GRP_DISTRESS; id <= IDC_GRP_AUTO_VHF; ++id) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, id)));
  EXPECT_TRUE(notices.empty());
}

TEST_F(Win32WindowTest, ASignalWhileOnePlaysIsRefusedAndTheEndOfPlayClearsTheButtons) {
  Click(window, IDC_MOD_1300);
  // One write means that the first signal went to the device; it stays unfinished until
  // FakeAudioDeviceComplete below, which keeps the output busy.
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  EXPECT_TRUE(Checked(IDC_MOD_1300));
  Click(window, IDC_MOD_2100);
  EXPECT_EQ(notices, std::vector<std::string>{"Audio: Busy playing buffer"});
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  // The button clicked last is the one checked, although its signal was refused and the write
  // count has not moved.
  EXPECT_TRUE(Checked(IDC_MOD_2100));
  // WM_PLAYBACK_DONE, posted from the device's thread, clears all five.
  ASSERT_TRUE(FakeAudioDeviceComplete());
  // The message is only posted, so the buttons change when the queue is pumped and not when the
  // device finishes.
  EXPECT_TRUE(PumpUntil([&] { return !Checked(IDC_MOD_2100); }));
  for (int id = IDC_MOD_M493; id <= IDC_MOD_DOTTING; ++id) EXPECT_FALSE(Checked(id)) << id;
}

TEST_F(Win32WindowTest, EveryEventOfTheSliderPutsItsLevelOnBothChannels) {
  HWND level = GetDlgItem(window, IDC_LEVEL);
  struct Step {
    int Position;
    WPARAM Code;
    std::uint32_t Level;
  };
  // Each level repeats one 16-bit value in both halves, and the values fit position * 65535 / 127
  // rounded down: 64 gives 33025 or 0x8101, 1 gives 516 or 0x0204, and 127 gives 0xFFFF.
  for (const Step& step : {Step{64, TB_THUMBTRACK, 0x81018101u}, Step{127, TB_ENDTRACK, 0xFFFFFFFFu},
                           Step{1, TB_PAGEDOWN, 0x02040204u}, Step{0, TB_LINEUP, 0}}) {
    // TBM_SETPOS moves the slider without telling the parent, so WM_HSCROLL is sent by hand. Its
    // wParam carries the code alone, with no position in the upper half, so the level must come
    // from the slider itself.
    SendMessageA(level, TBM_SETPOS, TRUE, step.Position);
    SendMessageA(window, WM_HSCROLL, step.Code, reinterpret_cast<LPARAM>(level));
    // Stops the case when no volume was set, as back() may not be called on an empty list.
    ASSERT_FALSE(FakeAudioDevice().VolumesSet.empty());
    EXPECT_EQ(FakeAudioDevice().VolumesSet.back(), step.Level) << step.Position;
  }
}

TEST_F(Win32WindowTest, AChannelChosenFromTheListIsTheOneTheRoutineCallCarries) {
  OpenDialog(CallGroup::Routine);
  HWND list = GetDlgItem(dialog, IDC_CHANNEL);
  ASSERT_NE(list, nullptr);
  const DropDownEntries entries = DropDownEntriesOf(CallGroup::Routine, DetailsField::Channel);
  // Entry 2 is chosen below, so the list needs at least three.
  ASSERT_GT(entries.Count, 2);
  // The list's edit takes the entry only after the change of selection is told.
  SendMessageA(list, CB_SETCURSEL, 2, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the case sends the one that a user's choice would
  // cause.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CHANNEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  // A reference to the session's own record, so it shows what the dialog has just stored.
  const MessageDetails& details = DetailsOf(TheSession(), CallGroup::Routine);
  EXPECT_STREQ(details.Channel, entries.Entries[2].Caption);

  HWND tree = GetDlgItem(dialog, IDC_TREE_TYPE_OF_COM);
  HTREEITEM leaf = FindLeaf(tree, TreeView_GetRoot(tree), CallType::RoutineIndividual);
  ASSERT_NE(leaf, nullptr);
  // Selecting by message makes the tree notify the dialog as a click would; the beep and the
  // symbol line below are the results.
  TreeView_SelectItem(tree, leaf);
  Pump();
  EXPECT_EQ(beeps, 1);
  // The expected line is worked out from the same record, so a channel missing from the dialog's
  // call would show as a difference.
  const PreparedCall call = PrepareCall(CallType::RoutineIndividual, details, UtcTime{});
  char want[SymbolLineCharacters + 1];
  FormatCallSymbols(call.Symbols.Symbols, call.Symbols.Count, want);
  EXPECT_EQ(SymbolLine(), want);
  // The selection is cleared, so the same leaf can be picked again.
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
  // Selecting an item that is already selected causes no notification, so the second beep depends
  // on the selection having been cleared.
  TreeView_SelectItem(tree, leaf);
  Pump();
  EXPECT_EQ(beeps, 2);

  // Enter and Escape reach the dialog as OK and Cancel and do nothing.
  SendMessageA(dialog, WM_COMMAND, IDOK, 0);
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(notices.empty());
}

TEST_F(Win32WindowTest, EachDialogShowsItsRecordAtTheOpening) {
  for (const CallGroup group : {CallGroup::Distress, CallGroup::UrgencySafety, CallGroup::Routine, CallGroup::AutoVhf}) {
    OpenDialog(group);
    const DialogTemplate& layout = CallDialogTemplate(group);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, layout.Caption);
    CallDialog shown{};
    // A second dialog state opened on the same session supplies the expected texts, so the test
    // holds no copy of the starting values.
    OpenCallDialog(shown, TheSession(), group, NoticeOwner::MainWindow);
    for (int i = 0; i < layout.ControlCount; ++i) {
      const DialogControlTemplate& row = layout.Controls[i];
      // Only the edit fields are compared; the other kinds of control are passed over.
      if (row.Kind != DialogControlKind::Edit) continue;
      char text[64] = "";
      GetDlgItemTextA(dialog, row.Id, text, sizeof text);
      EXPECT_STREQ(text, ShownInControl(shown, row).Text) << layout.Caption << " " << row.Name;
    }
    // No call type has been chosen yet, so the line still shows the text from the template.
    EXPECT_EQ(SymbolLine(), SymbolLineTemplateText);
    CloseCallDialog(shown);
    DestroyWindow(dialog);
    // Cleared so that TearDown does not destroy the same handle again if a later step ends the
    // case.
    dialog = nullptr;
  }
  EXPECT_TRUE(notices.empty());
}

}  // namespace

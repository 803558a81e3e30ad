// The Station window of the Windows front end in-process, on the test audio device and the
// test sound input: its controls where the layout puts them, its settings kept in the
// registry, a call heard listed and answered "Unable to comply" through its button, and a
// lost input said and reopened. Run under Wine on a private display (tests/windows/).
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/notice.h"
#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "audio/audio_output.h"
#include "decoding/receiver.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/fakes/fake_audio_input.h"
#include "win32/station_window.h"

namespace {

// Nine-digit identities as text. CallSamples takes Ship as the sender and Us as the station
// called; UsCoast, with its leading 00, is applied together with the coast role.
constexpr char Us[] = "211000001";
constexpr char Ship[] = "232000002";
constexpr char UsCoast[] = "002110000";

// Filled by RecordNotice as "caption: text" and emptied by SetUp, so comparing it with an empty
// vector proves that the case raised no notice so far.
std::vector<std::string> notices;

void RecordNotice(NoticeOwner, const char* text, const char* caption) {
  notices.push_back(std::string(caption) + ": " + text);
}

// Empties the thread's queue without waiting: PeekMessage returns at once when nothing is left.
// The null window handle takes messages for every window of this thread, so a case need not say
// which window they are for.
void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A call rendered as the output plays it, with a second of silence after it.
std::vector<std::int16_t> CallSamples(CallType type, const char* from, const char* to) {
  MessageDetails d{};
  // Reset first, so that the fields not copied below hold the layer's own starting values.
  ResetMessageDetails(d);
  CopyField(d.SelfId, from);
  CopyField(d.CalledId, to);
  CopyField(d.Channel, "06");
  const PreparedCall call = PrepareCall(type, d, UtcTime{12, 0, 0});
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t n = RenderBitStream(call.Bits, DefaultAmplitude, *buffer);
  // A lead-in of silence: 4800 samples against the 48000 of the second appended below, so a tenth
  // of a second.
  std::vector<std::int16_t> samples(4800, 0);
  samples.insert(samples.end(), buffer->Samples, buffer->Samples + n);
  samples.resize(samples.size() + 48000, 0);
  return samples;
}

// The calls in the samples written last to the test device.
std::vector<DecodedCall> CallsPlayed() {
  // Works on a copy, so the silence added next does not change the device's own record of what was
  // written.
  std::vector<std::int16_t> samples = FakeAudioDevice().LastWritten;
  samples.resize(samples.size() + 48000, 0);
  auto rx = std::make_unique<Receiver>();
  InitReceiver(*rx);
  DecodedCall calls[8];
  std::vector<DecodedCall> found;
  // FeedReceiver may take less than it is offered, so the loop moves on by what was consumed and
  // gathers the calls of each round before the array is used again.
  for (std::size_t at = 0; at < samples.size();) {
    const FeedResult f = FeedReceiver(*rx, samples.data() + at,
                                      static_cast<std::int32_t>(samples.size() - at), calls, 8);
    // Nothing consumed would leave `at` where it is and the loop without an end.
    if (f.Consumed == 0) break;
    at += static_cast<std::size_t>(f.Consumed);
    found.insert(found.end(), calls, calls + f.Calls);
  }
  return found;
}

// The calls in the buffer the test device played last.
std::vector<DecodedCall> lastPlayed;

// Pumps the window's messages, letting each buffer it hands to the test device finish, until
// `done` holds; at most `timeoutMs`.
template <typename Done>
bool PumpUntil(Done done, int timeoutMs = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before anything is pumped, so one that already holds returns true at
  // once. The deadline is looked at only between rounds.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    if (FakeAudioDeviceHasPending()) {
      // The buffer is decoded before it is finished and released, while it is surely still the
      // last one written. Each buffer replaces the earlier result, and one without a call leaves
      // lastPlayed empty.
      lastPlayed = CallsPlayed();
      FakeAudioDeviceComplete();
      ReleaseFinishedBuffer();
    }
    // Sleeps until a message arrives, at most 10 ms, so the loop neither spins nor misses a
    // condition that changes without a message.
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

// The length leaves out the closing zero, hence the + 1. Returning through c_str() cuts that zero
// off again: "abc" is read into four bytes and comes back as three characters, which == needs.
std::string TextOf(HWND control) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  return text.c_str();
}

// CB_GETLBTEXT is not told the size of the buffer, so an entry must stay below 512 characters. For
// an index out of range the text stays empty.
std::string ComboText(HWND list, int index) {
  char text[512] = "";
  SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// The row goes in the message's wParam and the column in iSubItem, both counted from 0; column 0
// is the item's own text.
std::string CellText(HWND list, int row, int column) {
  char text[512] = "";
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// stateMask limits the change to the two bits named. The list tells its parent of the change just
// as it does after a click, which is what the window reacts to.
void SelectRow(HWND list, int row) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Gives "(none)" for a value that is missing, is not a string or does not fit, so that it differs
// from a value kept as an empty string.
std::string RegistryText(const char* name) {
  char text[256] = "";
  DWORD size = sizeof text;
  const std::string key = std::string(ProgramSettingsKey) + "\\Station";
  if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS) {
    return "(none)";
  }
  return text;
}

// A file that cannot be opened leaves the stream failed and gives "(none)"; an empty one gives "".
// Binary mode keeps the line ends as they were written.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return file ? text.str() : "(none)";
}

// At file level because the path function set in the export case is a lambda without captures.
std::filesystem::path exportBase;

// Runs each case on one open Station window, with fresh fake devices, an open audio output and no
// kept settings. SetUp does its preparing before Open, as the window reads its settings while
// opening.
class Win32StationWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeAudioDeviceReset();
    FakeAudioInputReset();
    lastPlayed.clear();
    notices.clear();
    SetNoticeFunction(RecordNotice);
    // Deletes the settings tree of the user running the tests. If there is none the call only
    // returns an error code, which does not matter here.
    RegDeleteTreeA(HKEY_CURRENT_USER, ProgramSettingsKey);
    ASSERT_EQ(OpenAudioOutput(), 0);
    Open();
  }

  void TearDown() override {
    // Asks for the current window instead of using `window`, since a case may have destroyed the
    // one it began with. It goes first, so that it starts no new sound while the output is being
    // shut down.
    if (TheStationWindow() != nullptr) DestroyWindow(TheStationWindow());
    Pump();
    // A buffer still playing is finished and released before the output is closed.
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    ReleaseFinishedBuffer();
    CloseAudioOutput();
    SetNoticeFunction(nullptr);
    SetStationConfirmFunction(nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, ProgramSettingsKey);
  }

  // Also called within a case to open the window again after destroying it; `window` then holds
  // the new handle, which Item and Click rely on.
  void Open() {
    window = ShowStationWindow(nullptr);
    ASSERT_NE(window, nullptr);
    Pump();
  }

  HWND Item(int id) const { return GetDlgItem(window, id); }

  // SendMessage returns after the window has handled the click; Pump then delivers whatever the
  // handler posted.
  void Click(int id) {
    SendMessageA(Item(id), BM_CLICK, 0, 0);
    Pump();
  }

  // Replaces the whole text of the control at once, with no keystrokes.
  void Type(int id, const char* text) { SetWindowTextA(Item(id), text); }

  // A failed ASSERT leaves only this helper: the case is marked as failed but goes on with its
  // next line.
  void ApplyIdentity(const char* id) {
    Type(IDC_STATION_SELF_ID, id);
    Click(IDC_STATION_APPLY);
    ASSERT_TRUE(TheStationModel().Running) << testing::PrintToString(notices);
  }

  HWND window = nullptr;
};

TEST_F(Win32StationWindowTest, TheControlsAreTheLayoutsInItsOrderWhereItPutsThem) {
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, StationWindowClientWidth);
  EXPECT_EQ(client.bottom, StationWindowClientHeight);
  EXPECT_EQ(TextOf(window), StationWindowTitle);
  // GW_CHILD and GW_HWNDNEXT follow the stacking order of the children, walked here in step with
  // the layout's rows. A missing, extra or exchanged control therefore shows up at the row where
  // the two part.
  HWND control = GetWindow(window, GW_CHILD);
  for (const StationControlRow& row : StationLayout) {
    ASSERT_NE(control, nullptr) << "too few controls, at " << row.Name;
    using K = StationControlKind;
    // Stands for each kind that the switch does not name.
    const char* expected = "Static";
    switch (row.Kind) {
      case K::InputList:
      case K::RoleList:
      case K::ReasonList:
        expected = "ComboBox";
        break;
      case K::Meter:
        expected = "msctls_progress32";
        break;
      case K::Edit:
      case K::Record:
        expected = "Edit";
        break;
      case K::Check:
      case K::Button:
      case K::OptionButton:
        expected = "Button";
        break;
      case K::CallList:
      case K::ProcedureList:
        expected = "SysListView32";
        break;
      default:
        break;
    }
    EXPECT_EQ(ClassOf(control), expected) << row.Name;
    EXPECT_EQ(GetDlgCtrlID(control), row.Id) << row.Name;
    if (row.Caption != nullptr) {
      EXPECT_EQ(TextOf(control), row.Caption) << row.Name;
    }
    RECT rect{};
    GetWindowRect(control, &rect);
    // Turns screen coordinates into client coordinates of the window; the RECT is passed as two
    // points, its top left and bottom right corners.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, row.X) << row.Name;
    EXPECT_EQ(rect.top, row.Y) << row.Name;
    EXPECT_EQ(rect.right - rect.left, row.Width) << row.Name;
    // A drop-down list's height is its font's; the others' the row's.
    if (expected != std::string("ComboBox")) {
      EXPECT_EQ(rect.bottom - rect.top, row.Height) << row.Name;
    }
    // No procedure is selected yet, so there is nothing the option buttons could act on.
    if (row.Kind == K::OptionButton) {
      EXPECT_FALSE(IsWindowEnabled(control)) << row.Name;
    }
    if (row.Kind == K::CallList || row.Kind == K::ProcedureList) {
      const bool calls = row.Kind == K::CallList;
      HWND header = reinterpret_cast<HWND>(SendMessageA(control, LVM_GETHEADER, 0, 0));
      const int count = calls ? StationCallColumnCount : StationProcedureColumnCount;
      ASSERT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), count) << row.Name;
      for (int c = 0; c < count; ++c) {
        char text[64] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        SendMessageA(control, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        EXPECT_STREQ(text, calls ? StationCallColumns[c] : StationProcedureColumns[c]);
      }
    }
    control = GetWindow(control, GW_HWNDNEXT);
  }
  // The loop ends with the layout's rows; a handle left over here is a control that no row
  // describes.
  EXPECT_EQ(control, nullptr) << "a control beyond the layout";

  EXPECT_EQ(ComboText(Item(IDC_STATION_INPUT), 0), "Default input (Fake input)");
  EXPECT_EQ(ComboText(Item(IDC_STATION_ROLE), 1), StationRoleCaptions[1]);
  const std::vector<ReasonChoice> reasons = UnableReasons();
  ASSERT_EQ(SendMessageA(Item(IDC_STATION_REASON), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(reasons.size()));
  EXPECT_EQ(ComboText(Item(IDC_STATION_REASON), 0), std::to_string(reasons[0].Reason) + " " + reasons[0].Text);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_STATION_SILENCE)));
  // No identity kept: the station waits for one.
  EXPECT_FALSE(TheStationModel().Running);
  EXPECT_NE(TextOf(Item(IDC_STATION_STATUS)).find("Self ID"), std::string::npos);
}

// Apply starts the station and keeps the settings in the registry, which the next opening
// reads back; a bad position or identity is refused with a notice and nothing is kept.
TEST_F(Win32StationWindowTest, AppliedSettingsAreKeptInTheRegistry) {
  Type(IDC_STATION_SELF_ID, UsCoast);
  SendMessageA(Item(IDC_STATION_ROLE), CB_SETCURSEL, 1, 0);
  Type(IDC_STATION_POSITION, "54 30 N 010 15 E");
  // Turned off so that the reopened window must show a kept value; the polling box is left alone
  // and must come back checked.
  CheckDlgButton(window, IDC_STATION_ACK_TEST, BST_UNCHECKED);
  Click(IDC_STATION_APPLY);
  EXPECT_EQ(notices, std::vector<std::string>{});
  EXPECT_TRUE(TheStationModel().Running);
  EXPECT_EQ(RegistryText("SelfId"), UsCoast);
  EXPECT_EQ(RegistryText("Role"), "coast");
  EXPECT_EQ(RegistryText("Position"), "54 30 N 010 15 E");

  DestroyWindow(window);
  Pump();
  EXPECT_EQ(TheStationWindow(), nullptr);
  Open();
  // The station runs straight after the opening, with no click on Apply, because an identity was
  // kept.
  EXPECT_TRUE(TheStationModel().Running);
  EXPECT_EQ(TextOf(Item(IDC_STATION_SELF_ID)), UsCoast);
  EXPECT_EQ(SendMessageA(Item(IDC_STATION_ROLE), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(Item(IDC_STATION_POSITION)), "54 30 N 010 15 E");
  EXPECT_NE(IsDlgButtonChecked(window, IDC_STATION_ACK_TEST), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_STATION_ACK_POLLING), BST_CHECKED);

  // Half a position with a good identity, then an empty position with a bad identity: each Apply
  // has one fault, so two notices are expected.
  Type(IDC_STATION_POSITION, "54 30 N");
  Click(IDC_STATION_APPLY);
  Type(IDC_STATION_POSITION, "");
  Type(IDC_STATION_SELF_ID, "12345");
  Click(IDC_STATION_APPLY);
  EXPECT_EQ(notices.size(), 2u) << testing::PrintToString(notices);
  // EXPECT_EQ does not stop the case, so the first element is read only if there is one.
  if (!notices.empty()) {
    EXPECT_EQ(notices[0], "Station: The position must be as 54 30 N 010 15 E");
  }
  EXPECT_STREQ(TheStationModel().Settings.SelfId, UsCoast);
  EXPECT_EQ(RegistryText("SelfId"), UsCoast);
  // Still the earlier position, though the field was empty at the second Apply: a refused Apply
  // writes none of its fields.
  EXPECT_EQ(RegistryText("Position"), "54 30 N 010 15 E");
}

// A test call to us is listed and acknowledged by itself; a routine individual call is
// listed above it and answered "Unable to comply" with the reason chosen through its button.
// The list is copied and exported as the layer writes it.
TEST_F(Win32StationWindowTest, CallsHeardAreListedAcknowledgedAndAnswered) {
  ApplyIdentity(Us);
  HWND calls = Item(IDC_STATION_CALLS);
  FakeAudioInputQueue(CallSamples(CallType::TestCall, Ship, Us));
  // The call at 0.7 of full scale, -3 dBFS, on a meter whose floor is its 0.
  EXPECT_TRUE(PumpUntil([&] { return SendMessageA(Item(IDC_STATION_METER), PBM_GETPOS, 0, 0) > 80; }));
  ASSERT_TRUE(PumpUntil([&] { return RowCount(calls) == 1; }));
  EXPECT_EQ(CellText(calls, 0, 1), Ship);
  EXPECT_EQ(CellText(calls, 0, 3), "Test call");
  // PumpUntil itself fills lastPlayed when the acknowledgement reaches the device.
  ASSERT_TRUE(PumpUntil([] { return !lastPlayed.empty(); }));
  EXPECT_EQ(lastPlayed[0].Type, CallType::TestAck);
  EXPECT_STREQ(lastPlayed[0].Address, Ship);

  // The test input hands a whole call to one pump: the next comes after the receiver's mute
  // for our acknowledgement has passed, as the other station's call would.
  const auto heardAgain = std::chrono::steady_clock::now() + std::chrono::milliseconds(4 * MuteGuardMs);
  // Only lets the time pass while the window goes on working, so the result is not used. The wait
  // must stay below PumpUntil's ten seconds.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= heardAgain; });
  FakeAudioInputQueue(CallSamples(CallType::RoutineIndividual, Ship, Us));
  ASSERT_TRUE(PumpUntil([&] { return RowCount(calls) == 2; }));
  // The newest call takes row 0 and moves the test call down to row 1.
  EXPECT_EQ(CellText(calls, 0, 3), "Individual call");
  EXPECT_EQ(CellText(calls, 1, 3), "Test call");
  SelectRow(calls, 0);
  Pump();
  EXPECT_NE(TextOf(Item(IDC_STATION_RECORD)).find("symbols: ["), std::string::npos);

  Click(IDC_STATION_COPY);
  ASSERT_TRUE(OpenClipboard(window));
  HANDLE data = GetClipboardData(CF_TEXT);
  // The memory belongs to the clipboard: it is copied into a string, unlocked and not freed, all
  // before CloseClipboard.
  std::string copied = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : "(none)";
  if (data != nullptr) GlobalUnlock(data);
  CloseClipboard();
  std::string csv;
  // Clipboard text ends its lines with CR LF where the layer writes LF, so "a\nb\n" must be found
  // as "a\r\nb\r\n".
  for (const char c : ReceivedCallsCsv(TheStationModel())) csv += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(copied, csv);
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  // The process number in the name keeps runs at the same time from writing to each other's files.
  exportBase = std::filesystem::path(folder) / ("station-export-" + std::to_string(GetCurrentProcessId()));
  SetStationSavePathFunction([](HWND, bool json) { return exportBase.string() + (json ? ".jsonl" : ".csv"); });
  Click(IDC_STATION_EXPORT_CSV);
  Click(IDC_STATION_EXPORT_JSON);
  SetStationSavePathFunction(nullptr);
  // The files, unlike the clipboard, hold the layer's text byte for byte, with its plain LF.
  EXPECT_EQ(FileText(exportBase.string() + ".csv"), ReceivedCallsCsv(TheStationModel()));
  EXPECT_EQ(FileText(exportBase.string() + ".jsonl"), ReceivedCallsJsonLines(TheStationModel()));
  std::filesystem::remove(exportBase.string() + ".csv");
  std::filesystem::remove(exportBase.string() + ".jsonl");
  EXPECT_EQ(notices, std::vector<std::string>{});

  HWND procedures = Item(IDC_STATION_PROCEDURES);
  // Two calls are listed but one procedure: the test call was already acknowledged, while the
  // individual call waits for an answer.
  ASSERT_TRUE(PumpUntil([&] { return RowCount(procedures) == 1; }, 5000));
  HWND unable = Item(IDC_STATION_UNABLE);
  EXPECT_TRUE(IsWindowEnabled(unable));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_STATION_RESEND)));
  HWND reasons = Item(IDC_STATION_REASON);
  // Looks for the reason by its item data, not its place in the list, so a new order of reasons
  // does not matter. The same 102 must then come out as the second telecommand of the call played.
  for (int i = 0; i < SendMessageA(reasons, CB_GETCOUNT, 0, 0); ++i) {
    if (SendMessageA(reasons, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 102) {
      SendMessageA(reasons, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
  }
  // Drops what was played earlier, so that the call found next was sent after the click.
  lastPlayed.clear();
  Click(IDC_STATION_UNABLE);
  // The test for empty comes first, as lastPlayed[0] may not be read without an element.
  ASSERT_TRUE(PumpUntil([] { return !lastPlayed.empty() && lastPlayed[0].Type == CallType::RoutineUnable; }));
  EXPECT_EQ(lastPlayed[0].SecondTelecommand, 102);
  EXPECT_STREQ(lastPlayed[0].Address, Ship);
  // Once the answer is out, the button goes off again and a second one cannot be sent for the same
  // call.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowEnabled(unable); }));
  EXPECT_EQ(notices, std::vector<std::string>{});
}

// The input goes away, the window says so, and it is reopened when it comes back.
TEST_F(Win32StationWindowTest, ALostInputIsSaidAndReopened) {
  ApplyIdentity(Us);
  HWND status = Item(IDC_STATION_STATUS);
  // rfind from position 0 can match only at the start, so this asks whether the status begins with
  // "Listening".
  ASSERT_TRUE(PumpUntil([&] { return TextOf(status).rfind("Listening", 0) == 0; })) << TextOf(status);
  // Opening must fail before the input is lost; the other way round, the window could reopen it at
  // once and the "lost" status might not be seen.
  FakeAudioInputFailOpen(AudioInputError);
  FakeAudioInputLose();
  ASSERT_TRUE(PumpUntil([&] { return TextOf(status).find("lost") != std::string::npos; })) << TextOf(status);
  // From here opening works again, and the window must find that out by itself, as nothing is
  // clicked.
  FakeAudioInputFailOpen(AudioInputOk);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(status).find("back") != std::string::npos; }, 5000))
      << TextOf(status);
}

}  // namespace

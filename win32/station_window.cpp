// The Station window's controls from the layout table, made with CreateWindowExA, its
// messages handed to the model, and its settings in the registry. The lists are report
// ListViews; a call received with errors is drawn in red (NM_CUSTOMDRAW).
#include "win32/station_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/notice.h"
#include "app/station_cells.h"
#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "app/utc_source.h"
#include "encoding/message_details.h"

namespace {

// The settings under ProgramSettingsKey: "Station/SelfId" is the value SelfId of its subkey
// Station, as QSettings lays out its keys in the registry.
class RegistrySettingsStore : public SettingsStore {
 public:
  // Asks for the size first and then for the text. A missing value, one that is not a REG_SZ, or
  // one that has grown between the two calls gives false and leaves `value` as it was.
  bool Read(const char* key, std::string& value) const override {
    std::string path, name;
    Split(key, path, name);
    DWORD size = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
      return false;
    }
    // The one extra zero byte keeps the text terminated whatever length the registry reports.
    std::vector<char> text(size + 1, '\0');
    if (RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
      return false;
    }
    value = text.data();
    return true;
  }

  // Creates the subkey when it does not exist yet. A failure is silent: the caller is not told
  // that the setting was not kept.
  void Write(const char* key, const std::string& value) override {
    std::string path, name;
    Split(key, path, name);
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
      return;
    }
    // The size counts the terminating zero, as REG_SZ data should.
    RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
  }

 private:
  // The last slash parts the value name from its path and earlier slashes become backslashes:
  // "A/B/C" is the value C under ProgramSettingsKey\A\B. A key without a slash is a value directly
  // under ProgramSettingsKey.
  static void Split(const char* key, std::string& path, std::string& name) {
    const std::string k = key;
    const auto slash = k.rfind('/');
    path = ProgramSettingsKey;
    if (slash != std::string::npos) {
      std::string group = k.substr(0, slash);
      for (char& c : group) {
        if (c == '/') c = '\\';
      }
      path += "\\" + group;
    }
    name = slash == std::string::npos ? k : k.substr(slash + 1);
  }
};

// The one station model. It is static and outlives the window: closing only hides the window, and
// WM_DESTROY stops the model and sets it up afresh.
StationModel model;
// Set in WM_CREATE and cleared in WM_DESTROY; null means that no Station window exists, and
// ShowStationWindow then makes one.
HWND window = nullptr;
std::chrono::steady_clock::time_point clockStart;
bool clockStarted = false;
// The UTC time read when clockStart was taken, that is at NowMs() of 0, so that the model can turn
// its milliseconds into UTC.
UtcTime utcAtZero{};
// The model revision and the whole second last drawn. Show compares against them to skip needless
// refills, and -1 stands for nothing drawn yet.
std::int64_t shownRevision = -1;
std::int64_t shownSecond = -1;
// The lists are being refilled: their changes of selection are none of the operator's.
bool refilling = false;
std::vector<std::string> inputNames;  // the input list's entries, by their index
// Replacements for the warning box and the save dialog; while one is null the platform's own is
// shown.
StationConfirmFunction confirmFunction = nullptr;
StationSavePathFunction savePathFunction = nullptr;

// Milliseconds since the window was opened, from the steady clock, so a change of the system time
// does not disturb the station's timing. It is 0 while the clock is not running.
std::int64_t NowMs() {
  if (!clockStarted) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               clockStart)
      .count();
}

HWND Item(int id) { return GetDlgItem(window, id); }

std::string TextOf(int id) {
  HWND control = Item(id);
  const int length = GetWindowTextLengthA(control);
  // Room for the terminating zero that GetWindowTextA writes; the resize below takes it off again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowTextA(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool Checked(int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

void Notice(const char* text) { ShowNotice(NoticeOwnerOf(window), text, "Station"); }

bool Confirm(const char* warning) {
  if (confirmFunction != nullptr) return confirmFunction(window, warning);
  return MessageBoxA(window, warning, StationWindowTitle, MB_YESNO | MB_ICONWARNING) == IDYES;
}

std::string SavePath(bool json) {
  if (savePathFunction != nullptr) return savePathFunction(window, json);
  char path[MAX_PATH];
  std::strcpy(path, json ? "calls.jsonl" : "calls.csv");
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  // The filter is a list of zero-ended pairs closed by an empty string, which the literal's own
  // final zero supplies.
  dialog.lpstrFilter = json ? "JSON lines (*.jsonl)\0*.jsonl\0" : "CSV (*.csv)\0*.csv\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.lpstrTitle = "Export the received calls";
  dialog.lpstrDefExt = json ? "jsonl" : "csv";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  // An empty path means that no file was chosen, and Export then does nothing.
  return GetSaveFileNameA(&dialog) ? path : "";
}

// Fills the list and inputNames in the same order, so that an index in the one is an index in the
// other. The list must stay unsorted for this to hold; Apply relies on it to get from the
// selection back to the name.
void FillInputs(const char* chosen) {
  HWND list = Item(IDC_STATION_INPUT);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  inputNames.clear();
  const InputChoices choices = ListStationInputs(chosen);
  for (const InputChoice& entry : choices.Entries) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.Text.c_str()));
    inputNames.push_back(entry.Name);
  }
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(choices.Selected), 0);
}

void ShowSettings(const StationSettings& s) {
  SetDlgItemTextA(window, IDC_STATION_SELF_ID, s.SelfId);
  // Entry 0 is the ship and entry 1 the coast station; Apply reads it back the same way, so
  // StationRoleCaptions must keep that order.
  SendDlgItemMessageA(window, IDC_STATION_ROLE, CB_SETCURSEL, s.Role == StationRole::Coast ? 1 : 0, 0);
  SetDlgItemTextA(window, IDC_STATION_POSITION, PositionSettingText(s.Position).c_str());
  CheckDlgButton(window, IDC_STATION_ACK_POLLING, (s.AutoAck & AutoAckPolling) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, IDC_STATION_ACK_POSITION,
                 (s.AutoAck & AutoAckPositionRequest) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, IDC_STATION_ACK_TEST, (s.AutoAck & AutoAckTest) != 0 ? BST_CHECKED : BST_UNCHECKED);
  FillInputs(s.Input);
}

// Reads the controls into text fields, has them checked into `s`, and only then applies and stores
// them. Both steps return a refusal text, or null when they accept. After a refusal the controls
// keep what the operator typed, since ShowSettings runs only when the window is made.
void Apply() {
  StationSettingsFields f;
  f.SelfId = TextOf(IDC_STATION_SELF_ID);
  f.Role = SendDlgItemMessageA(window, IDC_STATION_ROLE, CB_GETCURSEL, 0, 0) == 1 ? StationRole::Coast
                                                                                 : StationRole::Ship;
  f.Position = TextOf(IDC_STATION_POSITION);
  f.AckPolling = Checked(IDC_STATION_ACK_POLLING);
  f.AckPositionRequest = Checked(IDC_STATION_ACK_POSITION);
  f.AckTest = Checked(IDC_STATION_ACK_TEST);
  const auto input = SendDlgItemMessageA(window, IDC_STATION_INPUT, CB_GETCURSEL, 0, 0);
  // With nothing selected CB_GETCURSEL gives -1, and f.Input keeps its initial value.
  if (input >= 0 && static_cast<std::size_t>(input) < inputNames.size()) {
    f.Input = inputNames[static_cast<std::size_t>(input)];
  }
  StationSettings s;
  if (const char* refusal = ReadStationSettingsFields(model.Settings, f, s)) {
    Notice(refusal);
    return;
  }
  RegistrySettingsStore store;
  if (const char* refusal = ApplyStationWindowSettings(model, s, store, NowMs(), utcAtZero)) {
    Notice(refusal);
  }
}

int SelectedIndex(HWND list) {
  // Starting from -1 searches from the first row. The lists allow a single selection, so this is
  // the selected row, or -1 when there is none.
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Select(HWND list, int index) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// Cell 0 is the text of the item itself and the others are subitems, so the insert must come
// before the loop. `data` stays with the row whatever its position: the procedure list keeps the
// procedure's id there.
template <std::size_t N>
void AddRow(HWND list, int index, const std::array<std::string, N>& cells, LPARAM data) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = const_cast<char*>(cells[0].c_str());
  item.lParam = data;
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  for (std::size_t col = 1; col < N; ++col) {
    LVITEMA cell{};
    cell.iSubItem = static_cast<int>(col);
    cell.pszText = const_cast<char*>(cells[col].c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
  }
}

void ShowRecord() {
  const int row = SelectedIndex(Item(IDC_STATION_CALLS));
  std::string record = ReceivedCallRecord(model, row);
  // An edit control breaks its lines at "\r\n".
  std::string text;
  for (const char c : record) {
    if (c == '\n') text += '\r';
    text += c;
  }
  SetDlgItemTextA(window, IDC_STATION_RECORD, text.c_str());
}

// The calls, newest first; the selection stays on its call as new ones come in above it.
void ShowCalls() {
  HWND list = Item(IDC_STATION_CALLS);
  // Selection and row count are read before the list is emptied. With 3 rows, row 1 selected and 2
  // new calls, `added` is 2 and row 3 is selected again.
  const int selected = SelectedIndex(list);
  const int count = static_cast<int>(model.Calls.size());
  const int added = std::max(0, count - static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
  // Deleting, inserting and selecting send LVN_ITEMCHANGED at once, from inside these calls; the
  // flag makes OnNotify ignore them.
  refilling = true;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (int r = 0; r < count; ++r) AddRow(list, r, ReceivedCallCells(model.Calls[static_cast<std::size_t>(r)]), r);
  if (selected >= 0 && selected + added < count) Select(list, selected + added);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Turning redraw on again does not paint what changed meanwhile, so the whole list is marked for
  // painting.
  InvalidateRect(list, nullptr, TRUE);
  refilling = false;
  // Needed here because the notice that would normally update the record was ignored during the
  // refill.
  ShowRecord();
}

// Gives the id of the selected procedure, or 0 when none is selected, so no real procedure may
// have the id 0.
std::int32_t SelectedProcedure() {
  HWND list = Item(IDC_STATION_PROCEDURES);
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = SelectedIndex(list);
  if (item.iItem < 0 || !SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return static_cast<std::int32_t>(item.lParam);
}

// The option buttons of `options` enabled, the others not.
void EnableOptions(std::uint32_t options) {
  // A button stays enabled when its bit is in the mask; 0 disables all the option buttons.
  for (const StationControlRow& row : StationLayout) {
    if (row.Kind != StationControlKind::OptionButton) continue;
    EnableWindow(Item(row.Id), (options & row.Option) != 0 ? TRUE : FALSE);
  }
}

// The procedures; the selection stays on its procedure, and the only one is selected when
// none is; the option buttons of the selected procedure enabled, the others not.
void ShowProcedures() {
  HWND list = Item(IDC_STATION_PROCEDURES);
  const std::vector<ProcedureRow> rows = StationProcedureRows(model, NowMs());
  // The old selection has to be read before the rows are deleted below. It is carried over by id
  // and not by row, since procedures can come, go or move between two refills.
  const ProcedureSelection selection = SelectStationProcedure(rows, SelectedProcedure());
  refilling = true;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const ProcedureRow& p = rows[static_cast<std::size_t>(r)];
    AddRow(list, r, StationProcedureCells(p), p.Id);
  }
  if (selection.Row >= 0) Select(list, selection.Row);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  refilling = false;
  EnableOptions(selection.Options);
}

void ShowMeter() {
  const int floor = static_cast<int>(MeterFloorDbfs);
  // The bar runs from 0 at the floor to full at 0 dBFS: with a floor of -60, a level of -20.4
  // rounds to -20 and shows as 40. The control holds values outside its range at the nearest end.
  SendDlgItemMessageA(window, IDC_STATION_METER, PBM_SETPOS,
                      static_cast<WPARAM>(static_cast<int>(std::lround(model.LevelDbfs)) - floor), 0);
}

// The meter; what else the model holds when it has changed; the elapsed times once a second.
void Show(bool always) {
  // May be called without a window, and then draws nothing.
  if (window == nullptr) return;
  ShowMeter();
  // Whole seconds: 1999 ms is second 1 and 2000 ms is second 2, so the elapsed times are redrawn
  // once when the second changes and not at each pump.
  const std::int64_t second = NowMs() / 1000;
  if (!always && model.Revision == shownRevision && second == shownSecond) return;
  // Must be worked out before shownRevision is overwritten on the next line.
  const bool changed = always || model.Revision != shownRevision;
  shownRevision = model.Revision;
  shownSecond = second;
  ShowProcedures();
  // When only the second has passed, the procedures have been redrawn and the list of calls, its
  // record and the alarm text are left alone.
  if (!changed) return;
  SetDlgItemTextA(window, IDC_STATION_STATUS, StationStatusText(model).c_str());
  ShowCalls();
  SetDlgItemTextA(window, IDC_STATION_ALARM, StationAlarmText(model).c_str());
  EnableWindow(Item(IDC_STATION_SILENCE), model.Alarms.empty() ? FALSE : TRUE);
}

// Carries out an option on the selected procedure with the reason and channel currently entered.
// Confirm is handed on for the model to ask the operator with; a returned text is a refusal and is
// shown.
void Choose(ProcedureOption option) {
  const std::int32_t id = SelectedProcedure();
  if (id == 0) return;
  OptionDetails details{};
  const auto reason = SendDlgItemMessageA(window, IDC_STATION_REASON, CB_GETCURSEL, 0, 0);
  if (reason >= 0) {
    // The item data holds the reason's number, put there by BuildControls, so the wording of the
    // entry does not matter.
    details.Reason = static_cast<std::int32_t>(
        SendDlgItemMessageA(window, IDC_STATION_REASON, CB_GETITEMDATA, static_cast<WPARAM>(reason), 0));
  }
  std::string channel = TextOf(IDC_STATION_CHANNEL);
  // Trims spaces at both ends: "  16 " becomes "16". For a field of spaces only, the first erase
  // removes everything, and the second then starts at position 0 of an empty string.
  channel.erase(0, channel.find_first_not_of(' '));
  channel.erase(channel.find_last_not_of(' ') + 1);
  CopyField(details.Channel, channel.c_str());
  const char* refusal =
      ChooseStationOptionConfirmed(model, id, option, details, NowMs(), Confirm);
  if (refusal != nullptr) Notice(refusal);
}

// The list as CSV on the clipboard, its lines ended as Windows' text ends them.
void Copy() {
  const std::string csv = ReceivedCallsCsv(model);
  std::string text;
  for (const char c : csv) {
    if (c == '\n') text += '\r';
    text += c;
  }
  // The clipboard takes only movable global memory, and CF_TEXT ends at a zero byte, hence the
  // extra byte.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory == nullptr) {
    Notice("The received calls could not be copied: out of memory");
    return;
  }
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  if (!OpenClipboard(window)) {
    GlobalFree(memory);
    Notice("The received calls could not be copied: the clipboard is in use");
    return;
  }
  EmptyClipboard();
  // On success the memory belongs to the system and must not be freed here; only a failure leaves
  // it ours to free.
  if (SetClipboardData(CF_TEXT, memory) == nullptr) {
    GlobalFree(memory);
    Notice("The received calls could not be copied");
  }
  CloseClipboard();
}

void Export(bool json) {
  const std::string path = SavePath(json);
  if (path.empty()) return;
  const std::string text = json ? ReceivedCallsJsonLines(model) : ReceivedCallsCsv(model);
  // Binary mode writes the text byte for byte, so its line ends are not turned into "\r\n" as Copy
  // does for the clipboard.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Notice((path + ": " + std::strerror(errno)).c_str());
    return;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Saved at once because fclose may overwrite errno. A failed write reports this value, a failed
  // close the later one.
  const int writeError = errno;
  // Closing writes out what is still buffered, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) Notice((path + ": " + std::strerror(written ? errno : writeError)).c_str());
}

void OnCommand(int id) {
  switch (id) {
    case IDC_STATION_APPLY:
      Apply();
      break;
    case IDC_STATION_COPY:
      Copy();
      break;
    case IDC_STATION_EXPORT_CSV:
      Export(false);
      break;
    case IDC_STATION_EXPORT_JSON:
      Export(true);
      break;
    case IDC_STATION_SILENCE:
      SilenceStationAlarms(model, NowMs());
      break;
    default:
      // Option buttons are found through the layout table, so a new one needs a row there and no
      // case here. An id that matches no button, such as a check box, changes nothing in the
      // model.
      for (const StationControlRow& row : StationLayout) {
        if (row.Id == id && row.Kind == StationControlKind::OptionButton) Choose(row.Option);
      }
      break;
  }
  // Redraws everything after each command without waiting for the next pump to notice a change.
  Show(true);
}

void AddColumns(HWND list, const char* const* columns, int count, int width) {
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < count; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(columns[i]);
    // Equal shares by whole-number division: a width of 700 over 7 columns gives 100 each, and any
    // remainder stays free at the right.
    column.cx = width / count;
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

// Each control of the table; false when one could not be made.
bool BuildControls() {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (const StationControlRow& row : StationLayout) {
    const char* windowClass = "STATIC";
    DWORD style = 0;
    int height = row.Height;
    using K = StationControlKind;
    switch (row.Kind) {
      case K::Label:
        style = SS_LEFT | SS_CENTERIMAGE;
        break;
      case K::Status:
        style = SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS;
        break;
      case K::InputList:
      case K::RoleList:
      case K::ReasonList:
        windowClass = "COMBOBOX";
        style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
        height = row.Height + 200;  // with its list dropped down
        break;
      case K::Meter:
        windowClass = PROGRESS_CLASSA;
        style = PBS_SMOOTH;
        break;
      case K::Edit:
        windowClass = "EDIT";
        style = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
        break;
      case K::Check:
        windowClass = "BUTTON";
        style = BS_AUTOCHECKBOX | WS_TABSTOP;
        break;
      case K::Button:
      case K::OptionButton:
        windowClass = "BUTTON";
        style = BS_PUSHBUTTON | WS_TABSTOP;
        break;
      case K::CallList:
      case K::ProcedureList:
        windowClass = WC_LISTVIEWA;
        style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
        break;
      case K::Record:
        windowClass = "EDIT";
        style = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER;
        break;
    }
    HWND control = CreateWindowExA(0, windowClass, row.Caption != nullptr ? row.Caption : "",
                                   WS_CHILD | WS_VISIBLE | style, row.X, row.Y, row.Width, height, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.Id)), instance, nullptr);
    // The first control that fails ends the building; WM_CREATE then returns -1 and
    // CreateWindowExA gives null to ShowStationWindow.
    if (control == nullptr) return false;
    SendMessageA(control, WM_SETFONT, font, FALSE);
    switch (row.Kind) {
      case K::RoleList:
        for (const char* caption : StationRoleCaptions) {
          // The entries go in by table order, and their index is what ShowSettings and Apply use
          // for the role.
          SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption));
        }
        break;
      case K::ReasonList:
        for (const ReasonChoice& r : UnableReasons()) {
          const std::string text = std::to_string(r.Reason) + " " + r.Text;
          const auto at = SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
          // Ties the reason's number to the index at which the list placed the entry; Choose reads
          // it back from there.
          SendMessageA(control, CB_SETITEMDATA, static_cast<WPARAM>(at), r.Reason);
        }
        SendMessageA(control, CB_SETCURSEL, 0, 0);
        break;
      case K::Meter:
        // The upper end is the floor with its sign turned, so a floor of -60 gives a range of 0 to
        // 60, matching ShowMeter.
        SendMessageA(control, PBM_SETRANGE32, 0, static_cast<LPARAM>(-MeterFloorDbfs));
        break;
      case K::CallList:
        AddColumns(control, StationCallColumns, StationCallColumnCount, row.Width - 20);
        break;
      case K::ProcedureList:
        AddColumns(control, StationProcedureColumns, StationProcedureColumnCount, row.Width - 20);
        break;
      default:
        break;
    }
  }
  return true;
}

// A call received with errors is drawn in red.
LRESULT DrawCall(NMLVCUSTOMDRAW* draw) {
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    const auto index = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
    // Row numbers are indices into model.Calls because ShowCalls adds them in that order. The
    // bound matters when the model has changed and the list has not been refilled yet.
    if (index < model.Calls.size() && model.Calls[index].Damaged) draw->clrText = RGB(192, 0, 0);
  }
  return CDRF_DODEFAULT;
}

LRESULT OnNotify(NMHDR* header) {
  if (header->idFrom == IDC_STATION_CALLS && header->code == NM_CUSTOMDRAW) {
    return DrawCall(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
  }
  if (header->code == LVN_ITEMCHANGED && !refilling) {
    const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // Only changes of state, such as selection, matter here; changes of text or image are passed
    // over.
    if ((change->uChanged & LVIF_STATE) == 0) return 0;
    if (header->idFrom == IDC_STATION_CALLS) ShowRecord();
    if (header->idFrom == IDC_STATION_PROCEDURES) {
      // A selection the operator cleared enables nothing until the list is shown again.
      const std::int32_t selected = SelectedProcedure();
      const std::vector<ProcedureRow> rows = StationProcedureRows(model, NowMs());
      EnableOptions(selected == 0 ? 0u : SelectStationProcedure(rows, selected).Options);
    }
  }
  return 0;
}

LRESULT CALLBACK StationWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Set before anything else, because BuildControls and Item work through this handle while
      // CreateWindowExA has not returned yet.
      window = hwnd;
      return BuildControls() ? 0 : -1;
    case WM_TIMER:
      if (wParam == IDT_STATION_PUMP) {
        // The timer drives the station: the model moves on first, and Show then draws only what is
        // out of date.
        PumpStation(model, NowMs());
        Show(false);
      }
      return 0;
    case WM_COMMAND:
      // BN_CLICKED is 0, which menu commands also have in the high word; a non-null lParam shows
      // that a control sent it.
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Item(IDC_STATION_ALARM)) {
        const auto context = reinterpret_cast<HDC>(wParam);
        SetTextColor(context, RGB(192, 0, 0));
        SetBkColor(context, GetSysColor(COLOR_BTNFACE));
        // A system colour brush belongs to the system, so it is returned each time and never
        // deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CLOSE:
      // The station keeps listening: the window only goes out of sight.
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, IDT_STATION_PUMP);
      // The model is stopped before it is set up again, so a window opened later, or
      // TheStationModel, finds a fresh one.
      if (model.Radio) {
        StopStationModel(model);
        InitStationModel(model);
      }
      window = nullptr;
      shownRevision = -1;
      shownSecond = -1;
      // The next opening starts a new clock at 0 and reads UTC again.
      clockStarted = false;
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// Registering the same class twice fails, and the window can be made again after it was destroyed,
// so an existing class counts as success.
bool RegisterStationClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, StationWindowClassName, &existing)) return true;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = StationWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour used as a class brush is given as its index plus 1.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = StationWindowClassName;
  return RegisterClassExA(&windowClass) != 0;
}

}  // namespace

HWND ShowStationWindow(HWND owner) {
  // An existing window, even one hidden by WM_CLOSE, is only brought to the front; its settings
  // and lists are not loaded again.
  if (window == nullptr) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterStationClass(instance)) {
      Notice("The Station window could not be made");
      return nullptr;
    }
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The rectangle starts as the client area, and AdjustWindowRectEx grows it outwards. Its left
    // and top turn negative, so the outer size is taken as differences.
    RECT frame{0, 0, StationWindowClientWidth, StationWindowClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    if (CreateWindowExA(0, StationWindowClassName, StationWindowTitle, style, CW_USEDEFAULT,
                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner,
                        nullptr, instance, nullptr) == nullptr) {
      window = nullptr;
      Notice("The Station window could not be made");
      return nullptr;
    }
    if (!model.Radio) InitStationModel(model);
    // The clock and utcAtZero must be set before OpenStationWindow, which is given both the
    // current milliseconds and the UTC time of their zero.
    if (!clockStarted) {
      clockStart = std::chrono::steady_clock::now();
      clockStarted = true;
      utcAtZero = ReadUtcTime();
    }
    RegistrySettingsStore store;
    OpenStationWindow(model, store, NowMs(), utcAtZero);
    ShowSettings(model.Settings);
    // Started only after the model is open and its settings are shown, so no pump runs on a
    // half-opened station.
    SetTimer(window, IDT_STATION_PUMP, StationPumpIntervalMs, nullptr);
    Show(true);
  }
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  return window;
}

HWND TheStationWindow() { return window; }

// Sets the model up on first use, so it can be asked for before any Station window was opened.
StationModel& TheStationModel() {
  if (!model.Radio) InitStationModel(model);
  return model;
}

// Passing null brings the message box back; the same holds for the save dialog below.
void SetStationConfirmFunction(StationConfirmFunction confirm) { confirmFunction = confirm; }
void SetStationSavePathFunction(StationSavePathFunction savePath) { savePathFunction = savePath; }

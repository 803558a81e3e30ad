// The Station window's widgets from the layout table, and its events handed to the model.
#include "ui/station_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstring>

#include "app/notice.h"
#include "app/station_cells.h"
#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "app/utc_source.h"
#include "encoding/message_details.h"
#include "ui/controls.h"

namespace {

// The settings under the program's own name, as the desktop keeps each program's.
class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore() : settings(QStringLiteral("kovra"), QStringLiteral("kovra-dsc")) {}
  // A key that was never written gives false and leaves `value` as the caller had it.
  bool Read(const char* key, std::string& value) const override {
    const QVariant v = settings.value(QString::fromLatin1(key));
    if (!v.isValid()) return false;
    value = v.toString().toStdString();
    return true;
  }
  void Write(const char* key, const std::string& value) override {
    settings.setValue(QString::fromLatin1(key), QString::fromStdString(value));
    // Writes the change out at once instead of leaving it to the event loop or the destructor.
    settings.sync();
  }

 private:
  mutable QSettings settings;
};

// The one station model behind the window. An empty `Radio` means it is not initialised yet, which
// ShowStationWindow and TheStationModel both check before using it.
StationModel model;
QWidget* window = nullptr;
QTimer* pumpTimer = nullptr;
QElapsedTimer stationClock;
// The UTC time read when `stationClock` started. The two belong together: a time from NowMs counts
// from this moment, so neither may be reset alone.
UtcTime utcAtZero{};
// The model revision and the second last drawn, which Show compares to skip needless redrawing; -1
// means nothing has been drawn yet.
std::int64_t shownRevision = -1;
std::int64_t shownSecond = -1;
StationConfirmFunction confirmFunction = nullptr;
StationSavePathFunction savePathFunction = nullptr;

// Milliseconds since the station clock started, or 0 while it is not running.
std::int64_t NowMs() { return stationClock.isValid() ? stationClock.elapsed() : 0; }

template <typename T>
T* Control(int id) {
  // Gives nullptr without a window, and also when the control is of another widget class than T.
  // Many callers use the result unchecked, so a control's kind in the layout table has to agree
  // with the class asked for here.
  return window != nullptr ? qobject_cast<T*>(FindControl(window, id)) : nullptr;
}

bool Confirm(const QString& warning) {
  if (confirmFunction != nullptr) return confirmFunction(window, warning);
  // Only Yes goes on; dismissing the box with Escape counts as No.
  return QMessageBox::question(window, QString::fromLatin1(StationWindowTitle), warning) ==
         QMessageBox::Yes;
}

QString SavePath(bool json) {
  if (savePathFunction != nullptr) return savePathFunction(window, json);
  return QFileDialog::getSaveFileName(window, QStringLiteral("Export the received calls"),
                                      json ? QStringLiteral("calls.jsonl")
                                           : QStringLiteral("calls.csv"),
                                      json ? QStringLiteral("JSON lines (*.jsonl)")
                                           : QStringLiteral("CSV (*.csv)"));
}

// The inputs as the layer lists them, each with the name it opens.
void FillInputs(QComboBox* list, const char* chosen) {
  list->clear();
  const InputChoices choices = ListStationInputs(chosen);
  for (const InputChoice& entry : choices.Entries) {
    // The text is what the operator sees; the name travels as the item's data, where ReadSettings
    // fetches it with currentData. Both directions use UTF-8, so a name with accented letters
    // comes back unchanged.
    list->addItem(QString::fromUtf8(entry.Text.c_str()), QString::fromUtf8(entry.Name.c_str()));
  }
  list->setCurrentIndex(choices.Selected);
}

void ShowSettings(const StationSettings& s) {
  Control<QLineEdit>(IDC_STATION_SELF_ID)->setText(QString::fromLatin1(s.SelfId));
  // Index 0 is the ship and 1 the coast station. ReadSettings maps them back the same way, so the
  // order of StationRoleCaptions has to agree with both.
  Control<QComboBox>(IDC_STATION_ROLE)->setCurrentIndex(s.Role == StationRole::Coast ? 1 : 0);
  Control<QLineEdit>(IDC_STATION_POSITION)
      ->setText(QString::fromStdString(PositionSettingText(s.Position)));
  // `AutoAck` is a set of bits, one for each of the three boxes.
  Control<QCheckBox>(IDC_STATION_ACK_POLLING)->setChecked((s.AutoAck & AutoAckPolling) != 0);
  Control<QCheckBox>(IDC_STATION_ACK_POSITION)
      ->setChecked((s.AutoAck & AutoAckPositionRequest) != 0);
  Control<QCheckBox>(IDC_STATION_ACK_TEST)->setChecked((s.AutoAck & AutoAckTest) != 0);
  FillInputs(Control<QComboBox>(IDC_STATION_INPUT), s.Input);
}

// The settings as the controls give them; false with a notice when they cannot be read.
bool ReadSettings(StationSettings& s) {
  StationSettingsFields f;
  f.SelfId = Control<QLineEdit>(IDC_STATION_SELF_ID)->text().toLatin1().toStdString();
  f.Role = Control<QComboBox>(IDC_STATION_ROLE)->currentIndex() == 1 ? StationRole::Coast
                                                                      : StationRole::Ship;
  f.Position = Control<QLineEdit>(IDC_STATION_POSITION)->text().toStdString();
  f.AckPolling = Control<QCheckBox>(IDC_STATION_ACK_POLLING)->isChecked();
  f.AckPositionRequest = Control<QCheckBox>(IDC_STATION_ACK_POSITION)->isChecked();
  f.AckTest = Control<QCheckBox>(IDC_STATION_ACK_TEST)->isChecked();
  f.Input = Control<QComboBox>(IDC_STATION_INPUT)->currentData().toString().toStdString();
  // The controls' raw values are checked in the layer, which fills `s` or returns the text of its
  // refusal; nullptr means accepted.
  if (const char* refusal = ReadStationSettingsFields(model.Settings, f, s)) {
    ShowNotice(NoticeOwnerOf(window), refusal, "Station");
    return false;
  }
  return true;
}

void Apply() {
  StationSettings s;
  // Settings that cannot be read stop here, before the store or the running station is touched.
  // The second step can still refuse, and its text is shown the same way.
  if (!ReadSettings(s)) return;
  QtSettingsStore store;
  if (const char* refusal = ApplyStationWindowSettings(model, s, store, NowMs(), utcAtZero)) {
    ShowNotice(NoticeOwnerOf(window), refusal, "Station");
  }
}

// Makes a cell that can be selected but not edited. The caller hands it to a table with setItem,
// which then owns it.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

// The calls, newest first; the selection stays on its call as new ones come in above it.
void ShowCalls() {
  auto* table = Control<QTableWidget>(IDC_STATION_CALLS);
  const int selected = table->currentRow();
  // Has to be taken before setRowCount, while the table still has its old number of rows. With 3
  // rows shown and 4 calls in the model, `added` is 1.
  const int added = static_cast<int>(model.Calls.size()) - table->rowCount();
  table->setRowCount(static_cast<int>(model.Calls.size()));
  for (int r = 0; r < table->rowCount(); ++r) {
    // Table row r is the model's call r. ShowRecord relies on this when it passes the table's
    // current row to the model.
    const ReceivedCallRow& row = model.Calls[static_cast<std::size_t>(r)];
    const auto cells = ReceivedCallCells(row);
    for (int col = 0; col < StationCallColumnCount; ++col) {
      QTableWidgetItem* item = Cell(cells[static_cast<std::size_t>(col)]);
      if (row.Damaged) {
        item->setForeground(Qt::red);
        item->setToolTip(QString::fromLatin1(DamagedCallExplanation));
      }
      // The table deletes the item that was in this cell, so filling it again and again leaks
      // nothing.
      table->setItem(r, col, item);
    }
  }
  // New calls push the older ones down, so the current row moves by as many: with row 1 selected
  // and one call added, the same call is now in row 2. Without a selection `selected` is -1 and
  // nothing moves.
  if (selected >= 0 && added > 0 && selected + added < table->rowCount()) {
    table->setCurrentCell(selected + added, 0);
  }
}

// The number in the first column of the current row, or 0 when there is none. Callers keep this
// number rather than the row, since the row of a procedure can change when the table is rebuilt.
// The first cell therefore has to stay a plain number.
std::int32_t SelectedProcedure() {
  auto* table = Control<QTableWidget>(IDC_STATION_PROCEDURES);
  const int row = table->currentRow();
  if (row < 0 || table->item(row, 0) == nullptr) return 0;
  return table->item(row, 0)->text().toInt();
}

// Reads the selected procedure's number first, rebuilds the rows, then selects that procedure
// again and enables the option buttons it allows. The table's change of current cell is connected
// to this same function, so without the signal blocker the rebuilding would call it again from
// within.
void ShowProcedures() {
  auto* table = Control<QTableWidget>(IDC_STATION_PROCEDURES);
  const std::int32_t selected = SelectedProcedure();
  const std::vector<ProcedureRow> rows = StationProcedureRows(model, NowMs());
  // Rebuilding the rows moves the current cell: that is no choice of the operator's.
  const QSignalBlocker quiet(table);
  table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto cells = StationProcedureCells(rows[static_cast<std::size_t>(r)]);
    for (int col = 0; col < StationProcedureColumnCount; ++col) {
      table->setItem(r, col, Cell(cells[static_cast<std::size_t>(col)]));
    }
  }
  const ProcedureSelection selection = SelectStationProcedure(rows, selected);
  if (selection.Row >= 0) table->setCurrentCell(selection.Row, 0);
  for (const StationControlRow& row : StationLayout) {
    if (row.Kind != StationControlKind::OptionButton) continue;
    // `Options` is a set of bits and each option button tests its own; with no bit set they are
    // all disabled.
    Control<QPushButton>(row.Id)->setEnabled((selection.Options & row.Option) != 0);
  }
}

void ShowRecord() {
  // Without a selection the row is -1, and it is passed on as it is.
  const int row = Control<QTableWidget>(IDC_STATION_CALLS)->currentRow();
  Control<QPlainTextEdit>(IDC_STATION_RECORD)
      ->setPlainText(QString::fromStdString(ReceivedCallRecord(model, row)));
}

void ShowMeter() {
  auto* meter = Control<QProgressBar>(IDC_STATION_METER);
  // The bar takes whole numbers only: a level of -23.6 is shown as -24. Qt puts the bar's value in
  // place of %v in the format.
  meter->setValue(static_cast<int>(std::lround(model.LevelDbfs)));
  meter->setFormat(model.LevelDbfs <= MeterFloorDbfs ? QStringLiteral("no signal")
                                                     : QStringLiteral("%v dBFS"));
}

// The meter; what else the model holds when it has changed; the elapsed times once a second.
void Show(bool always) {
  if (window == nullptr) return;
  ShowMeter();
  const std::int64_t second = NowMs() / 1000;
  // The timer calls this far more often than there is news. At 12340 ms the second is 12; another
  // call within that second, with the same revision, ends here after the meter. At 13000 ms the
  // second is 13 and the procedures are drawn again.
  if (!always && model.Revision == shownRevision && second == shownSecond) return;
  // Has to be worked out before `shownRevision` is overwritten on the next line, or a change would
  // never be seen.
  const bool changed = always || model.Revision != shownRevision;
  shownRevision = model.Revision;
  shownSecond = second;
  ShowProcedures();
  if (!changed) return;
  Control<QLabel>(IDC_STATION_STATUS)->setText(QString::fromStdString(StationStatusText(model)));
  // Comes before ShowRecord, because it may move the selection to keep it on its call, and the
  // record is that of the selected row.
  ShowCalls();
  ShowRecord();
  const std::string alarm = StationAlarmText(model);
  Control<QLabel>(IDC_STATION_ALARM)->setText(QString::fromStdString(alarm));
  Control<QPushButton>(IDC_STATION_SILENCE)->setEnabled(!model.Alarms.empty());
}

void Choose(ProcedureOption option) {
  // Taken once, before any question is asked. The timer goes on while the message box is open and
  // may rebuild the table, but the choice still applies to the procedure it was made for.
  const std::int32_t id = SelectedProcedure();
  if (id == 0) return;
  OptionDetails details{};
  // The reason's number is the item's data, put there by CreateControl, not its place in the list.
  details.Reason = Control<QComboBox>(IDC_STATION_REASON)->currentData().toInt();
  const QByteArray channel = Control<QLineEdit>(IDC_STATION_CHANNEL)->text().trimmed().toLatin1();
  CopyField(details.Channel, channel.constData());
  // The layer decides whether a warning is needed and calls back with its text; the operator's
  // answer is the callback's result. What it returns is a refusal to show, or nullptr.
  const char* refusal = ChooseStationOptionConfirmed(
      model, id, option, details, NowMs(),
      [](const char* warning) { return Confirm(QString::fromLatin1(warning)); });
  if (refusal != nullptr) ShowNotice(NoticeOwnerOf(window), refusal, "Station");
  Show(true);
}

void Export(bool json) {
  const QString path = SavePath(json);
  if (path.isEmpty()) return;
  QFile file(path);
  // Made after the path has been chosen, so it holds the calls as they stand then.
  const std::string text = json ? ReceivedCallsJsonLines(model) : ReceivedCallsCsv(model);
  // The steps stop at the first that fails, so the error text below belongs to that step. The
  // flush is part of the check: QFile buffers what it writes, and a full disk may show only when
  // the buffer goes out.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
      !file.flush()) {
    const std::string message = path.toStdString() + ": " + file.errorString().toStdString();
    ShowNotice(NoticeOwnerOf(window), message.c_str(), "Station");
  }
}

void OnCommand(int id) {
  switch (id) {
    case IDC_STATION_APPLY:
      Apply();
      break;
    case IDC_STATION_COPY:
      QGuiApplication::clipboard()->setText(QString::fromStdString(ReceivedCallsCsv(model)));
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
      // The option buttons have no case of their own: the layout table gives the option for the
      // button's id. An id that is not an option button's does nothing here.
      for (const StationControlRow& row : StationLayout) {
        if (row.Id == id && row.Kind == StationControlKind::OptionButton) Choose(row.Option);
      }
      break;
  }
  Show(true);
}

QTableWidget* CreateTable(const char* const* columns, int count, const char* name) {
  auto* table = new QTableWidget(0, count, window);
  QStringList headers;
  for (int i = 0; i < count; ++i) headers << QString::fromLatin1(columns[i]);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One whole row at a time, so that the current row can stand for the selection throughout.
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setAccessibleName(QString::fromLatin1(name));
  return table;
}

// The accessible name of a control without a caption: the label before it in the table.
const char* LabelBefore(int index) {
  // Walks back from the control to the nearest label. If rows 4 and 5 both follow a label in row
  // 3, both take its caption; with no label before it the name is empty.
  for (int i = index - 1; i >= 0; --i) {
    if (StationLayout[i].Kind == StationControlKind::Label) return StationLayout[i].Caption;
  }
  return "";
}

// Takes the index rather than the row, since LabelBefore needs the control's place in the table.
// The window is the parent of each control and deletes it.
QWidget* CreateControl(int index) {
  const StationControlRow& row = StationLayout[index];
  QWidget* control = nullptr;
  // A copy for the button's click handler, which captures this number and nothing else.
  const int id = row.Id;
  switch (row.Kind) {
    case StationControlKind::Label:
    case StationControlKind::Status: {
      auto* label = new QLabel(row.Caption != nullptr ? QString::fromLatin1(row.Caption) : QString(), window);
      // Otherwise Qt would guess the format, and a text that looks like markup would be rendered
      // as such.
      label->setTextFormat(Qt::PlainText);
      if (row.Kind == StationControlKind::Status) {
        label->setAccessibleName(id == IDC_STATION_ALARM ? QStringLiteral("Alarms")
                                                         : QStringLiteral("Status"));
        if (id == IDC_STATION_ALARM) {
          QPalette palette = label->palette();
          palette.setColor(QPalette::WindowText, Qt::red);
          label->setPalette(palette);
        }
      }
      control = label;
      break;
    }
    case StationControlKind::InputList:
    case StationControlKind::RoleList:
    case StationControlKind::ReasonList: {
      auto* list = new QComboBox(window);
      if (row.Kind == StationControlKind::RoleList) {
        for (const char* caption : StationRoleCaptions) list->addItem(QString::fromLatin1(caption));
        list->setAccessibleName(QStringLiteral("Role"));
      } else {
        list->setAccessibleName(QString::fromLatin1(LabelBefore(index)));
      }
      if (row.Kind == StationControlKind::ReasonList) {
        for (const ReasonChoice& r : UnableReasons()) {
          list->addItem(QStringLiteral("%1 %2").arg(r.Reason).arg(QString::fromLatin1(r.Text)), r.Reason);
        }
      }
      control = list;
      break;
    }
    case StationControlKind::Meter: {
      auto* meter = new QProgressBar(window);
      // From the floor up to 0 dBFS; the bar starts at the floor, the level ShowMeter words as no
      // signal.
      meter->setRange(static_cast<int>(MeterFloorDbfs), 0);
      meter->setValue(static_cast<int>(MeterFloorDbfs));
      meter->setAccessibleName(QStringLiteral("Input level"));
      control = meter;
      break;
    }
    case StationControlKind::Edit: {
      auto* edit = new QLineEdit(window);
      edit->setAccessibleName(QString::fromLatin1(LabelBefore(index)));
      control = edit;
      break;
    }
    case StationControlKind::Check:
      control = new QCheckBox(QString::fromLatin1(row.Caption), window);
      break;
    case StationControlKind::Button:
    case StationControlKind::OptionButton: {
      auto* button = new QPushButton(QString::fromLatin1(row.Caption), window);
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, button, [id] { OnCommand(id); });
      control = button;
      break;
    }
    case StationControlKind::CallList: {
      QTableWidget* table = CreateTable(StationCallColumns, StationCallColumnCount, "Received calls");
      // Runs for the operator's click and also when ShowCalls moves the selection.
      QObject::connect(table, &QTableWidget::currentCellChanged, table, [] { ShowRecord(); });
      control = table;
      break;
    }
    case StationControlKind::ProcedureList: {
      QTableWidget* table =
          CreateTable(StationProcedureColumns, StationProcedureColumnCount, "Procedures");
      // Another procedure may allow other options, so the choice of a row refreshes the buttons
      // too.
      QObject::connect(table, &QTableWidget::currentCellChanged, table, [] { ShowProcedures(); });
      control = table;
      break;
    }
    case StationControlKind::Record: {
      auto* record = new QPlainTextEdit(window);
      record->setReadOnly(true);
      record->setAccessibleName(QStringLiteral("Record of the selected call"));
      control = record;
      break;
    }
  }
  // Each case above has to have set `control`; a new kind of control needs its own case before it
  // may appear in the layout table.
  control->setGeometry(row.X, row.Y, row.Width, row.Height);
  SetControlId(control, row.Name, row.Id);
  return control;
}

// A window of its own although it has a parent, which Qt::Window brings about. Closing it only
// hides it, since it is not set to be deleted on closing: the pointer stays valid and the timer
// goes on pumping the station.
class StationWindow : public QWidget {
 public:
  explicit StationWindow(QWidget* owner) : QWidget(owner, Qt::Window) {}
};

}  // namespace

QWidget* ShowStationWindow(QWidget* owner) {
  if (window == nullptr) {
    // Set before the controls are made, because they take `window` as their parent and Control
    // looks them up in it.
    window = new StationWindow(owner);
    window->setWindowTitle(QString::fromLatin1(StationWindowTitle));
    window->setFixedSize(StationWindowClientWidth, StationWindowClientHeight);
    // The order of the rows is also the order in which Tab moves through the controls, as Qt
    // follows their creation.
    for (int i = 0; i < StationLayoutRows; ++i) CreateControl(i);
    // TheStationModel may have initialised the model already; a second time would discard what it
    // holds.
    if (!model.Radio) InitStationModel(model);
    if (!stationClock.isValid()) {
      stationClock.start();
      utcAtZero = ReadUtcTime();
    }
    QtSettingsStore store;
    // Has to come before ShowSettings, which fills the controls from the model's settings.
    OpenStationWindow(model, store, NowMs(), utcAtZero);
    ShowSettings(model.Settings);
    // A child of the window, so it stops and is deleted with it.
    pumpTimer = new QTimer(window);
    pumpTimer->setObjectName(QStringLiteral("IDT_STATION_PUMP"));
    pumpTimer->setInterval(StationPumpIntervalMs);
    QObject::connect(pumpTimer, &QTimer::timeout, pumpTimer, [] {
      // Pumps first and draws afterwards, so that each tick shows what it has just brought in.
      PumpStation(model, NowMs());
      Show(false);
    });
    pumpTimer->start();
    Show(true);
  }
  window->show();
  window->activateWindow();
  return window;
}

QWidget* TheStationWindow() { return window; }

// Initialises the model on first use, so it can be asked for before the window has ever been
// opened.
StationModel& TheStationModel() {
  if (!model.Radio) InitStationModel(model);
  return model;
}

// Stops the station, deletes the window and puts everything back for a fresh opening. It has to
// run while the owner still exists: the window is the owner's child and would be deleted with it,
// leaving `window` pointing at nothing.
void CloseStationWindow() {
  if (model.Radio) StopStationModel(model);
  delete window;
  window = nullptr;
  // The timer has gone with the window; only the pointer is left to clear.
  pumpTimer = nullptr;
  shownRevision = -1;
  shownSecond = -1;
  // Makes the next opening start again from 0 ms with a newly read UTC time.
  stationClock.invalidate();
  // Gives the next opening a fresh model. One that was never used is left uninitialised.
  if (model.Radio) InitStationModel(model);
}

void SetStationConfirmFunction(StationConfirmFunction confirm) { confirmFunction = confirm; }
void SetStationSavePathFunction(StationSavePathFunction savePath) { savePathFunction = savePath; }

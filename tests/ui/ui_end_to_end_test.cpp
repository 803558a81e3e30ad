// The desktop program's window on the real libpulse device, driven in-process against a
// private sound server: "M.493", a call-group button, the fields typed and chosen with
// the keyboard, a click on a leaf and CALL put on the null sink exactly the samples that
// `kovra-dsc-cli render` writes for the same call, the same fields and the same minute.
// One test per dialog.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "audio/audio_output.h"
#include "tests/audio/private_pulse_server.h"
#include "tests/ui/ui_test_support.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace {

PrivatePulseServer server;

struct Field {
  int Id;
  const char* Text;  // typed into an edit; for a list the caption of the entry chosen
};

struct EndToEnd {
  int Button;  // the call-group button
  const char* Branch;
  const char* Leaf;
  std::vector<Field> Fields;
  std::vector<std::string> Render;  // the command line's arguments after "render"
  const char* Symbols;              // the symbol line, where the call is known; else nullptr
};

// Types `text` into edit `id` as the operator would: select all, delete, type.
void Retype(QDialog* dialog, int id, const char* text) {
  QWidget* control = FindControl(dialog, id);
  QVERIFY(control != nullptr);
  auto* edit = qobject_cast<QLineEdit*>(control);
  if (auto* list = qobject_cast<QComboBox*>(control)) edit = list->lineEdit();
  QVERIFY(edit != nullptr);
  control->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

// Chooses the entry `caption` of list `id` with the keyboard, from the top.
void Choose(QDialog* dialog, int id, const char* caption) {
  auto* list = qobject_cast<QComboBox*>(FindControl(dialog, id));
  QVERIFY(list != nullptr);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < list->count() && list->currentText() != QLatin1String(caption); ++i) {
    QTest::keyClick(list, Qt::Key_Down);
  }
  QCOMPARE(list->currentText(), QString::fromLatin1(caption));
}

void SendAndCapture(const EndToEnd& run) {
  ResetUiTestState();
  // The minute of the call is fixed, so that no minute boundary falls between the
  // window's call and the command line's.
  SetFixedUtc(12, 34, 56);
  MonitorRecording recording;
  std::string error;
  QVERIFY2(StartMonitorRecording(server, recording, error), error.c_str());

  QPointer<QWidget> window = CreateMainWindow();
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(RecordedNoticeTexts(), QStringList());
  QVERIFY(IsAudioOutputReady());

  ClickControl(window, IDC_MOD_M493);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    QDialog* dialog = TheCallDialog();
    QVERIFY(dialog != nullptr);
    for (const Field& field : run.Fields) {
      auto* list = qobject_cast<QComboBox*>(FindControl(dialog, field.Id));
      if (list != nullptr && !list->isEditable()) {
        Choose(dialog, field.Id, field.Text);
      } else {
        Retype(dialog, field.Id, field.Text);
      }
    }
    auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
    QTreeWidgetItem* leaf = FindTreeItem(tree, run.Branch, run.Leaf);
    QVERIFY(leaf != nullptr);
    ClickTreeItem(tree, leaf);
    QCOMPARE(BeepCount(), 1);
    QCOMPARE(RecordedNoticeTexts(), QStringList());
    if (run.Symbols != nullptr) {
      QCOMPARE(qobject_cast<QLabel*>(FindControl(dialog, IDC_SYMBOLS))->text(), QString::fromLatin1(run.Symbols));
    }
    ClickControl(dialog, IDC_CALL);
    // The playback-done event clears "M.493" while the dialog is open.
    QTRY_COMPARE_WITH_TIMEOUT(CheckedMask(window, IDC_MOD_M493, IDC_MOD_DOTTING), 0, 10000);
    QVERIFY(IsAudioOutputReady());
    ran = true;
    dialog->close();
  });
  ClickControl(window, run.Button);
  QVERIFY(ran);

  std::vector<std::string> command{KOVRA_CLI_PATH, "render"};
  command.insert(command.end(), run.Render.begin(), run.Render.end());
  command.insert(command.end(), {"--utc", "12:34", "-o", "-"});
  const ProcessResult render = RunProcess(command, PrivatePulseEnvironment(server), server.Folder, 30000);
  QVERIFY(render.Finished);
  QVERIFY2(render.ExitStatus == 0, render.Err.c_str());
  const std::vector<std::int16_t> want = SamplesFromBytes(render.Out);
  QVERIFY(!want.empty());

  const std::vector<std::int16_t> recorded = WaitForRecordedSignal(recording, want.size(), 10000);
  StopMonitorRecording(recording);
  const std::int64_t start = FindFirstNonZero(recorded);
  QVERIFY2(start >= 0, "nothing was captured");
  QVERIFY(recorded.size() >= static_cast<std::size_t>(start) + want.size());
  // Every call starts with a 1 bit, whose first sample is not zero, so the first non-zero
  // sample of the capture is the first sample of the call.
  QCOMPARE(want.front(), std::int16_t{3884});
  const std::vector<std::int16_t> got(recorded.begin() + start, recorded.begin() + start + want.size());
  std::size_t firstDifference = 0;
  while (firstDifference < want.size() && got[firstDifference] == want[firstDifference]) ++firstDifference;
  QCOMPARE(firstDifference, want.size());
  // Nothing follows the call but silence.
  std::size_t soundAfter = 0;
  for (std::size_t i = start + want.size(); i < recorded.size(); ++i) soundAfter += recorded[i] != 0 ? 1 : 0;
  QCOMPARE(soundAfter, std::size_t{0});

  QCOMPARE(RecordedNoticeTexts(), QStringList());
  delete window.data();
}

class UiEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void distressAlertReachesTheSoundCard() {
    SendAndCapture({IDC_GRP_DISTRESS, "A1-4.1 ALERT", "Distress (RT)", {}, {"1"}, nullptr});
  }

  void urgencyCallReachesTheSoundCard() {
    SendAndCapture({IDC_GRP_URGENCY_SAFETY,
                    "A1-4.7 INDIVIDUAL",
                    "Urgency",
                    {{IDC_SELF_ID, "211234567"},
                     {IDC_CALLED_ID, "247365000"},
                     {IDC_MODE, "Duplex telephony"},
                     {IDC_CHANNEL, "72"},
                     {IDC_TX_CHANNEL, "1072"}},
                    {"IndividualUrgency", "--self-id", "211234567", "--to", "247365000", "--mode", "duplex",
                     "--channel", "72", "--tx-channel", "1072"},
                    nullptr});
  }

  // The routine call received off the air (vhf-calls.md), with the program's own EOS.
  void routineCallReachesTheSoundCard() {
    SendAndCapture({IDC_GRP_ROUTINE,
                    "A1-4.9.1 INDIVIDUAL",
                    "Individual call",
                    {{IDC_SELF_ID, "247365000"}, {IDC_CALLED_ID, "247365000"}, {IDC_CHANNEL, "06"}},
                    {"RoutineIndividual", "--self-id", "247365000", "--to", "247365000", "--channel", "06"},
                    "120 120 24 73 65 0 0 100 24 73 65 0 0 100 126 90 0 6 126 126 126 117 81 117 117 "});
  }

  void autoVhfCallReachesTheSoundCard() {
    SendAndCapture({IDC_GRP_AUTO_VHF,
                    "A1-4.10.1 CALL",
                    "Request",
                    {{IDC_SELF_ID, "211234567"},
                     {IDC_COAST_ID, "002241024"},
                     {IDC_MODE, "Data"},
                     {IDC_CHANNEL, "26"},
                     {IDC_NUMBER, "0012345678"}},
                    {"AutoVhfRequest", "--self-id", "211234567", "--to", "002241024", "--mode", "data", "--channel",
                     "26", "--number", "0012345678"},
                    nullptr});
  }
};

}  // namespace

// The server and the environment that points this process's libpulse at it come first,
// before the application starts any thread. Listing the test functions needs no server.
int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "-functions") == 0;
  std::string error;
  if (!listing && !StartPrivatePulseServer(server, error)) {
    std::fprintf(stderr, "no private sound server: %s\n", error.c_str());
    return 1;
  }
  if (!listing) UsePrivatePulseServer(server);
  int status = 0;
  {
    QApplication application(argc, argv);
    UiEndToEndTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  if (!listing) StopPrivatePulseServer(server);
  return status;
}

#include "ui_end_to_end_test.moc"

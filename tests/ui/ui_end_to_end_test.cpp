// The desktop program's window on the real libpulse device, driven in-process against a
// private sound server: "M.493", "Distress", a pick of "Distress (RT)" and CALL put on the
// null sink exactly the samples that `kovra-dsc-cli render 1` writes for the same minute.
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "tests/audio/private_pulse_server.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/distress_dialog.h"
#include "ui/distress_template.h"
#include "ui/main_window.h"

namespace {

PrivatePulseServer server;

class UiEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void distressAlertReachesTheSoundCard() {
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
      QDialog* dialog = TheDistressDialog();
      QVERIFY(dialog != nullptr);
      auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
      ClickTreeItem(tree, FindTreeItem(tree, "A1-4.1 ALERT", "Distress (RT)"));
      QCOMPARE(BeepCount(), 1);
      ClickControl(dialog, IDC_CALL);
      // The playback-done event clears "M.493" while the dialog is open.
      QTRY_COMPARE_WITH_TIMEOUT(CheckedMask(window, IDC_MOD_M493, IDC_MOD_DOTTING), 0, 10000);
      QVERIFY(IsAudioOutputReady());
      ran = true;
      dialog->close();
    });
    ClickControl(window, IDC_GRP_DISTRESS);
    QVERIFY(ran);

    const ProcessResult render =
        RunProcess({KOVRA_CLI_PATH, "render", "1", "--utc", "12:34", "-o", "-"},
                   PrivatePulseEnvironment(server), server.Folder, 30000);
    QVERIFY(render.Finished);
    QVERIFY2(render.ExitStatus == 0, render.Err.c_str());
    const std::vector<std::int16_t> want = SamplesFromBytes(render.Out);
    QCOMPARE(static_cast<int>(want.size()), 21600);

    const std::vector<std::int16_t> recorded = WaitForRecordedSignal(recording, want.size(), 10000);
    StopMonitorRecording(recording);
    const std::int64_t start = FindFirstNonZero(recorded);
    QVERIFY2(start >= 0, "nothing was captured");
    QVERIFY(recorded.size() >= static_cast<std::size_t>(start) + want.size());
    // The call starts with a 1 bit, whose first sample is not zero, so the first non-zero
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
};

}  // namespace

// The server and the environment that points this process's libpulse at it come first,
// before the application starts any thread.
int main(int argc, char** argv) {
  std::string error;
  if (!StartPrivatePulseServer(server, error)) {
    std::fprintf(stderr, "no private sound server: %s\n", error.c_str());
    return 1;
  }
  UsePrivatePulseServer(server);
  int status = 0;
  {
    QApplication application(argc, argv);
    UiEndToEndTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  StopPrivatePulseServer(server);
  return status;
}

#include "ui_end_to_end_test.moc"

// The Station window on the real libpulse device against a private sound server, listening on
// the null sink's monitor and sending into the sink, with `kovra-dsc-cli call --await` as the
// other station in a process of its own: a test call to our identity appears in the list and
// is acknowledged by itself, the acknowledgement on the sink exactly the samples `render`
// writes for it; a routine individual call is answered "unable to comply" through its button.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "audio/audio_output.h"
#include "tests/audio/private_pulse_server.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/station_window.h"

namespace {

PrivatePulseServer server;
const std::string B = "232000002";  // the Station window: us
const std::string A = "211000001";  // the command line's station, which calls

template <typename T>
T* Control(int id) {
  return qobject_cast<T*>(FindControl(TheStationWindow(), id));
}

std::vector<std::string> Cli(std::vector<std::string> args) {
  args.insert(args.begin(), KOVRA_CLI_PATH);
  return args;
}

// The call `args` composes, as `render` writes it and as `decode` reads it back.
std::vector<std::int16_t> Rendered(std::vector<std::string> args) {
  args.insert(args.begin(), "render");
  args.insert(args.end(), {"-o", "-"});
  const ProcessResult r = RunProcess(Cli(args), PrivatePulseEnvironment(server), server.Folder, 30000);
  return r.ExitStatus == 0 ? SamplesFromBytes(r.Out) : std::vector<std::int16_t>{};
}

std::string Decoded(std::vector<std::string> args) {
  const std::string path = server.Folder + "/expected.wav";
  args.insert(args.begin(), "render");
  args.insert(args.end(), {"-o", path});
  if (RunProcess(Cli(args), PrivatePulseEnvironment(server), server.Folder, 30000).ExitStatus != 0) {
    return "render failed";
  }
  return RunProcess(Cli({"decode", path}), PrivatePulseEnvironment(server), server.Folder, 30000).Out;
}

// Where `want` stands whole in `recorded`, from `from` on; -1 when nowhere.
std::int64_t Find(const std::vector<std::int16_t>& recorded, const std::vector<std::int16_t>& want,
                  std::size_t from) {
  if (want.empty() || recorded.size() < want.size()) return -1;
  for (std::size_t at = from; at + want.size() <= recorded.size(); ++at) {
    if (std::equal(want.begin(), want.end(), recorded.begin() + static_cast<std::ptrdiff_t>(at))) {
      return static_cast<std::int64_t>(at);
    }
  }
  return -1;
}

class StationEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ResetUiTestState();
    QSettings settings(QStringLiteral("kovra"), QStringLiteral("kovra-dsc"));
    settings.clear();
    settings.setValue(QStringLiteral("Station/SelfId"), QString::fromStdString(B));
    settings.setValue(QStringLiteral("Station/AutoAck"), QString::number(AutoAckTest));
    settings.setValue(QStringLiteral("Station/Input"), QString::fromStdString(server.Sink + ".monitor"));
    settings.sync();
    window = CreateMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(IsAudioOutputReady());
    ClickControl(window, IDC_STATION);
    QVERIFY(TheStationWindow() != nullptr);
    QVERIFY(TheStationModel().Running);
    QTRY_VERIFY_WITH_TIMEOUT(
        Control<QLabel>(IDC_STATION_STATUS)->text().startsWith(QStringLiteral("Listening on")), 10000);
  }

  void cleanup() {
    if (caller > 0) StopProcess(caller, SIGKILL, 1000);
    caller = -1;
    delete window.data();
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  void testCallAcknowledgedByItself() {
    MonitorRecording recording;
    std::string error;
    QVERIFY2(StartMonitorRecording(server, recording, error), error.c_str());
    Call({"TestCall", "--to", B});
    int status = 0;
    QVERIFY2(Ended(status), "call --await did not end");
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, ReadWholeFile(stem + ".err").c_str());
    QCOMPARE(QString::fromStdString(ReadWholeFile(stem + ".out")),
             QString::fromStdString(Decoded({"TestAck", "--self-id", B, "--to", A})));

    auto* calls = Control<QTableWidget>(IDC_STATION_CALLS);
    QTRY_COMPARE(calls->rowCount(), 1);
    QCOMPARE(calls->item(0, 1)->text(), QString::fromStdString(A));
    QCOMPARE(calls->item(0, 2)->text(), QString::fromStdString(B));
    QCOMPARE(calls->item(0, 3)->text(), QStringLiteral("Test call"));

    const std::vector<std::int16_t> ack = Rendered({"TestAck", "--self-id", B, "--to", A});
    QVERIFY(!ack.empty());
    const std::vector<std::int16_t> call = Rendered({"TestCall", "--self-id", A, "--to", B});
    QVERIFY(!call.empty());
    const std::vector<std::int16_t> recorded = WaitForRecordedSignal(recording, 0, 1000);
    StopMonitorRecording(recording);
    const std::int64_t heard = Find(recorded, call, 0);
    QVERIFY2(heard >= 0, "the test call is not on the sink");
    QVERIFY2(Find(recorded, ack, static_cast<std::size_t>(heard) + call.size()) >= 0,
             "the acknowledgement on the sink is not exactly the rendered one");
  }

  void routineCallAnsweredUnableThroughTheButton() {
    Call({"RoutineIndividual", "--to", B, "--channel", "06"});
    auto* procedures = Control<QTableWidget>(IDC_STATION_PROCEDURES);
    QTRY_COMPARE_WITH_TIMEOUT(procedures->rowCount(), 1, 30000);
    procedures->setCurrentCell(0, 0);
    auto* unable = Control<QPushButton>(IDC_STATION_UNABLE);
    QTRY_VERIFY(unable->isEnabled());
    unable->click();
    int status = 0;
    QVERIFY2(Ended(status), "call --await did not end");
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 3, ReadWholeFile(stem + ".err").c_str());
    QCOMPARE(QString::fromStdString(ReadWholeFile(stem + ".out")),
             QString::fromStdString(Decoded({"RoutineUnable", "--self-id", B, "--to", A, "--reason", "100",
                                                     "--channel", "06"})));
  }

 private:
  // The other station's call, waiting for our reply.
  void Call(std::vector<std::string> args) {
    stem = server.Folder + "/caller";
    args.insert(args.begin(), "call");
    args.insert(args.end(), {"--await", "30", "--self-id", A, "--input", server.Sink + ".monitor",
                             "--output", server.Sink});
    caller = SpawnProcess(Cli(args), PrivatePulseEnvironment(server), stem + ".out", stem + ".err");
    QVERIFY(caller > 0);
  }

  // Waits (at most 45 s) for the caller to end, the window's timers running meanwhile.
  bool Ended(int& status) {
    for (int waited = 0; waited < 45000; waited += 20) {
      if (WaitForProcess(caller, 0, status)) {
        caller = -1;
        return true;
      }
      QTest::qWait(20);
    }
    return false;
  }

  QPointer<QWidget> window;
  pid_t caller = -1;
  std::string stem;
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
    StationEndToEndTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  if (!listing) StopPrivatePulseServer(server);
  return status;
}

#include "station_end_to_end_test.moc"

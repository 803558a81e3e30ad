// The Station window's glue against the test device and the test sound input: the widgets of
// every layout row, the settings applied and kept, the meter, a call heard and answered
// through a button, and an input lost and back. What the model makes of calls and choices is
// tested on the layer (tests/app/station_model_test.cpp).
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "audio/audio_output.h"
#include "decoding/receiver.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/fakes/fake_audio_input.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/station_window.h"

namespace {

constexpr char Us[] = "211000001";
constexpr char Ship[] = "232000002";
constexpr char UsCoast[] = "002110000";

template <typename T>
T* Control(int id) {
  return qobject_cast<T*>(FindControl(TheStationWindow(), id));
}

// A call rendered as the output plays it, with a second of silence after it.
std::vector<std::int16_t> CallSamples(CallType type, const char* from, const char* to) {
  MessageDetails d{};
  ResetMessageDetails(d);
  CopyField(d.SelfId, from);
  CopyField(d.CalledId, to);
  CopyField(d.Channel, "06");
  const PreparedCall call = PrepareCall(type, d, UtcTime{12, 0, 0});
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t n = RenderBitStream(call.Bits, DefaultAmplitude, *buffer);
  std::vector<std::int16_t> samples(4800, 0);
  samples.insert(samples.end(), buffer->Samples, buffer->Samples + n);
  samples.resize(samples.size() + 48000, 0);
  return samples;
}

// The calls in the samples written last to the test device.
std::vector<DecodedCall> CallsPlayed() {
  std::vector<std::int16_t> samples = FakeAudioDevice().LastWritten;
  samples.resize(samples.size() + 48000, 0);
  auto rx = std::make_unique<Receiver>();
  InitReceiver(*rx);
  DecodedCall calls[8];
  std::vector<DecodedCall> found;
  for (std::size_t at = 0; at < samples.size();) {
    const FeedResult f = FeedReceiver(*rx, samples.data() + at,
                                      static_cast<std::int32_t>(samples.size() - at), calls, 8);
    if (f.Consumed == 0) break;
    at += static_cast<std::size_t>(f.Consumed);
    found.insert(found.end(), calls, calls + f.Calls);
  }
  return found;
}

// Where the exports of a test go, without their endings.
QString exportPath;

// The calls in the buffer the test device played last.
std::vector<DecodedCall> lastPlayed;

// Lets each buffer the window hands to the test device finish, until `done`.
template <typename Done>
bool PlayUntil(Done done, int timeoutMs = 10000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (done()) return true;
    if (FakeAudioDeviceHasPending()) {
      lastPlayed = CallsPlayed();
      FakeAudioDeviceComplete();
      ReleaseFinishedBuffer();
    }
    QTest::qWait(10);
  }
  return done();
}

}  // namespace

class StationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ResetUiTestState();
    FakeAudioDeviceReset();
    FakeAudioInputReset();
    lastPlayed.clear();
    QSettings(QStringLiteral("kovra"), QStringLiteral("kovra-dsc")).clear();
    QVERIFY(OpenAudioOutput() == 0);
    owner = std::make_unique<QWidget>();
    ShowStationWindow(owner.get());
  }

  void cleanup() {
    CloseStationWindow();
    owner.reset();
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    ReleaseFinishedBuffer();
    CloseAudioOutput();
  }

  void layout_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < StationLayoutRows; ++i) QTest::addRow("%s", StationLayout[i].Name) << i;
  }

  // Each control in the order of its row, of its row's kind, where its row puts it.
  void layout() {
    QFETCH(int, index);
    const StationControlRow& row = StationLayout[index];
    const QList<QWidget*> controls = DirectChildWidgets(TheStationWindow());
    QCOMPARE(controls.size(), StationLayoutRows);
    QWidget* control = controls.at(index);
    QCOMPARE(ControlId(control), row.Id);
    QCOMPARE(control->objectName(), QString::fromLatin1(row.Name));
    QCOMPARE(control->geometry(), QRect(row.X, row.Y, row.Width, row.Height));
    using K = StationControlKind;
    switch (row.Kind) {
      case K::Label:
        QCOMPARE(qobject_cast<QLabel*>(control)->text(), QString::fromLatin1(row.Caption));
        break;
      case K::Check:
      case K::Button:
      case K::OptionButton:
        QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), QString::fromLatin1(row.Caption));
        break;
      case K::CallList:
      case K::ProcedureList: {
        auto* table = qobject_cast<QTableWidget*>(control);
        QVERIFY(table != nullptr);
        const bool calls = row.Kind == K::CallList;
        const int count = calls ? StationCallColumnCount : StationProcedureColumnCount;
        QCOMPARE(table->columnCount(), count);
        for (int c = 0; c < count; ++c) {
          QCOMPARE(table->horizontalHeaderItem(c)->text(),
                   QString::fromLatin1(calls ? StationCallColumns[c] : StationProcedureColumns[c]));
        }
        QVERIFY(!table->accessibleName().isEmpty());
        break;
      }
      case K::InputList:
      case K::RoleList:
      case K::ReasonList:
      case K::Edit:
      case K::Meter:
      case K::Record:
      case K::Status:
        // What has no caption of its own is named for the accessibility bus.
        QVERIFY(!control->accessibleName().isEmpty());
        break;
    }
  }

  // No identity kept: the station waits for one; Apply starts it and keeps the settings, which
  // the next opening reads back.
  void settingsAppliedAndKept() {
    QVERIFY(!TheStationModel().Running);
    QVERIFY(Control<QLabel>(IDC_STATION_STATUS)->text().contains(QStringLiteral("Self ID")));
    QCOMPARE(Control<QComboBox>(IDC_STATION_INPUT)->itemText(0),
             QStringLiteral("Default input (Fake input)"));
    Control<QLineEdit>(IDC_STATION_SELF_ID)->setText(QString::fromLatin1(UsCoast));
    Control<QComboBox>(IDC_STATION_ROLE)->setCurrentIndex(1);
    Control<QLineEdit>(IDC_STATION_POSITION)->setText(QStringLiteral("54 30 N 010 15 E"));
    Control<QCheckBox>(IDC_STATION_ACK_TEST)->setChecked(false);
    Control<QPushButton>(IDC_STATION_APPLY)->click();
    QCOMPARE(RecordedNoticeTexts(), QStringList());
    QVERIFY(TheStationModel().Running);
    CloseStationWindow();
    ShowStationWindow(owner.get());
    QVERIFY(TheStationModel().Running);
    QCOMPARE(Control<QLineEdit>(IDC_STATION_SELF_ID)->text(), QString::fromLatin1(UsCoast));
    QCOMPARE(Control<QComboBox>(IDC_STATION_ROLE)->currentIndex(), 1);
    QCOMPARE(Control<QLineEdit>(IDC_STATION_POSITION)->text(), QStringLiteral("54 30 N 010 15 E"));
    QVERIFY(!Control<QCheckBox>(IDC_STATION_ACK_TEST)->isChecked());
    QVERIFY(Control<QCheckBox>(IDC_STATION_ACK_POLLING)->isChecked());
    // A bad identity is refused with a notice, and the station keeps its own.
    Control<QLineEdit>(IDC_STATION_SELF_ID)->setText(QStringLiteral("12345"));
    Control<QPushButton>(IDC_STATION_APPLY)->click();
    QCOMPARE(RecordedNoticeTexts().size(), 1);
    QCOMPARE(QString::fromLatin1(TheStationModel().Settings.SelfId), QString::fromLatin1(UsCoast));
  }

  // A call heard: its row, its record, the meter, then "Unable to comply" through its button
  // with the reason chosen, and the answer on the output.
  void callHeardAndAnswered() {
    Control<QLineEdit>(IDC_STATION_SELF_ID)->setText(QString::fromLatin1(Us));
    Control<QPushButton>(IDC_STATION_APPLY)->click();
    QVERIFY(TheStationModel().Running);
    FakeAudioInputQueue(CallSamples(CallType::RoutineIndividual, Ship, Us));
    auto* meter = Control<QProgressBar>(IDC_STATION_METER);
    // The call at 0.7 of full scale, -3 dBFS, falling from there.
    QTRY_VERIFY_WITH_TIMEOUT(meter->value() > -10, 10000);
    QCOMPARE(meter->text(), QStringLiteral("%1 dBFS").arg(meter->value()));
    auto* calls = Control<QTableWidget>(IDC_STATION_CALLS);
    QTRY_COMPARE_WITH_TIMEOUT(calls->rowCount(), 1, 10000);
    QCOMPARE(calls->item(0, 1)->text(), QString::fromLatin1(Ship));
    QCOMPARE(calls->item(0, 3)->text(), QStringLiteral("Individual call"));
    calls->setCurrentCell(0, 0);
    QVERIFY(Control<QPlainTextEdit>(IDC_STATION_RECORD)->toPlainText().contains(QStringLiteral("symbols: [")));

    // Copy and the two exports: the list as the layer writes it.
    Control<QPushButton>(IDC_STATION_COPY)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString(ReceivedCallsCsv(TheStationModel())));
    QTemporaryDir folder;
    exportPath = folder.filePath(QStringLiteral("calls"));
    SetStationSavePathFunction([](QWidget*, bool json) {
      return exportPath + (json ? QStringLiteral(".jsonl") : QStringLiteral(".csv"));
    });
    Control<QPushButton>(IDC_STATION_EXPORT_CSV)->click();
    Control<QPushButton>(IDC_STATION_EXPORT_JSON)->click();
    SetStationSavePathFunction(nullptr);
    const auto contents = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("none");
    };
    QCOMPARE(contents(exportPath + QStringLiteral(".csv")), ReceivedCallsCsv(TheStationModel()));
    QCOMPARE(contents(exportPath + QStringLiteral(".jsonl")), ReceivedCallsJsonLines(TheStationModel()));
    QCOMPARE(RecordedNoticeTexts(), QStringList());

    auto* procedures = Control<QTableWidget>(IDC_STATION_PROCEDURES);
    QTRY_COMPARE_WITH_TIMEOUT(procedures->rowCount(), 1, 5000);
    procedures->setCurrentCell(0, 0);
    auto* unable = Control<QPushButton>(IDC_STATION_UNABLE);
    QVERIFY(unable->isEnabled());
    QVERIFY(!Control<QPushButton>(IDC_STATION_RESEND)->isEnabled());
    auto* reasons = Control<QComboBox>(IDC_STATION_REASON);
    reasons->setCurrentIndex(reasons->findData(102));
    unable->click();
    QVERIFY(PlayUntil([] {
      return !lastPlayed.empty() && lastPlayed[0].Type == CallType::RoutineUnable;
    }));
    QCOMPARE(lastPlayed[0].SecondTelecommand, 102);
    QCOMPARE(QString::fromLatin1(lastPlayed[0].Address), QString::fromLatin1(Ship));
    QTRY_VERIFY(!unable->isEnabled());
  }

  // The input goes away, the window says so, and it is reopened when it comes back.
  void lostInputReopened() {
    Control<QLineEdit>(IDC_STATION_SELF_ID)->setText(QString::fromLatin1(Us));
    Control<QPushButton>(IDC_STATION_APPLY)->click();
    auto* status = Control<QLabel>(IDC_STATION_STATUS);
    QTRY_VERIFY(status->text().startsWith(QStringLiteral("Listening")));
    FakeAudioInputFailOpen(AudioInputError);
    FakeAudioInputLose();
    QTRY_VERIFY(status->text().contains(QStringLiteral("lost")));
    FakeAudioInputFailOpen(AudioInputOk);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("back")), 5000);
  }

 private:
  std::unique_ptr<QWidget> owner;
};

QTEST_MAIN(StationWindowTest)
#include "station_window_test.moc"

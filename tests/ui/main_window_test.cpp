// The main window against the test device: its layout and colours, the state of its two
// button groups after each step, the level slider, the start-up and clean-up of the sound
// card, the playback-done event from the device's thread, and the UTC clock.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/session.h"
#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/distress_dialog.h"
#include "ui/distress_template.h"
#include "ui/main_window.h"
#include "ui/main_window_internal.h"
#include "ui/notice_box.h"
#include "ui/utc_clock.h"

namespace {

// Bits of CheckedMask/EnabledMask over 2000 to 2004 and 4132 to 4135.
constexpr int M493 = 1 << 0;
constexpr int Tone1300 = 1 << 1;
constexpr int Tone1700 = 1 << 2;
constexpr int Tone2100 = 1 << 3;
constexpr int Dotting = 1 << 4;
constexpr int Distress = 1 << 0;
constexpr int Urgency = 1 << 1;
constexpr int AllCallGroups = 0xF;

// The steps of the state table.
enum Step {
  ClickM493,
  Click1300,
  Click1700,
  Click2100,
  ClickDotting,
  ClickUrgency,
  ClickRoutine,
  OpenAndCloseDistress,
  CompletePlayback,
  ClickBackground,
};

int ModulationChecked(const QWidget* window) { return CheckedMask(window, IDC_MOD_M493, IDC_MOD_DOTTING); }
int CallGroupChecked(const QWidget* window) { return CheckedMask(window, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF); }
int CallGroupEnabled(const QWidget* window) { return EnabledMask(window, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF); }

// What a slider event does in everySliderEventSetsTheLevel.
enum SliderEvent { PressAndReleaseThumb, ClickRightOfThumb, PageUpKey, LeftKey };

// Where the style draws the thumb of `slider`.
QRect SliderThumb(const QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.upsideDown = slider->invertedAppearance();
  if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// Runs `inside` once the modal loop of the dialog that the next action opens is running.
void WhenDialogOpens(std::function<void(QDialog*)> inside) {
  QTimer::singleShot(0, [inside] {
    QDialog* dialog = TheDistressDialog();
    QVERIFY2(dialog != nullptr, "no dialog is open");
    inside(dialog);
  });
}

// Delivers what the device's thread has posted.
void DeliverPostedEvents() { QCoreApplication::sendPostedEvents(); }

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QPointer<QWidget> window;

  void OpenWindow() {
    window = CreateMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }

  void RunStep(int step) {
    switch (step) {
      case ClickM493: ClickControl(window, IDC_MOD_M493); break;
      case Click1300: ClickControl(window, IDC_MOD_1300); break;
      case Click1700: ClickControl(window, IDC_MOD_1700); break;
      case Click2100: ClickControl(window, IDC_MOD_2100); break;
      case ClickDotting: ClickControl(window, IDC_MOD_DOTTING); break;
      case ClickUrgency: ClickControl(window, IDC_GRP_URGENCY_SAFETY); break;
      case ClickRoutine: ClickControl(window, IDC_GRP_ROUTINE); break;
      case OpenAndCloseDistress:
        WhenDialogOpens([](QDialog* dialog) { dialog->close(); });
        ClickControl(window, IDC_GRP_DISTRESS);
        break;
      case CompletePlayback:
        QVERIFY(FakeAudioDeviceComplete());
        DeliverPostedEvents();
        break;
      case ClickBackground:
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 200));
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(350, 240));
        break;
    }
  }

 private slots:
  void init() {
    FakeAudioDeviceReset();
    ResetUiTestState();
    OpenWindow();
  }

  void cleanup() {
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    DeliverPostedEvents();
    delete window.data();
  }

  // Fixed by the program's description of the main window; the controls are checked
  // against the layout table below.
  void describedWindow() {
    QCOMPARE(window->windowTitle(),
             QStringLiteral("KOVRA DSC Modulation Generator : Recommendation ITU - R M.493 - 16 (12 / 2023)"));
    QCOMPARE(window->size(), QSize(629, 263));
    QCOMPARE(DirectChildWidgets(window).size(), 18);
  }

  void describedButtons_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    // Fixed by the program's description: the push buttons in creation order, trailing
    // blanks included.
    const char* captions[] = {"M.493", "1300Hz", "1700Hz", "2100Hz", "Dotting", "Distress",
                              "Urgency and Safety ", "Routine Group and Individual", "Auto VHF "};
    int index = 0;
    for (const char* caption : captions) {
      QTest::newRow(caption) << index++ << QString::fromLatin1(caption);
    }
  }

  void describedButtons() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    const QList<QPushButton*> buttons =
        window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), 9);
    QCOMPARE(buttons.at(index)->text(), caption);
  }

  // Fixed by the program's description: the level slider.
  void describedSlider() {
    auto* slider = qobject_cast<QSlider*>(FindControl(window, 1075));
    QVERIFY(slider != nullptr);
    QCOMPARE(slider->objectName(), QStringLiteral("IDC_LEVEL"));
    QCOMPARE(slider->geometry(), QRect(120, 69, 500, 48));
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 127);
    QCOMPARE(slider->value(), 33);
  }

  void layout_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < MainWindowLayoutRows; ++i) {
      const char* name = MainWindowLayout[i].Name;
      QTest::addRow("%d %s", i + 1, name != nullptr ? name : "separator") << i;
    }
  }

  // Each control in the order of its row, of its row's kind, with its caption, number and
  // name, where its row puts it.
  void layout() {
    QFETCH(int, index);
    const MainWindowControlRow& row = MainWindowLayout[index];
    const QList<QWidget*> controls = DirectChildWidgets(window);
    QCOMPARE(controls.size(), MainWindowLayoutRows + 2);
    QWidget* control = controls.at(index);
    QCOMPARE(ControlId(control), row.Id);
    QCOMPARE(control->objectName(), QString::fromLatin1(row.Name));
    QVERIFY(control->isVisible());
    const int width = row.Kind == MainWindowControlKind::Separator
                          ? MainWindowClientWidth - 2 * MainWindowSeparatorMargin
                          : row.Width;
    QCOMPARE(control->geometry(), QRect(row.X, row.Y, width, row.Height));
    switch (row.Kind) {
      case MainWindowControlKind::Separator:
        QCOMPARE(control->metaObject(), &QFrame::staticMetaObject);
        QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(control->autoFillBackground());
        break;
      case MainWindowControlKind::Label: {
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QString::fromLatin1(row.Caption));
        break;
      }
      case MainWindowControlKind::ModulationButton:
      case MainWindowControlKind::CallGroupButton: {
        auto* button = qobject_cast<QPushButton*>(control);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), QString::fromLatin1(row.Caption));
        QVERIFY(button->isCheckable());
        // One exclusive group per kind: the group of the first button of the same kind.
        QVERIFY(button->group() != nullptr);
        QVERIFY(button->group()->exclusive());
        for (int other = 0; other < MainWindowLayoutRows; ++other) {
          const MainWindowControlKind kind = MainWindowLayout[other].Kind;
          if (kind != MainWindowControlKind::ModulationButton &&
              kind != MainWindowControlKind::CallGroupButton) {
            continue;
          }
          auto* otherButton = qobject_cast<QPushButton*>(controls.at(other));
          QCOMPARE(otherButton->group() == button->group(), kind == row.Kind);
        }
        break;
      }
      case MainWindowControlKind::Slider: {
        auto* slider = qobject_cast<QSlider*>(control);
        QVERIFY(slider != nullptr);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->minimum(), LevelMinimum);
        QCOMPARE(slider->maximum(), LevelMaximum);
        QCOMPARE(slider->value(), LevelStartPosition);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
        break;
      }
    }
  }

  // The clock's two controls come last: the "UTC" label and the display.
  void clockControls() {
    const QList<QWidget*> controls = DirectChildWidgets(window);
    QWidget* label = controls.at(MainWindowLayoutRows);
    QCOMPARE(ControlId(label), IDC_UTC_LABEL);
    QCOMPARE(label->objectName(), QStringLiteral("IDC_UTC_LABEL"));
    QCOMPARE(qobject_cast<QLabel*>(label)->text(), QStringLiteral("UTC"));
    QCOMPARE(label->geometry(), UtcLabelGeometry);
    QWidget* display = controls.at(MainWindowLayoutRows + 1);
    QCOMPARE(display, UtcClockDisplay());
    QCOMPARE(ControlId(display), 0);
    QCOMPARE(display->objectName(), QString());
    QCOMPARE(qobject_cast<QLabel*>(display)->text(), QStringLiteral("00:00:00"));
    QCOMPARE(display->geometry(), ClockDisplayGeometry);
    QVERIFY(label->isVisible());
    QVERIFY(display->isVisible());
  }

  void colourRule_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("blackOnWhite");
    const char* names[] = {"Modulation", "M.493", "1300Hz", "1700Hz", "2100Hz", "Dotting",
                           "Soundcard Level", "slider", "M.493 Group", "Distress", "Urgency",
                           "Routine", "Auto VHF", "UTC", "clock"};
    const bool rule[] = {true, true, true, true, true, true, true, true, true,
                         false, false, false, false, true, false};
    for (int i = 0; i < 15; ++i) QTest::newRow(names[i]) << i + 3 << rule[i];
  }

  // Black on white for 1073, 1075, 2000 to 2006 and 4137; the call-group buttons and the
  // clock display keep the default colours.
  void colourRule() {
    QFETCH(int, index);
    QFETCH(bool, blackOnWhite);
    QWidget* control = DirectChildWidgets(window).at(index);
    QCOMPARE(control->testAttribute(Qt::WA_SetPalette), blackOnWhite);
    if (blackOnWhite) {
      QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::white));
      QCOMPARE(control->palette().color(QPalette::WindowText), QColor(Qt::black));
      QVERIFY(control->autoFillBackground());
    } else {
      QVERIFY(control->palette().color(QPalette::Window) != QColor(Qt::white));
    }
  }

  // The window is white wherever no control stands.
  void whiteBackground() {
    const QImage picture = window->grab().toImage();
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(350, 240), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(20, 11), QColor(Qt::black));
  }

  void resizingMovesNothing() {
    QList<QRect> before;
    const QList<QWidget*> controls = DirectChildWidgets(window);
    for (QWidget* control : controls) before << control->geometry();
    window->resize(1000, 600);
    QTest::qWait(10);
    window->showMaximized();
    QTest::qWait(10);
    for (int i = 0; i < controls.size(); ++i) QCOMPARE(controls.at(i)->geometry(), before.at(i));
  }

  void stateTable_data() {
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("modulationChecked");
    QTest::addColumn<int>("callGroupEnabled");
    QTest::addColumn<int>("callGroupChecked");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("writes");
    const QStringList none;
    const QStringList busy{"Busy playing buffer"};
    QTest::newRow("right after start") << QList<int>{} << 0 << 0 << 0 << none << 0;
    QTest::newRow("M.493") << QList<int>{ClickM493} << M493 << AllCallGroups << 0 << none << 0;
    QTest::newRow("M.493 clicked again stays checked") << QList<int>{ClickM493, ClickM493} << M493 << AllCallGroups << 0 << none << 0;
    QTest::newRow("1300Hz plays") << QList<int>{Click1300} << Tone1300 << 0 << 0 << none << 1;
    QTest::newRow("Dotting plays") << QList<int>{ClickDotting} << Dotting << 0 << 0 << none << 1;
    QTest::newRow("M.493 while busy") << QList<int>{Click1300, ClickM493} << M493 << AllCallGroups << 0 << none << 1;
    QTest::newRow("1700Hz refused as busy") << QList<int>{Click1300, Click1700} << Tone1700 << 0 << 0 << busy << 1;
    QTest::newRow("Dotting refused as busy") << QList<int>{Click2100, ClickDotting} << Dotting << 0 << 0 << busy << 1;
    QTest::newRow("refused, then playback done") << QList<int>{Click1300, Click1700, CompletePlayback} << 0 << 0 << 0 << busy << 1;
    QTest::newRow("playback done") << QList<int>{ClickDotting, CompletePlayback} << 0 << 0 << 0 << none << 1;
    QTest::newRow("playback done after M.493") << QList<int>{Click1300, ClickM493, CompletePlayback} << 0 << AllCallGroups << 0 << none << 1;
    QTest::newRow("a tone after playback done") << QList<int>{Click1300, CompletePlayback, Click2100} << Tone2100 << 0 << 0 << none << 2;
    QTest::newRow("Distress opened and closed") << QList<int>{ClickM493, OpenAndCloseDistress} << M493 << AllCallGroups << 0 << none << 0;
    QTest::newRow("Urgency and Safety opens nothing") << QList<int>{ClickM493, ClickUrgency} << M493 << AllCallGroups << Urgency << none << 0;
    QTest::newRow("call groups are radio buttons") << QList<int>{ClickM493, ClickUrgency, ClickRoutine} << M493 << AllCallGroups << (1 << 2) << none << 0;
    QTest::newRow("M.493 clears the call groups") << QList<int>{ClickM493, ClickUrgency, ClickM493} << M493 << AllCallGroups << 0 << none << 0;
    QTest::newRow("a tone clears and disables them") << QList<int>{ClickM493, ClickUrgency, Click2100} << Tone2100 << 0 << 0 << none << 1;
    QTest::newRow("background clicks do nothing") << QList<int>{ClickM493, ClickBackground} << M493 << AllCallGroups << 0 << none << 0;
  }

  void stateTable() {
    QFETCH(QList<int>, steps);
    QFETCH(int, modulationChecked);
    QFETCH(int, callGroupEnabled);
    QFETCH(int, callGroupChecked);
    QFETCH(QStringList, notices);
    QFETCH(int, writes);
    for (const int step : steps) RunStep(step);
    QCOMPARE(ModulationChecked(window), modulationChecked);
    QCOMPARE(CallGroupEnabled(window), callGroupEnabled);
    QCOMPARE(CallGroupChecked(window), callGroupChecked);
    QCOMPARE(RecordedNoticeTexts(), notices);
    for (const NoticeRecord& notice : RecordedNotices()) {
      QCOMPARE(notice.Caption, QStringLiteral("Audio"));
      QVERIFY(notice.Owner == NoticeOwner::MainWindow);
    }
    QCOMPARE(FakeAudioDevice().WriteCount, writes);
  }

  void testSignals_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QList<int>>("firstSamples");
    // The first samples of each signal at amplitude 0.7.
    QTest::newRow("1300Hz") << IDC_MOD_1300 << 192000 << QList<int>{0, 3884, 7656, 11207, 14434};
    QTest::newRow("1700Hz") << IDC_MOD_1700 << 192000 << QList<int>{0, 5062, 9874, 14200, 17825};
    QTest::newRow("2100Hz") << IDC_MOD_2100 << 192000 << QList<int>{0, 6226, 11984, 16843, 20436};
    QTest::newRow("Dotting") << IDC_MOD_DOTTING << 40960 << QList<int>{6226, 11984, 16843, 20436, 22496};
  }

  // Each modulation button plays its signal whole through the sound card.
  void testSignals() {
    QFETCH(int, id);
    QFETCH(int, samples);
    QFETCH(QList<int>, firstSamples);
    ClickControl(window, id);
    const std::vector<std::int16_t>& written = FakeAudioDevice().LastWritten;
    QCOMPARE(static_cast<int>(written.size()), samples);
    for (int i = 0; i < firstSamples.size(); ++i) QCOMPARE(static_cast<int>(written[i]), firstSamples.at(i));
    if (id == IDC_MOD_DOTTING) {
      QCOMPARE(TheSession().CurrentBitStream.Count, 1024);
    }
  }

  // The playback-done event reaches the window also while the dialog's modal loop runs;
  // the call-group buttons keep their state, and the clock keeps ticking.
  void playbackDoneWhileDialogOpen() {
    ClickControl(window, IDC_MOD_M493);
    SetFixedUtc(1, 2, 3);
    bool ran = false;
    WhenDialogOpens([this, &ran](QDialog* dialog) {
      QVERIFY(dialog->isVisible());
      QVERIFY(dialog->isModal());
      QCOMPARE(QApplication::activeModalWidget(), dialog);
      QCOMPARE(dialog->pos(), window->mapToGlobal(QPoint(0, 0)));
      auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
      ClickTreeItem(tree, FindTreeItem(tree, "A1-4.1 ALERT", "Distress (RT)"));
      ClickControl(dialog, IDC_CALL);
      QCOMPARE(FakeAudioDevice().WriteCount, 1);
      QCOMPARE(ModulationChecked(window), M493);
      QVERIFY(FakeAudioDeviceComplete());
      QTRY_COMPARE(ModulationChecked(window), 0);
      QTRY_COMPARE_WITH_TIMEOUT(QString::fromLatin1(UtcClockText()), QStringLiteral("01:02:03"), 3000);
      ran = true;
      dialog->close();
    });
    ClickControl(window, IDC_GRP_DISTRESS);
    QVERIFY(ran);
    QVERIFY(TheDistressDialog() == nullptr);
    QCOMPARE(CallGroupEnabled(window), AllCallGroups);
    QCOMPARE(CallGroupChecked(window), 0);
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  // The completion comes from the device's own thread and is delivered as an event.
  void playbackDoneIsPosted() {
    ClickControl(window, IDC_MOD_1300);
    QVERIFY(!IsAudioOutputReady());
    QVERIFY(FakeAudioDeviceComplete());
    QVERIFY(IsAudioOutputReady());
    QCOMPARE(ModulationChecked(window), Tone1300);
    QTRY_COMPARE(ModulationChecked(window), 0);
    QVERIFY((AudioOutputHeader().Flags & AudioBufferPrepared) == 0);
  }

  void foreignPlaybackDoneNumber_data() {
    QTest::addColumn<bool>("posted");
    QTest::newRow("sent") << false;
    QTest::newRow("posted") << true;
  }

  // A plain event that carries the number of the playback-done message but is none of the
  // audio output's is ignored: the finished buffer is released, and the modulation
  // buttons cleared, only when the output's own event arrives.
  void foreignPlaybackDoneNumber() {
    QFETCH(bool, posted);
    ClickControl(window, IDC_MOD_1300);
    QVERIFY(FakeAudioDeviceComplete());
    const auto number = static_cast<QEvent::Type>(WM_PLAYBACK_DONE);
    if (posted) {
      QCoreApplication::postEvent(window, new QEvent(number));
      QCoreApplication::sendPostedEvents(window, 0);
    } else {
      QEvent foreign(number);
      QCoreApplication::sendEvent(window, &foreign);
    }
    QCOMPARE(ModulationChecked(window), Tone1300);
    QVERIFY((AudioOutputHeader().Flags & AudioBufferPrepared) != 0);
    DeliverPostedEvents();
    QCOMPARE(ModulationChecked(window), 0);
    QVERIFY((AudioOutputHeader().Flags & AudioBufferPrepared) == 0);
  }

  void levelSteps_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("level");
    QTest::addColumn<quint32>("volume");
    QTest::newRow("0") << 0 << 0 << 0x00000000u;
    QTest::newRow("1") << 1 << 516 << 0x02040204u;
    QTest::newRow("33") << 33 << 17028 << 0x42844284u;
    QTest::newRow("64") << 64 << 33025 << 0x81018101u;
    QTest::newRow("126") << 126 << 65018 << 0xFDFAFDFAu;
    QTest::newRow("127") << 127 << 65535 << 0xFFFFFFFFu;
  }

  // position * 65535 / 127 on both channels, at every change of the slider.
  void levelSteps() {
    QFETCH(int, position);
    QFETCH(int, level);
    QFETCH(quint32, volume);
    QCOMPARE(static_cast<int>(LevelFromPosition(position)), level);
    auto* slider = qobject_cast<QSlider*>(FindControl(window, IDC_LEVEL));
    slider->setValue(position == 64 ? 0 : 64);
    slider->setValue(position);
    QCOMPARE(FakeAudioDevice().VolumesSet.back(), volume);
  }

  // The start position is not applied; the keyboard moves the level one step at a time.
  void levelFollowsTheSlider() {
    QVERIFY(FakeAudioDevice().VolumesSet.empty());
    QCOMPARE(SavedOutputLevel(), 0x80008000u);
    auto* slider = qobject_cast<QSlider*>(FindControl(window, IDC_LEVEL));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_Home);
    const std::vector<std::uint32_t> want{0x44884488u, 0xFFFFFFFFu, 0x00000000u};
    QCOMPARE(FakeAudioDevice().VolumesSet, want);
  }

  void everySliderEventSetsTheLevel_data() {
    QTest::addColumn<int>("start");  // set before the event; -1: the position as built
    QTest::addColumn<SliderEvent>("event");
    QTest::addColumn<int>("position");
    QTest::newRow("thumb pressed and released without moving") << -1 << PressAndReleaseThumb << LevelStartPosition;
    // The platform's trackbar pages by a fifth of its range.
    QTest::newRow("page step by a click beside the thumb") << -1 << ClickRightOfThumb << 58;
    QTest::newRow("page step at the end") << LevelMaximum << PageUpKey << LevelMaximum;
    QTest::newRow("key step at the start") << LevelMinimum << LeftKey << LevelMinimum;
  }

  // Every event of the slider sets the level of the position it shows, also one that does
  // not move it.
  void everySliderEventSetsTheLevel() {
    QFETCH(int, start);
    QFETCH(SliderEvent, event);
    QFETCH(int, position);
    auto* slider = qobject_cast<QSlider*>(FindControl(window, IDC_LEVEL));
    if (start >= 0) slider->setValue(start);
    const std::size_t before = FakeAudioDevice().VolumesSet.size();
    const QRect thumb = SliderThumb(slider);
    slider->setFocus();
    switch (event) {
      case PressAndReleaseThumb:
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, thumb.center());
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, thumb.center());
        break;
      case ClickRightOfThumb:
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                          QPoint(thumb.right() + 20, thumb.center().y()));
        break;
      case PageUpKey:
        QTest::keyClick(slider, Qt::Key_PageUp);
        break;
      case LeftKey:
        QTest::keyClick(slider, Qt::Key_Left);
        break;
    }
    QCOMPARE(slider->value(), position);
    const std::vector<std::uint32_t>& set = FakeAudioDevice().VolumesSet;
    QVERIFY(set.size() > before);
    const std::uint32_t level = LevelFromPosition(position);
    for (std::size_t i = before; i < set.size(); ++i) QCOMPARE(set[i], level << 16 | level);
  }

  // Tab moves nowhere and the arrow keys do not click the neighbouring button.
  void noKeyboardNavigation() {
    QAbstractButton* m493 = FindButton(window, IDC_MOD_M493);
    ClickControl(window, IDC_MOD_M493);
    QCOMPARE(QApplication::focusWidget(), m493);
    QTest::keyClick(m493, Qt::Key_Tab);
    QTest::keyClick(m493, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), m493);
    QCOMPARE(ModulationChecked(window), M493);
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
  }

  // Closing the window restores the saved level, closes the sound card and releases the
  // clock; a buffer still playing then ends without reaching the window.
  void cleanUp() {
    auto* slider = qobject_cast<QSlider*>(FindControl(window, IDC_LEVEL));
    slider->setValue(127);
    ClickControl(window, IDC_MOD_DOTTING);
    QVERIFY(FakeAudioDeviceComplete());
    DeliverPostedEvents();
    delete window.data();
    QVERIFY(TheMainWindow() == nullptr);
    QCOMPARE(FakeAudioDevice().VolumesSet.back(), 0x80008000u);
    QCOMPARE(FakeAudioDevice().CloseCount, 1);
    QCOMPARE(QString::fromLatin1(UtcClockText()), QString());
    QVERIFY(UtcClockDisplay() == nullptr);
  }

  void clockPadding_data() {
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("shown");
    QTest::newRow("single digits") << 9 << 5 << 3 << "09:05:03";
    QTest::newRow("midnight") << 0 << 0 << 0 << "00:00:00";
    QTest::newRow("last second of the day") << 23 << 59 << 59 << "23:59:59";
    QTest::newRow("noon") << 12 << 0 << 7 << "12:00:07";
  }

  void clockPadding() {
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(QString, shown);
    UpdateUtcClock(hour, minute, second);
    QCOMPARE(QString::fromLatin1(UtcClockText()), shown);
    QCOMPARE(qobject_cast<QLabel*>(UtcClockDisplay())->text(), shown);
  }

  // "00:00:00" until the first tick of the one-second timer, then the UTC source's time.
  void clockFirstTick() {
    delete window.data();
    SetFixedUtc(9, 5, 3);
    QElapsedTimer sinceShown;
    window = CreateMainWindow();
    window->show();
    sinceShown.start();
    auto* display = qobject_cast<QLabel*>(UtcClockDisplay());
    QCOMPARE(display->text(), QStringLiteral("00:00:00"));
    auto* timer = window->findChild<QTimer*>(QStringLiteral("IDT_CLOCK"));
    QVERIFY(timer != nullptr);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(display->text(), QStringLiteral("09:05:03"), 5000);
    QVERIFY(sinceShown.elapsed() >= 950);
    SetFixedUtc(9, 5, 4);
    QTRY_COMPARE_WITH_TIMEOUT(display->text(), QStringLiteral("09:05:04"), 3000);
  }

  // The display's font is 40 pixels of "Segoe UI" or, where that is missing, the
  // system's sans-serif; the "UTC" label keeps the default font.
  void clockFont() {
    const QFont font = UtcClockDisplay()->font();
    QCOMPARE(font.pixelSize(), 40);
    QCOMPARE(font.weight(), QFont::Normal);
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    const QString family = QFontInfo(font).family();
    QVERIFY2(family == QStringLiteral("Segoe UI") || family == QFontInfo(sans).family(), qPrintable(family));
    QCOMPARE(QFontInfo(font).pixelSize(), 40);
    QVERIFY(FindControl(window, IDC_UTC_LABEL)->font().pixelSize() != 40);
    QCOMPARE(qobject_cast<QLabel*>(UtcClockDisplay())->frameShape(), QFrame::Box);
  }

  // With no usable sound card: one notice at start, every test signal refused, the level
  // dropped, and the window still works and closes.
  void noSoundCard() {
    delete window.data();
    FakeAudioDeviceReset();
    ResetUiTestState();
    FakeAudioDeviceFailOpen(true);
    window = CreateMainWindow();
    window->show();
    QCOMPARE(RecordedNoticeTexts(), QStringList{"Unable To Initialize Sound Card"});
    QCOMPARE(RecordedNotices().front().Caption, QStringLiteral("Audio"));
    // Every request tries the sound card again and says so when it still cannot open it.
    ClickControl(window, IDC_MOD_1300);
    ClickControl(window, IDC_MOD_DOTTING);
    QCOMPARE(RecordedNoticeTexts(), (QStringList{"Unable To Initialize Sound Card",
                                                 "Unable To Initialize Sound Card",
                                                 "Unable To Initialize Sound Card"}));
    QCOMPARE(ModulationChecked(window), Dotting);
    auto* slider = qobject_cast<QSlider*>(FindControl(window, IDC_LEVEL));
    slider->setValue(127);
    slider->setValue(0);
    QVERIFY(FakeAudioDevice().VolumesSet.empty());
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
    delete window.data();
    QVERIFY(FakeAudioDevice().VolumesSet.empty());
    QCOMPARE(FakeAudioDevice().CloseCount, 0);
  }

  // A sound card that comes after the start (the server started later, or restarted) is
  // opened by the next request, which then plays: no restart of the program is needed.
  void soundCardLater() {
    delete window.data();
    FakeAudioDeviceReset();
    ResetUiTestState();
    FakeAudioDeviceFailOpen(true);
    window = CreateMainWindow();
    window->show();
    FakeAudioDeviceFailOpen(false);
    ClickControl(window, IDC_MOD_1700);
    QCOMPARE(RecordedNoticeTexts(), QStringList{"Unable To Initialize Sound Card"});
    QCOMPARE(FakeAudioDevice().WriteCount, 1);
    QVERIFY(!IsAudioOutputReady());
  }

  // The program's notice is a message box with OK, owned by the main window or, for the
  // dialog's own errors, the open dialog. The one at start comes before the window is
  // seen, and dismissing it does not end the program.
  void noticeBoxes() {
    delete window.data();
    FakeAudioDeviceReset();
    ResetUiTestState();
    SetNoticeFunction(ShowNoticeBox);
    FakeAudioDeviceFailOpen(true);
    bool lastWindowClosed = false;
    QMetaObject::Connection watch = QObject::connect(qApp, &QGuiApplication::lastWindowClosed,
                                                      [&lastWindowClosed] { lastWindowClosed = true; });
    struct Seen {
      QString Text, Caption;
      QWidget* Parent = nullptr;
    } seen;
    const auto dismissNextBox = [&seen] {
      QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY2(box != nullptr, "no message box");
        seen = {box->text(), box->windowTitle(), box->parentWidget()};
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
      });
    };
    window = CreateMainWindow();
    dismissNextBox();
    window->show();
    QCOMPARE(seen.Text, QStringLiteral("Unable To Initialize Sound Card"));
    QCOMPARE(seen.Caption, QStringLiteral("Audio"));
    QCOMPARE(seen.Parent, window.data());
    QVERIFY(window->isVisible());

    QDialog* dialog = CreateDistressDialog(window);
    dialog->show();
    dismissNextBox();
    ShowNotice(NoticeOwner::Dialog, "Self ID must be nine digits", "Error");
    QCOMPARE(seen.Caption, QStringLiteral("Error"));
    QCOMPARE(seen.Parent, dialog);
    dismissNextBox();
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(seen.Text, QStringLiteral("Unable To Initialize Sound Card"));
    QCOMPARE(seen.Parent, window.data());
    delete dialog;
    QVERIFY(!lastWindowClosed);
    QObject::disconnect(watch);
  }
};

}  // namespace

QTEST_MAIN(MainWindowTest)

#include "main_window_test.moc"

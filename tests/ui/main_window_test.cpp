// The main window's glue against the test device: its widgets built from the layout
// table, the colour rule applied, its buttons showing the steps' state, the dialog each
// call-group button opens, every event of the level slider, the playback-done event from
// the device's thread, the clock's timer and display, the notice boxes and the clean-up.
// What the steps themselves do is tested on the layer (tests/app/dashboard_test.cpp).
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

#include "app/call_dialog.h"
#include "app/dashboard.h"
#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/station_window_layout.h"
#include "app/session.h"
#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/station_window.h"
#include "ui/notice_box.h"
#include "ui/utc_clock.h"

namespace {

// Bits of CheckedMask/EnabledMask over 2000 to 2004 and 4132 to 4135.
constexpr int M493 = 1 << 0;
constexpr int Tone1300 = 1 << 1;
constexpr int Dotting = 1 << 4;
constexpr int AllCallGroups = 0xF;

// The steps of buttonsShowTheSteps.
enum Step {
  ClickM493,
  Click1300,
  Click1700,
  Click2100,
  ClickDotting,
  OpenAndCloseDistress,
  OpenAndCloseUrgency,
  OpenAndCloseRoutine,
  OpenAndCloseAutoVhf,
  CompletePlayback,
  ClickBackground,
};

// The mask bit of button `id` in a range that starts at `first`; 0 for no button.
int ButtonMask(int id, int first) { return id == 0 ? 0 : 1 << (id - first); }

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
    QDialog* dialog = TheCallDialog();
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

  // The buttons as the steps' state says.
  void ExpectButtonsShowTheSteps() {
    const DashboardButtons& buttons = TheDashboard().Buttons;
    QCOMPARE(ModulationChecked(window), ButtonMask(buttons.ModulationChecked, IDC_MOD_M493));
    QCOMPARE(CallGroupEnabled(window), buttons.CallGroupsEnabled ? AllCallGroups : 0);
    QCOMPARE(CallGroupChecked(window), ButtonMask(buttons.CallGroupChecked, IDC_GRP_DISTRESS));
  }

  void RunStep(int step) {
    switch (step) {
      case ClickM493: ClickControl(window, IDC_MOD_M493); break;
      case Click1300: ClickControl(window, IDC_MOD_1300); break;
      case Click1700: ClickControl(window, IDC_MOD_1700); break;
      case Click2100: ClickControl(window, IDC_MOD_2100); break;
      case ClickDotting: ClickControl(window, IDC_MOD_DOTTING); break;
      case OpenAndCloseDistress:
      case OpenAndCloseUrgency:
      case OpenAndCloseRoutine:
      case OpenAndCloseAutoVhf: {
        const int id = IDC_GRP_DISTRESS + (step - OpenAndCloseDistress);
        if (!TheDashboard().Buttons.CallGroupsEnabled) {
          // A disabled button takes no click, and no dialog opens.
          ClickControl(window, id);
          QVERIFY(TheCallDialog() == nullptr);
          break;
        }
        bool ran = false;
        WhenDialogOpens([this, id, &ran](QDialog* dialog) {
          // While the dialog is open its button shows checked.
          QCOMPARE(CallGroupChecked(window), ButtonMask(id, IDC_GRP_DISTRESS));
          ExpectButtonsShowTheSteps();
          ran = true;
          dialog->close();
        });
        ClickControl(window, id);
        QVERIFY(ran);
        break;
      }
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
    // The 18 described, and the Station button after them.
    QCOMPARE(DirectChildWidgets(window).size(), 19);
  }

  void describedButtons_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    // Fixed by the program's description: the push buttons in creation order, trailing
    // blanks included.
    const char* captions[] = {"M.493", "1300Hz", "1700Hz", "2100Hz", "Dotting", "Distress",
                              "Urgency and Safety ", "Routine Group and Individual", "Auto VHF ",
                              "Station"};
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
    QCOMPARE(buttons.size(), 10);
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
    QCOMPARE(controls.size(), MainWindowLayoutRows + 3);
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

  // The colour rule of the steps is applied to exactly the controls it names: black on
  // white, the others in the default colours.
  void colourRule() {
    const QList<QWidget*> controls = DirectChildWidgets(window);
    QCOMPARE(controls.size(), MainWindowLayoutRows + 3);
    int ruled = 0;
    // After the three separators, which are black.
    for (QWidget* control : controls.mid(3)) {
      const bool blackOnWhite = InColourRule(ControlId(control));
      QCOMPARE(control->testAttribute(Qt::WA_SetPalette), blackOnWhite);
      if (blackOnWhite) {
        ++ruled;
        QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(control->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(control->autoFillBackground());
      } else {
        QVERIFY(control->palette().color(QPalette::Window) != QColor(Qt::white));
      }
    }
    // The two group labels, the five modulation buttons, the level's label and slider, "UTC".
    QCOMPARE(ruled, 10);
  }

  // The Station button comes last, where its row puts it, and opens the Station window,
  // once however often it is clicked.
  void stationButton() {
    QWidget* control = DirectChildWidgets(window).last();
    auto* button = qobject_cast<QPushButton*>(control);
    QVERIFY(button != nullptr);
    QCOMPARE(ControlId(button), IDC_STATION);
    QCOMPARE(button->objectName(), QStringLiteral("IDC_STATION"));
    QCOMPARE(button->text(), QStringLiteral("Station"));
    QCOMPARE(button->geometry(), QRect(StationButtonRow.X, StationButtonRow.Y,
                                       StationButtonRow.Width, StationButtonRow.Height));
    QVERIFY(!button->isCheckable());
    QVERIFY(TheStationWindow() == nullptr);
    button->click();
    QWidget* station = TheStationWindow();
    QVERIFY(station != nullptr);
    QVERIFY(station->isVisible());
    QCOMPARE(station->windowTitle(), QStringLiteral("Station"));
    button->click();
    QCOMPARE(TheStationWindow(), station);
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

  void buttonsShowTheSteps_data() {
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("right after start") << QList<int>{};
    QTest::newRow("M.493") << QList<int>{ClickM493};
    QTest::newRow("M.493 clicked again") << QList<int>{ClickM493, ClickM493};
    QTest::newRow("1300Hz plays") << QList<int>{Click1300};
    QTest::newRow("M.493 while busy") << QList<int>{Click1300, ClickM493};
    QTest::newRow("1700Hz refused as busy") << QList<int>{Click1300, Click1700};
    QTest::newRow("refused, then playback done") << QList<int>{Click1300, Click1700, CompletePlayback};
    QTest::newRow("playback done after M.493") << QList<int>{Click2100, ClickM493, CompletePlayback};
    QTest::newRow("Distress opened and closed") << QList<int>{ClickM493, OpenAndCloseDistress};
    QTest::newRow("the other dialogs opened and closed")
        << QList<int>{ClickM493, OpenAndCloseUrgency, OpenAndCloseRoutine, OpenAndCloseAutoVhf};
    QTest::newRow("a tone disables the call groups") << QList<int>{ClickM493, OpenAndCloseRoutine, ClickDotting};
    QTest::newRow("disabled call groups open nothing") << QList<int>{Click1300, OpenAndCloseUrgency};
    QTest::newRow("background clicks do nothing") << QList<int>{ClickM493, ClickBackground};
  }

  // After every step the buttons show the steps' state (tests/app/dashboard_test.cpp
  // holds what that state is); the notices are the main window's.
  void buttonsShowTheSteps() {
    QFETCH(QList<int>, steps);
    ExpectButtonsShowTheSteps();
    for (const int step : steps) {
      RunStep(step);
      ExpectButtonsShowTheSteps();
    }
    for (const NoticeRecord& notice : RecordedNotices()) QVERIFY(notice.Owner == NoticeOwner::MainWindow);
  }

  void callGroupButtonsOpenTheirDialogs_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("group");
    for (int g = 0; g < CallGroupCount; ++g) QTest::newRow(CallGroups[g].Name) << IDC_GRP_DISTRESS + g << g;
  }

  // Each call-group button opens the modal dialog of its group over the window, at the top
  // left of its client area; closing it clears the call groups and leaves "M.493".
  void callGroupButtonsOpenTheirDialogs() {
    QFETCH(int, id);
    QFETCH(int, group);
    ClickControl(window, IDC_MOD_M493);
    bool ran = false;
    WhenDialogOpens([this, group, &ran](QDialog* dialog) {
      QVERIFY(dialog->isVisible());
      QVERIFY(dialog->isModal());
      QCOMPARE(QApplication::activeModalWidget(), dialog);
      QCOMPARE(dialog->parentWidget(), window.data());
      QCOMPARE(dialog->pos(), window->mapToGlobal(QPoint(0, 0)));
      QCOMPARE(dialog->windowTitle(), QString::fromLatin1(CallDialogTemplate(static_cast<CallGroup>(group)).Caption));
      QVERIFY(TheCallDialogState() != nullptr);
      QCOMPARE(static_cast<int>(TheCallDialogState()->Group), group);
      ran = true;
      dialog->close();
    });
    ClickControl(window, id);
    QVERIFY(ran);
    QVERIFY(TheCallDialog() == nullptr);
    QCOMPARE(CallGroupChecked(window), 0);
    QCOMPARE(CallGroupEnabled(window), AllCallGroups);
    QCOMPARE(ModulationChecked(window), M493);
  }

  void testSignals_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("samples");
    QTest::newRow("1300Hz") << IDC_MOD_1300 << 192000;
    QTest::newRow("1700Hz") << IDC_MOD_1700 << 192000;
    QTest::newRow("2100Hz") << IDC_MOD_2100 << 192000;
    QTest::newRow("Dotting") << IDC_MOD_DOTTING << 40960;
  }

  // A click of each modulation button reaches its step, which plays its signal whole.
  void testSignals() {
    QFETCH(int, id);
    QFETCH(int, samples);
    ClickControl(window, id);
    QCOMPARE(FakeAudioDevice().WriteCount, 1);
    QCOMPARE(static_cast<int>(FakeAudioDevice().LastWritten.size()), samples);
    QCOMPARE(ModulationChecked(window), ButtonMask(id, IDC_MOD_M493));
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
      QTRY_COMPARE_WITH_TIMEOUT(QString::fromLatin1(TheDashboard().ClockText), QStringLiteral("01:02:03"), 3000);
      ran = true;
      dialog->close();
    });
    ClickControl(window, IDC_GRP_DISTRESS);
    QVERIFY(ran);
    QVERIFY(TheCallDialog() == nullptr);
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
    QTest::addColumn<quint32>("volume");
    QTest::newRow("0") << 0 << 0x00000000u;
    QTest::newRow("1") << 1 << 0x02040204u;
    QTest::newRow("64") << 64 << 0x81018101u;
    QTest::newRow("127") << 127 << 0xFFFFFFFFu;
  }

  // A change of the slider reaches the level step with its position.
  void levelSteps() {
    QFETCH(int, position);
    QFETCH(quint32, volume);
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

  // Closing the window runs the clean-up step: the saved level restored, the sound card
  // closed, the clock released; a buffer still playing then ends without reaching it.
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
    QCOMPARE(QString::fromLatin1(TheDashboard().ClockText), QString());
    QVERIFY(UtcClockDisplay() == nullptr);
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

  // The program's notice is a message box with OK, owned by the main window or, for a
  // dialog's own errors, that dialog while it is open. The one at start comes before the
  // window is seen, and dismissing it does not end the program.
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

    QDialog* dialog = CreateCallDialog(CallGroup::Routine, window);
    dialog->show();
    dismissNextBox();
    ShowNotice(NoticeOwnerOf(dialog), "Called ID must be nine digits", "Error");
    QCOMPARE(seen.Caption, QStringLiteral("Error"));
    QCOMPARE(seen.Parent, dialog);
    dismissNextBox();
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(seen.Text, QStringLiteral("Unable To Initialize Sound Card"));
    QCOMPARE(seen.Parent, window.data());
    const NoticeOwner gone = NoticeOwnerOf(dialog);
    delete dialog;
    dismissNextBox();
    ShowNotice(gone, "Called ID must be nine digits", "Error");
    QCOMPARE(seen.Parent, window.data());
    QVERIFY(!lastWindowClosed);
    QObject::disconnect(watch);
  }
};

}  // namespace

QTEST_MAIN(MainWindowTest)

#include "main_window_test.moc"

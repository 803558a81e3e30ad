// The main window's widgets from the layout table, the colour rule applied to them, and
// its events: a click of a button, every event of the level slider, the first showing,
// the clock's tick, the posted WM_PLAYBACK_DONE and the window going, each handed to its
// step. Its buttons show what the steps say after each change.
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include "app/dashboard.h"
#include "app/main_window_layout.h"
#include "app/session.h"
#include "app/station_window_layout.h"
#include "audio/audio_output.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/station_window.h"
#include "ui/utc_clock.h"

namespace {

// A window message posted to the main window: its number is the event type.
class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
      : QEvent(static_cast<QEvent::Type>(message)), WParam(wParam), LParam(lParam) {}
  std::uintptr_t WParam;
  std::intptr_t LParam;
};

class MainWindow;

Dashboard dashboard{};
MainWindow* mainWindow = nullptr;
QButtonGroup* modulationGroup = nullptr;
QButtonGroup* callGroup = nullptr;
QTimer* clockTimer = nullptr;
bool shown = false;
// The slider position an action has just applied, until the change of value it makes
// arrives; -1 when none.
int levelAppliedByAction = -1;

void OnCommand(int id);
void OnDestroy();

class MainWindow : public QWidget {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override { OnDestroy(); }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (!shown) {
      shown = true;
      OnMainWindowShown(dashboard);
    }
  }

  // Only the audio output's own message counts: another event may carry the same number.
  void customEvent(QEvent* event) override {
    if (event->type() != static_cast<QEvent::Type>(WM_PLAYBACK_DONE)) return;
    if (const auto* message = dynamic_cast<const WindowMessageEvent*>(event)) {
      OnPlaybackDone(dashboard, message->WParam);
    }
  }

  // Nothing is drawn but the white background.
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
  }

  // No dialog-style navigation: Tab does not move between the controls.
  bool focusNextPrevChild(bool) override { return false; }
};

// Keeps the arrow keys from moving between, and so clicking, the buttons of a group.
class ArrowKeyBlocker : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// Where the audio thread posts: an object that lives as long as the process, so that a
// post can never reach a deleted object, even when the window goes while a buffer still
// plays. On the window thread it hands each message to the main window, if there is one.
class Mailbox : public QObject {
 protected:
  void customEvent(QEvent* event) override {
    if (mainWindow != nullptr) QCoreApplication::sendEvent(mainWindow, event);
  }
};

// Created on the window thread before the sound card opens; never deleted.
Mailbox* mailbox = nullptr;

// Posts WM_PLAYBACK_DONE to the main window. Runs on the audio thread: it only posts.
void PostToMainWindow(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  QCoreApplication::postEvent(mailbox, new WindowMessageEvent(message, wParam, lParam));
}

void StartClockTimer() { clockTimer->start(); }

// The buttons as the steps say they are.
void ShowButtons(const DashboardButtons& buttons) {
  CheckButtonInRange(modulationGroup, IDC_MOD_M493, IDC_MOD_DOTTING, buttons.ModulationChecked);
  for (int id = IDC_GRP_DISTRESS; id <= IDC_GRP_AUTO_VHF; ++id) {
    if (QWidget* button = FindControl(mainWindow, id)) button->setEnabled(buttons.CallGroupsEnabled);
  }
  CheckButtonInRange(callGroup, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF, buttons.CallGroupChecked);
}

void ApplyColourRule(QWidget* control) {
  if (!InColourRule(ControlId(control))) return;
  QPalette palette = control->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  control->setPalette(palette);
  control->setAutoFillBackground(true);
}

// Every event of the slider is a level step at the position it shows, as each scroll
// message of the platform's trackbar is: a press, a release, a step, a move, also one
// that leaves the position as it was. A step or a move changes the value right after its
// action; that change is the same event and is not forwarded twice. A change of the value
// by program is an event too. Connected after the start position is set: that is not one.
void ConnectLevelSlider(QSlider* slider) {
  const auto forwardShown = [slider] { OnLevelPosition(slider->sliderPosition()); };
  QObject::connect(slider, &QSlider::sliderPressed, slider, forwardShown);
  QObject::connect(slider, &QSlider::sliderReleased, slider, forwardShown);
  // Emitted with the new position shown, before the value follows it.
  QObject::connect(slider, &QSlider::actionTriggered, slider, [slider, forwardShown] {
    forwardShown();
    levelAppliedByAction = slider->sliderPosition();
  });
  QObject::connect(slider, &QSlider::valueChanged, slider, [](int position) {
    const bool applied = position == levelAppliedByAction;
    levelAppliedByAction = -1;
    if (!applied) OnLevelPosition(position);
  });
}

QWidget* CreateControl(const MainWindowControlRow& row, QObject* arrowKeyBlocker) {
  QWidget* control = nullptr;
  switch (row.Kind) {
    case MainWindowControlKind::Separator: {
      auto* separator = new QFrame(mainWindow);
      QPalette palette = separator->palette();
      palette.setColor(QPalette::Window, Qt::black);
      separator->setPalette(palette);
      separator->setAutoFillBackground(true);
      separator->setGeometry(row.X, row.Y, mainWindow->width() - 2 * MainWindowSeparatorMargin, row.Height);
      SetControlId(separator, nullptr, 0);
      return separator;
    }
    case MainWindowControlKind::Label: {
      auto* label = new QLabel(QString::fromLatin1(row.Caption), mainWindow);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      control = label;
      break;
    }
    case MainWindowControlKind::ModulationButton:
    case MainWindowControlKind::CallGroupButton: {
      auto* button = new QPushButton(QString::fromLatin1(row.Caption), mainWindow);
      button->setCheckable(true);
      button->setAutoDefault(false);
      button->installEventFilter(arrowKeyBlocker);
      const int id = row.Id;
      QObject::connect(button, &QPushButton::clicked, button, [id] { OnCommand(id); });
      (row.Kind == MainWindowControlKind::ModulationButton ? modulationGroup : callGroup)->addButton(button);
      control = button;
      break;
    }
    case MainWindowControlKind::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, mainWindow);
      slider->setRange(LevelMinimum, LevelMaximum);
      slider->setValue(LevelStartPosition);
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setTickInterval(1);
      // A page is a fifth of the range, as the platform's trackbar pages.
      slider->setPageStep((LevelMaximum - LevelMinimum) / 5);
      ConnectLevelSlider(slider);
      control = slider;
      break;
    }
  }
  control->setGeometry(row.X, row.Y, row.Width, row.Height);
  SetControlId(control, row.Name, row.Id);
  ApplyColourRule(control);
  return control;
}

void OnCommand(int id) {
  const MainWindowCommand command = OnMainWindowCommand(dashboard, id);
  if (!command.OpensDialog) return;
  RunCallDialog(command.Group, mainWindow);
  OnCallDialogClosed(dashboard);
}

void OnDestroy() {
  CloseStationWindow();
  OnMainWindowDestroyed(dashboard);
  ReleaseUtcClock();
  mainWindow = nullptr;
  modulationGroup = nullptr;
  callGroup = nullptr;
  clockTimer = nullptr;
  shown = false;
  levelAppliedByAction = -1;
}

}  // namespace

QWidget* CreateMainWindow() {
  mainWindow = new MainWindow();
  mainWindow->setWindowTitle(QString::fromLatin1(MainWindowTitle));
  mainWindow->resize(MainWindowClientWidth, MainWindowClientHeight);

  modulationGroup = new QButtonGroup(mainWindow);
  callGroup = new QButtonGroup(mainWindow);
  auto* arrowKeyBlocker = new ArrowKeyBlocker(mainWindow);
  for (const MainWindowControlRow& row : MainWindowLayout) CreateControl(row, arrowKeyBlocker);
  CreateUtcClock(mainWindow);
  if (QWidget* utcLabel = FindControl(mainWindow, IDC_UTC_LABEL)) ApplyColourRule(utcLabel);
  // Beside the call-group buttons, after the clock: the Station window.
  const StationControlRow& station = StationButtonRow;
  auto* stationButton = new QPushButton(QString::fromLatin1(station.Caption), mainWindow);
  stationButton->setAutoDefault(false);
  stationButton->setGeometry(station.X, station.Y, station.Width, station.Height);
  SetControlId(stationButton, station.Name, station.Id);
  QObject::connect(stationButton, &QPushButton::clicked, stationButton,
                   [] { ShowStationWindow(mainWindow); });

  clockTimer = new QTimer(mainWindow);
  clockTimer->setObjectName(QStringLiteral("IDT_CLOCK"));
  clockTimer->setInterval(ClockIntervalMs);
  clockTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(clockTimer, &QTimer::timeout, clockTimer, [] { ShowUtcClockText(OnClockTick(dashboard)); });

  if (mailbox == nullptr) mailbox = new Mailbox();
  OnMainWindowCreated(dashboard, TheSession(), DashboardFrontEnd{PostToMainWindow, StartClockTimer, ShowButtons});
  ShowUtcClockText(dashboard.ClockText);
  return mainWindow;
}

QWidget* TheMainWindow() { return mainWindow; }

const Dashboard& TheDashboard() { return dashboard; }

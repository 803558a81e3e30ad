// The main window: its control layout, the colour rule, and the start-up, command, level,
// playback-done and clean-up steps. The audio output's completion arrives from the audio
// thread as a posted event of type WM_PLAYBACK_DONE.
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

#include "app/session.h"
#include "app/utc_source.h"
#include "audio/audio_output.h"
#include "audio/notice.h"
#include "ui/controls.h"
#include "ui/distress_dialog.h"
#include "ui/main_window_internal.h"
#include "ui/utc_clock.h"

namespace {
using K = MainWindowControlKind;
}  // namespace

// In creation order; the clock's two controls follow.
const MainWindowControlRow MainWindowLayout[MainWindowLayoutRows] = {
    {K::Separator, nullptr, 0, nullptr, 10, 10, 0, 2},
    {K::Separator, nullptr, 0, nullptr, 10, 125, 0, 2},
    {K::Separator, nullptr, 0, nullptr, 10, 251, 0, 2},
    {K::Label, "Modulation", IDC_GROUP_LABEL, "IDC_GROUP_LABEL", 10, 25, 100, 24},
    {K::ModulationButton, "M.493", IDC_MOD_M493, "IDC_MOD_M493", 120, 25, 100, 24},
    {K::ModulationButton, "1300Hz", IDC_MOD_1300, "IDC_MOD_1300", 220, 25, 100, 24},
    {K::ModulationButton, "1700Hz", IDC_MOD_1700, "IDC_MOD_1700", 320, 25, 100, 24},
    {K::ModulationButton, "2100Hz", IDC_MOD_2100, "IDC_MOD_2100", 420, 25, 100, 24},
    {K::ModulationButton, "Dotting", IDC_MOD_DOTTING, "IDC_MOD_DOTTING", 520, 25, 100, 24},
    {K::Label, "Soundcard\nLevel", IDC_LEVEL_LABEL, "IDC_LEVEL_LABEL", 10, 69, 100, 48},
    {K::Slider, nullptr, IDC_LEVEL, "IDC_LEVEL", 120, 69, 500, 48},
    {K::Label, "M.493 Group", IDC_GROUP_LABEL, "IDC_GROUP_LABEL", 10, 138, 100, 24},
    {K::CallGroupButton, "Distress", IDC_GRP_DISTRESS, "IDC_GRP_DISTRESS", 120, 138, 200, 24},
    {K::CallGroupButton, "Urgency and Safety ", IDC_GRP_URGENCY_SAFETY,
     "IDC_GRP_URGENCY_SAFETY", 120, 164, 200, 24},
    {K::CallGroupButton, "Routine Group and Individual", IDC_GRP_ROUTINE,
     "IDC_GRP_ROUTINE", 120, 190, 200, 24},
    {K::CallGroupButton, "Auto VHF ", IDC_GRP_AUTO_VHF, "IDC_GRP_AUTO_VHF", 120, 216, 200, 24},
};

namespace {

struct TestSignal {
  int Id;
  double FrequencyHz;  // 0 for the dot pattern
};

constexpr TestSignal TestSignals[] = {
    {IDC_MOD_1300, 1300.0},
    {IDC_MOD_1700, 1700.0},
    {IDC_MOD_2100, 2100.0},
    {IDC_MOD_DOTTING, 0.0},
};

// A window message posted to the main window: its number is the event type.
class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
      : QEvent(static_cast<QEvent::Type>(message)), WParam(wParam), LParam(lParam) {}
  std::uintptr_t WParam;
  std::intptr_t LParam;
};

class MainWindow;

MainWindow* mainWindow = nullptr;
QButtonGroup* modulationGroup = nullptr;
QButtonGroup* callGroup = nullptr;
QTimer* clockTimer = nullptr;
bool shown = false;
// The slider position an action has just applied, until the change of value it makes
// arrives; -1 when none.
int levelAppliedByAction = -1;

void OnShowWindow();
void OnClockTick();
void OnCommand(int id);
void OnPlaybackDone(std::uintptr_t wParam);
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
      OnShowWindow();
    }
  }

  // Only the audio output's own message counts: another event may carry the same number.
  void customEvent(QEvent* event) override {
    if (event->type() != static_cast<QEvent::Type>(WM_PLAYBACK_DONE)) return;
    if (const auto* message = dynamic_cast<const WindowMessageEvent*>(event)) OnPlaybackDone(message->WParam);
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

// Black on white for the labels, the modulation buttons, the slider and "UTC".
bool InColourRule(int id) {
  return id == IDC_LEVEL_LABEL || id == IDC_LEVEL || (id >= IDC_MOD_M493 && id <= IDC_GROUP_LABEL) ||
         id == IDC_UTC_LABEL;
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

// Every event of the slider sets the level of the position it shows, as each scroll
// message of the platform's trackbar does: a press, a release, a step, a move, also one
// that leaves the position as it was. A step or a move changes the value right after its
// action; that change is the same event and is not applied twice. A change of the value
// by program applies too. Connected after the start position is set: that is not applied.
void ConnectLevelSlider(QSlider* slider) {
  const auto applyShown = [slider] { SetOutputLevel(LevelFromPosition(slider->sliderPosition())); };
  QObject::connect(slider, &QSlider::sliderPressed, slider, applyShown);
  QObject::connect(slider, &QSlider::sliderReleased, slider, applyShown);
  // Emitted with the new position shown, before the value follows it.
  QObject::connect(slider, &QSlider::actionTriggered, slider, [slider, applyShown] {
    applyShown();
    levelAppliedByAction = slider->sliderPosition();
  });
  QObject::connect(slider, &QSlider::valueChanged, slider, [](int position) {
    const bool applied = position == levelAppliedByAction;
    levelAppliedByAction = -1;
    if (!applied) SetOutputLevel(LevelFromPosition(position));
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

void EnableCallGroupButtons(bool enable) {
  for (int id = IDC_GRP_DISTRESS; id <= IDC_GRP_AUTO_VHF; ++id) {
    if (QWidget* button = FindControl(mainWindow, id)) button->setEnabled(enable);
  }
}

void OnShowWindow() {
  CheckButtonInRange(modulationGroup, IDC_MOD_M493, IDC_MOD_DOTTING, 0);
  EnableCallGroupButtons(false);
  clockTimer->start();
  if (OpenAudioOutput() == -1) {
    ShowNotice("Unable To Initialize Sound Card", "Audio");
  } else {
    SaveOutputLevel();
  }
}

void OnClockTick() {
  const UtcTime now = ReadUtcTime();
  UpdateUtcClock(now.Hour, now.Minute, now.Second);
}

void StartTestSignal(int id) {
  for (const TestSignal& signal : TestSignals) {
    if (signal.Id != id) continue;
    if (signal.FrequencyHz > 0.0) {
      PlayTone(TheSession(), signal.FrequencyHz, TestToneSeconds, TestSignalAmplitude);
    } else {
      PlayDotting(TheSession(), TestSignalAmplitude);
    }
  }
}

void OnCommand(int id) {
  switch (id) {
    case IDC_MOD_M493:
      EnableCallGroupButtons(true);
      CheckButtonInRange(callGroup, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF, 0);
      break;
    case IDC_MOD_1300:
    case IDC_MOD_1700:
    case IDC_MOD_2100:
    case IDC_MOD_DOTTING:
      EnableCallGroupButtons(false);
      CheckButtonInRange(callGroup, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF, 0);
      StartTestSignal(id);
      break;
    case IDC_GRP_DISTRESS:
      RunDistressDialog(mainWindow);
      CheckButtonInRange(callGroup, IDC_GRP_DISTRESS, IDC_GRP_AUTO_VHF, 0);
      break;
    default:
      // "Urgency and Safety ", "Routine Group and Individual" and "Auto VHF " open
      // nothing yet.
      break;
  }
}

void OnPlaybackDone(std::uintptr_t wParam) {
  ReleaseFinishedBuffer();
  // The audio output posts 1, which is no button's number: all five clear.
  if (wParam != 0) {
    CheckButtonInRange(modulationGroup, IDC_MOD_M493, IDC_MOD_DOTTING, static_cast<int>(wParam));
  }
}

void OnDestroy() {
  // A buffer may still finish after the close; nothing needs telling then.
  SetAudioOutputOwner(nullptr);
  RestoreOutputLevel();
  CloseAudioOutput();
  ReleaseUtcClock();
  mainWindow = nullptr;
  modulationGroup = nullptr;
  callGroup = nullptr;
  clockTimer = nullptr;
  shown = false;
  levelAppliedByAction = -1;
}

}  // namespace

std::uint16_t LevelFromPosition(int position) {
  const std::int32_t quotient = (static_cast<std::int32_t>(position) * 65535) / LevelMaximum;
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(quotient) & 0xFFFFu);
}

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

  // Checked as built; the start-up step clears it before the window is seen.
  if (QAbstractButton* m493 = FindButton(mainWindow, IDC_MOD_M493)) m493->setChecked(true);

  clockTimer = new QTimer(mainWindow);
  clockTimer->setObjectName(QStringLiteral("IDT_CLOCK"));
  clockTimer->setInterval(ClockIntervalMs);
  clockTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(clockTimer, &QTimer::timeout, clockTimer, [] { OnClockTick(); });

  if (mailbox == nullptr) mailbox = new Mailbox();
  SetAudioOutputOwner(PostToMainWindow);
  return mainWindow;
}

QWidget* TheMainWindow() { return mainWindow; }

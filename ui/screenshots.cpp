// Takes the pictures of the documentation: the main window after "M.493", then each
// call-group dialog over it after a pick, at a fixed UTC time: the distress alert, an
// urgency call to all ships on channel 16, a routine individual call on channel 06 and an
// automatic VHF request on channel 26; and the Station window after three calls heard: a
// routine individual call on channel 06 (selected, with its record), a position request and
// a safety call to all ships. With --screen it grabs the whole screen of the
// display instead of the windows alone, to see them as the window system shows them.
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/beep.h"
#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/notice.h"
#include "app/station_model.h"
#include "app/station_window_layout.h"
#include "app/utc_source.h"
#include "synthesis/fsk_modulator.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/station_window.h"

namespace {

void Quietly(NoticeOwner, const char*, const char*) {}
void NoBeep() {}
UtcTime PictureTime() { return UtcTime{9, 41, 27}; }

struct Picture {
  CallGroup Group;
  const char* Branch;   // the branch of the leaf picked
  const char* Leaf;
  const char* Channel;  // chosen in the channel list first; nullptr for none
};

constexpr Picture Pictures[] = {
    {CallGroup::Distress, "A1-4.1 ALERT", "Distress (RT)", nullptr},
    {CallGroup::UrgencySafety, "A1-4.5 ALL SHIPS", "Urgency", "16"},
    {CallGroup::Routine, "A1-4.9.1 INDIVIDUAL", "Individual call", "06"},
    {CallGroup::AutoVhf, "A1-4.10.1 CALL", "Request", "26"},
};
constexpr int PictureCount = sizeof Pictures / sizeof Pictures[0];

bool Save(const QPixmap& picture, const char* path) {
  if (picture.save(QString::fromLocal8Bit(path), "PNG")) return true;
  std::fprintf(stderr, "screenshots: cannot write %s\n", path);
  return false;
}

QPixmap Grab(QWidget* widget, bool wholeScreen) {
  QCoreApplication::processEvents();
  if (!wholeScreen) return widget->grab();
  return widget->screen()->grabWindow(0);
}

QTreeWidgetItem* FindLeaf(QTreeWidget* tree, const char* branch, const char* leaf) {
  if (tree == nullptr || tree->topLevelItemCount() == 0) return nullptr;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int b = 0; b < root->childCount(); ++b) {
    if (root->child(b)->text(0) != QLatin1String(branch)) continue;
    for (int l = 0; l < root->child(b)->childCount(); ++l) {
      if (root->child(b)->child(l)->text(0) == QLatin1String(leaf)) return root->child(b)->child(l);
    }
  }
  return nullptr;
}

bool Shoot(QWidget* window, const Picture& picture, const char* path, bool wholeScreen) {
  QDialog* dialog = CreateCallDialog(picture.Group, window);
  dialog->show();
  if (!QTest::qWaitForWindowExposed(dialog)) return false;
  if (picture.Channel != nullptr) {
    if (auto* channel = qobject_cast<QComboBox*>(FindControl(dialog, IDC_CHANNEL))) {
      channel->setCurrentIndex(channel->findText(QString::fromLatin1(picture.Channel)));
    }
  }
  auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
  if (QTreeWidgetItem* leaf = FindLeaf(tree, picture.Branch, picture.Leaf)) {
    leaf->parent()->setExpanded(true);
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(leaf).center());
  }
  QTest::qWait(200);
  const bool saved = Save(Grab(dialog, wholeScreen), path);
  delete dialog;
  return saved;
}

// The calls the Station window hears in its picture, each through the receiver.
struct HeardCall {
  CallType Type;
  const char* From;
  const char* To;
  const char* Channel;
};
constexpr HeardCall StationCalls[] = {
    {CallType::AllShipsSafety, "002320003", "", "16"},
    {CallType::PositionRequest, "247365000", "211000001", ""},
    {CallType::RoutineIndividual, "232000002", "211000001", "06"},
};

void Hear(StationRadio& radio, const HeardCall& heard, std::int64_t ms) {
  MessageDetails d{};
  ResetMessageDetails(d);
  CopyField(d.SelfId, heard.From);
  CopyField(d.CalledId, heard.To);
  CopyField(d.Channel, heard.Channel);
  const PreparedCall call = PrepareCall(heard.Type, d, PictureTime());
  const auto buffer = std::make_unique<SampleBuffer>();
  std::int32_t n = RenderBitStream(call.Bits, DefaultAmplitude * 0.3, *buffer);
  // Half a second of silence after it, so that the receiver reports it.
  std::fill(buffer->Samples + n, buffer->Samples + n + 24000, std::int16_t{0});
  n += 24000;
  for (std::int32_t at = 0; at < n; at += StationBlockSamples) {
    FeedStationRadio(radio, buffer->Samples + at, std::min(StationBlockSamples, n - at), ms);
  }
}

bool ShootStation(QWidget* window, const char* path, bool wholeScreen) {
  QWidget* station = ShowStationWindow(window);
  if (!QTest::qWaitForWindowExposed(station)) return false;
  if (auto* selfId = qobject_cast<QLineEdit*>(FindControl(station, IDC_STATION_SELF_ID))) {
    selfId->setText(QStringLiteral("211000001"));
  }
  if (auto* position = qobject_cast<QLineEdit*>(FindControl(station, IDC_STATION_POSITION))) {
    position->setText(QStringLiteral("54 30 N 010 15 E"));
  }
  // The operator answers the position request: nothing waits for a sound card there is not.
  if (auto* ack = qobject_cast<QAbstractButton*>(FindControl(station, IDC_STATION_ACK_POSITION))) {
    ack->setChecked(false);
  }
  if (QWidget* apply = FindControl(station, IDC_STATION_APPLY)) QTest::mouseClick(apply, Qt::LeftButton);
  StationModel& model = TheStationModel();
  if (!model.Running) return false;
  std::int64_t ms = 0;
  for (const HeardCall& heard : StationCalls) Hear(*model.Radio, heard, ms += 4000);
  QTest::qWait(200);
  if (auto* calls = qobject_cast<QTableWidget*>(FindControl(station, IDC_STATION_CALLS))) {
    calls->setCurrentCell(0, 0);
  }
  if (auto* procedures = qobject_cast<QTableWidget*>(FindControl(station, IDC_STATION_PROCEDURES))) {
    procedures->setCurrentCell(procedures->rowCount() - 1, 0);
  }
  QTest::qWait(200);
  return Save(Grab(station, wholeScreen), path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int paths = 2 + PictureCount;
  const bool wholeScreen = argc == paths + 2 && std::strcmp(argv[paths + 1], "--screen") == 0;
  if (argc != paths + 1 && !wholeScreen) {
    std::fprintf(stderr,
                 "usage: kovra-dsc-screenshots MAIN.png DISTRESS.png URGENCY.png ROUTINE.png "
                 "AUTO_VHF.png STATION.png [--screen]\n");
    return 2;
  }
  SetNoticeFunction(Quietly);
  SetSoundBeepFunction(NoBeep);
  SetUtcSource(PictureTime);
  // The Station window's settings of the picture, never the user's.
  const QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

  QWidget* window = CreateMainWindow();
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return 1;
  if (QWidget* m493 = FindControl(window, IDC_MOD_M493)) QTest::mouseClick(m493, Qt::LeftButton);
  // The first tick of the clock comes one second after the window is shown.
  QTest::qWait(1200);
  bool saved = Save(Grab(window, wholeScreen), argv[1]);
  for (int i = 0; i < PictureCount && saved; ++i) saved = Shoot(window, Pictures[i], argv[2 + i], wholeScreen);
  if (saved) saved = ShootStation(window, argv[2 + PictureCount], wholeScreen);
  delete window;
  return saved ? 0 : 1;
}

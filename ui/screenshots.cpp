// Takes the pictures of the documentation: the main window after "M.493", then each
// call-group dialog over it after a pick, at a fixed UTC time: the distress alert, an
// urgency call to all ships on channel 16, a routine individual call on channel 06 and an
// automatic VHF request on channel 26. With --screen it grabs the whole screen of the
// display instead of the windows alone, to see them as the window system shows them.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "app/beep.h"
#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/notice.h"
#include "app/utc_source.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/main_window.h"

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

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int paths = 1 + PictureCount;
  const bool wholeScreen = argc == paths + 2 && std::strcmp(argv[paths + 1], "--screen") == 0;
  if (argc != paths + 1 && !wholeScreen) {
    std::fprintf(stderr,
                 "usage: kovra-dsc-screenshots MAIN.png DISTRESS.png URGENCY.png ROUTINE.png "
                 "AUTO_VHF.png [--screen]\n");
    return 2;
  }
  SetNoticeFunction(Quietly);
  SetSoundBeepFunction(NoBeep);
  SetUtcSource(PictureTime);

  QWidget* window = CreateMainWindow();
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return 1;
  if (QWidget* m493 = FindControl(window, IDC_MOD_M493)) QTest::mouseClick(m493, Qt::LeftButton);
  // The first tick of the clock comes one second after the window is shown.
  QTest::qWait(1200);
  bool saved = Save(Grab(window, wholeScreen), argv[1]);
  for (int i = 0; i < PictureCount && saved; ++i) saved = Shoot(window, Pictures[i], argv[2 + i], wholeScreen);
  delete window;
  return saved ? 0 : 1;
}

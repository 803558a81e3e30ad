// Takes the pictures of the documentation: the main window after "M.493", and the distress
// call dialog over it after a pick of "Distress (RT)", at a fixed UTC time. With --screen
// it grabs the whole screen of the display instead of the windows alone, to see them as
// the window system shows them.
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>

#include "audio/notice.h"
#include "app/utc_source.h"
#include "ui/beep.h"
#include "ui/controls.h"
#include "ui/distress_dialog.h"
#include "ui/distress_template.h"
#include "ui/main_window.h"

namespace {

void Quietly(NoticeOwner, const char*, const char*) {}
void NoBeep() {}
UtcTime PictureTime() { return UtcTime{9, 41, 27}; }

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

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool wholeScreen = argc == 4 && std::strcmp(argv[3], "--screen") == 0;
  if (argc != 3 && !wholeScreen) {
    std::fprintf(stderr, "usage: kovra-dsc-screenshots MAIN.png DIALOG.png [--screen]\n");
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
  if (!Save(Grab(window, wholeScreen), argv[1])) return 1;

  QDialog* dialog = CreateDistressDialog(window);
  dialog->show();
  if (!QTest::qWaitForWindowExposed(dialog)) return 1;
  auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
  QTreeWidgetItem* alert = tree != nullptr ? tree->topLevelItem(0)->child(0) : nullptr;
  if (alert != nullptr && alert->childCount() > 0) {
    alert->setExpanded(true);
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(alert->child(0)).center());
  }
  QTest::qWait(200);
  const bool saved = Save(Grab(dialog, wholeScreen), argv[2]);
  delete dialog;
  delete window;
  return saved ? 0 : 1;
}

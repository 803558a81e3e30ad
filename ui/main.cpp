// The entry point of the desktop program: the main window, shown once, and the event loop,
// which ends when the window has gone. It takes no command line; the exit code is 0.
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/beep.h"
#include "audio/notice.h"
#include "ui/main_window.h"
#include "ui/notice_box.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetNoticeFunction(ShowNoticeBox);
  SetSoundBeepFunction([] { QApplication::beep(); });

  QPointer<QWidget> window = CreateMainWindow();
  if (window == nullptr) return 0;
  window->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(window.data(), &QObject::destroyed, &application, &QCoreApplication::quit);
  window->show();
  QApplication::exec();
  delete window.data();
  return 0;
}

// The entry point of the desktop program: the main window, shown once, and the event loop,
// which ends when the window has gone; the exit code is 0. A command line is answered
// before Qt starts (--help, --version, or a usage error), so Qt never reads one, and so is
// the lack of a display, which Qt would answer with SIGABRT.
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/beep.h"
#include "app/notice.h"
#include "ui/desktop_command_line.h"
#include "ui/desktop_display.h"
#include "ui/main_window.h"
#include "ui/notice_box.h"

int main(int argc, char** argv) {
  if (argc > 1) return AnswerDesktopCommandLine(argc - 1, argv + 1, stdout, stderr);
  if (!DesktopHasDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                         std::getenv("WAYLAND_DISPLAY"))) {
    std::fputs(DesktopNoDisplayText, stderr);
    return DesktopNoDisplayStatus;
  }
  QApplication application(argc, argv);
  // Docks and task bars match the window to the installed desktop entry by this name.
  QGuiApplication::setDesktopFileName(KOVRA_APP_ID);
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

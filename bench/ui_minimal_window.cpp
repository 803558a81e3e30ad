// The floor for the desktop program's start-up: a bare Qt Widgets window of the same size
// and title, shown once, with nothing in it. bench/ui_startup.sh runs it beside kovra-dsc.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(629, 263);
  window.show();
  return QApplication::exec();
}

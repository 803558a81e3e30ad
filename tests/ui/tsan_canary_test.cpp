// Built only under ThreadSanitizer, and expected to be reported: a race planted in code of
// the program's own, between a thread of its own (as the audio thread is) and an event
// handler on the window thread, with the suppressions of qt_libraries.tsan in force. It
// shows that they hide Qt's internals only, never a race of the program's code.
#include <QCoreApplication>
#include <QTimer>
#include <thread>

namespace {

int planted = 0;

// Neither write is ordered with the other: the thread is joined only after both.
void WriteFromTheOtherThread() { planted = 1; }
void WriteFromTheWindowThread() { planted = 2; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::thread other(WriteFromTheOtherThread);
  QTimer::singleShot(0, &application, [] {
    WriteFromTheWindowThread();
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  other.join();
  return planted == 2 ? 0 : 1;
}

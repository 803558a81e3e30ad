// The message box behind ShowNotice in the desktop program.
#include "ui/notice_box.h"

#include <QMessageBox>

#include "ui/call_dialog_window.h"
#include "ui/main_window.h"

void ShowNoticeBox(NoticeOwner owner, const char* text, const char* caption) {
  QWidget* parent = TheMainWindow();
  // Only the open dialog owns notices; any other owner falls back to the main window.
  QDialog* dialog = TheCallDialog();
  if (owner != NoticeOwner::MainWindow && dialog != nullptr && owner == NoticeOwnerOf(dialog)) {
    parent = dialog;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(caption), QString::fromLatin1(text),
                  QMessageBox::Ok, parent);
  box.exec();
}

// The message box behind ShowNotice in the desktop program.
#include "ui/notice_box.h"

#include <QMessageBox>

#include "ui/distress_dialog.h"
#include "ui/main_window.h"

void ShowNoticeBox(NoticeOwner owner, const char* text, const char* caption) {
  QWidget* parent = TheMainWindow();
  // A dialog notice without an open dialog falls back to the main window.
  if (owner == NoticeOwner::Dialog && TheDistressDialog() != nullptr) parent = TheDistressDialog();
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(caption), QString::fromLatin1(text),
                  QMessageBox::Ok, parent);
  box.exec();
}

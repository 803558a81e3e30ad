// The shared test helpers of the window tests.
#include "tests/ui/ui_test_support.h"

#include <QAbstractButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "app/utc_source.h"
#include "app/beep.h"
#include "ui/controls.h"

namespace {

// Notices and beeps land in the records below instead of on the screen or speaker, and the UTC
// source reads a fixed time from here. ResetUiTestState installs these replacements and empties
// the records, which last for the whole process, so a test calls it before it opens a window. The
// other helpers find controls and tree items, click them with simulated mouse events, or pack
// their states into bit masks.
std::vector<NoticeRecord> notices;
int beeps = 0;
UtcTime fixedUtc{12, 34, 56};

void RecordNotice(NoticeOwner owner, const char* text, const char* caption) {
  notices.push_back({owner, QString::fromLatin1(text), QString::fromLatin1(caption)});
}

void CountBeep() { ++beeps; }

UtcTime FixedUtc() { return fixedUtc; }

}  // namespace

const std::vector<NoticeRecord>& RecordedNotices() { return notices; }

QStringList RecordedNoticeTexts() {
  QStringList texts;
  for (const NoticeRecord& notice : notices) texts << notice.Text;
  return texts;
}

int BeepCount() { return beeps; }

// FixedUtc reads the stored time at each call, so a later call here moves the clock at once.
void SetFixedUtc(int hour, int minute, int second) {
  fixedUtc = UtcTime{hour, minute, second};
  SetUtcSource(FixedUtc);
}

void ResetUiTestState() {
  ResetAudioOutput();
  notices.clear();
  beeps = 0;
  SetNoticeFunction(RecordNotice);
  SetSoundBeepFunction(CountBeep);
  SetFixedUtc(12, 34, 56);
  // The Station window's settings go to a folder of this process's own, never the user's,
  // nor that of a test running beside it.
  static QTemporaryDir settings;
  // The static folder is made on the first reset and shared by later ones, so saved settings
  // outlast a reset. The path affects only QSettings objects created afterwards.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

QList<QWidget*> DirectChildWidgets(const QWidget* window) {
  // Widgets that Qt nests inside a combo box or table are left out.
  return window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

int CheckedMask(const QWidget* window, int firstId, int lastId) {
  int mask = 0;
  for (int id = firstId; id <= lastId; ++id) {
    const QAbstractButton* button = FindButton(window, id);
    // Bit 0 stands for firstId: with only firstId and firstId + 2 checked the mask is 5. A missing
    // button reads as unchecked.
    if (button != nullptr && button->isChecked()) mask |= 1 << (id - firstId);
  }
  return mask;
}

int EnabledMask(const QWidget* window, int firstId, int lastId) {
  int mask = 0;
  for (int id = firstId; id <= lastId; ++id) {
    const QWidget* control = FindControl(window, id);
    if (control != nullptr && control->isEnabled()) mask |= 1 << (id - firstId);
  }
  return mask;
}

void ClickControl(const QWidget* window, int id) {
  QWidget* control = FindControl(window, id);
  // A failure returns from this helper only; the calling test runs on, marked as failed.
  QVERIFY2(control != nullptr, "no such control");
  QTest::mouseClick(control, Qt::LeftButton);
}

QTreeWidgetItem* FindTreeItem(QTreeWidget* tree, const char* group, const char* caption) {
  if (tree->topLevelItemCount() == 0) return nullptr;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  if (group == nullptr) {
    if (root->text(0) == QLatin1String(caption)) return root;
    for (int g = 0; g < root->childCount(); ++g) {
      if (root->child(g)->text(0) == QLatin1String(caption)) return root->child(g);
    }
    return nullptr;
  }
  for (int g = 0; g < root->childCount(); ++g) {
    QTreeWidgetItem* groupItem = root->child(g);
    if (groupItem->text(0) != QLatin1String(group)) continue;
    for (int l = 0; l < groupItem->childCount(); ++l) {
      if (groupItem->child(l)->text(0) == QLatin1String(caption)) return groupItem->child(l);
    }
  }
  return nullptr;
}

void ClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
  // An item under a collapsed parent has no valid rectangle, so its ancestors are opened first.
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
    parent->setExpanded(true);
  }
  tree->scrollToItem(item);
  const QRect rect = tree->visualItemRect(item);
  QVERIFY2(rect.isValid(), "the item is not shown");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

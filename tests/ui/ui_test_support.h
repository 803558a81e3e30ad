// What the window tests share: a recorder behind ShowNotice, a beep counter, a fixed UTC
// time, the reset of the audio output between cases, and a look at the controls of a
// window by their numbers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/notice.h"

class QWidget;
class QTreeWidget;
class QTreeWidgetItem;

struct NoticeRecord {
  NoticeOwner Owner;
  QString Text;
  QString Caption;
};

// Every notice since the last reset, in order.
const std::vector<NoticeRecord>& RecordedNotices();
// Their texts.
QStringList RecordedNoticeTexts();

// Beeps since the last reset.
int BeepCount();

// Fixes the time that ReadUtcTime gives.
void SetFixedUtc(int hour, int minute, int second);

// Back to program start for a new case: the audio output is not open, no notices, no
// beeps, the UTC time 12:34:56, the recorder and the beep counter installed, the settings
// in a folder of the process's own. The device
// under the output and the current bit stream are left alone.
void ResetUiTestState();

// The widgets that are direct children of `window`, in creation order.
QList<QWidget*> DirectChildWidgets(const QWidget* window);

// Bit i set when the button numbered firstId + i among `window`'s children is checked,
// enabled.
int CheckedMask(const QWidget* window, int firstId, int lastId);
int EnabledMask(const QWidget* window, int firstId, int lastId);

// Clicks the control numbered `id` among `window`'s children with the left button.
void ClickControl(const QWidget* window, int id);

// The tree item whose text is `caption` under the group captioned `group` (nullptr for
// the root or a group itself).
QTreeWidgetItem* FindTreeItem(QTreeWidget* tree, const char* group, const char* caption);

// Clicks `item` in `tree` (expanding its parents first).
void ClickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item);

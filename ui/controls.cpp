// Control identifiers as Qt properties, lookup by number, and the radio-group check.
#include "ui/controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVariant>
#include <QWidget>

// Keeps each widget's number in a dynamic property and finds widgets by scanning a window's direct
// children for it; deeper descendants are not searched. A widget without a number reads as 0, so a
// lookup of 0 can give an unnumbered child.
void SetControlId(QWidget* control, const char* name, int id) {
  if (name != nullptr) control->setObjectName(QString::fromLatin1(name));
  control->setProperty(ControlIdProperty, id);
}

int ControlId(const QWidget* control) {
  const QVariant id = control->property(ControlIdProperty);
  return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget* window, int id) {
  for (QObject* child : window->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (control != nullptr && ControlId(control) == id) return control;
  }
  return nullptr;
}

QAbstractButton* FindButton(const QWidget* window, int id) {
  return qobject_cast<QAbstractButton*>(FindControl(window, id));
}

void CheckButtonInRange(QButtonGroup* group, int firstId, int lastId, int checkId) {
  const bool exclusive = group->exclusive();
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) {
    const int id = ControlId(button);
    // Buttons outside the range keep their state, so a group may hold more than one range.
    if (id < firstId || id > lastId) continue;
    button->setChecked(id == checkId);
  }
  group->setExclusive(exclusive);
}

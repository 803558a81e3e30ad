// Control identifiers on Qt widgets, and the radio-group operations both windows share.
// Every control carries its IDC_ name as its objectName and its number in the "id"
// property, so a window finds its controls by number as the program's handlers expect.
#pragma once

class QAbstractButton;
class QButtonGroup;
class QWidget;

// The dynamic property that holds a control's number.
inline constexpr char ControlIdProperty[] = "id";

// Gives `control` its name (nullptr for none) and its number.
void SetControlId(QWidget* control, const char* name, int id);

// The number of `control`, or 0 when it has none.
int ControlId(const QWidget* control);

// The first direct child of `window` with number `id`, or nullptr.
QWidget* FindControl(const QWidget* window, int id);

// The button numbered `id` among the direct children of `window`, or nullptr.
QAbstractButton* FindButton(const QWidget* window, int id);

// Checks the button numbered `checkId` among `group`'s buttons numbered `firstId` to
// `lastId` and clears the others of that range; a `checkId` outside the range, or one
// that no button has, clears them all. An exclusive group refuses to clear its checked
// button, so exclusivity is lifted while the buttons change.
void CheckButtonInRange(QButtonGroup* group, int firstId, int lastId, int checkId);

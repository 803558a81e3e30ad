// A call-group dialog in Qt Widgets: a widget per template row at its rectangle in dialog
// units, and every event of its controls (a change, the focus, a list opening, a click,
// Enter, Escape, the tree's selection) handed to the layer as a notice.
#include "ui/call_dialog_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "app/call_dialog.h"
#include "app/dialog_lists.h"
#include "app/dialog_templates.h"
#include "app/session.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"

namespace {

// The tree's item data: the CallType value of a leaf, nothing for the root and branches.
constexpr int ItemDataRole = Qt::UserRole;

class CallDialogWindow;
CallDialogWindow* openDialog = nullptr;

// Tells the layer what `control` of `dialog` says now. Controls still give notices while
// a dialog is being destroyed; those reach nothing.
void Forward(CallDialogWindow* dialog, QWidget* control);

class CallDialogWindow : public QDialog {
 public:
  explicit CallDialogWindow(QWidget* owner)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}
  CallDialogWindow(const CallDialogWindow&) = delete;
  CallDialogWindow& operator=(const CallDialogWindow&) = delete;
  ~CallDialogWindow() override {
    CloseCallDialog(State);
    if (openDialog == this) openDialog = nullptr;
  }

  CallDialog State{};

 protected:
  // Enter and Escape go to the layer as the platform's OK and Cancel, and neither closes
  // the dialog nor presses a button.
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        OnDialogCommand(State, CommandNotice(EnterCommandId));
        event->accept();
        return;
      case Qt::Key_Escape:
        OnDialogCommand(State, CommandNotice(EscapeCommandId));
        event->accept();
        return;
      default:
        QDialog::keyPressEvent(event);
    }
  }

  // The close box, the system menu's Close and Alt+F4 end the dialog with 0.
  void closeEvent(QCloseEvent* event) override {
    done(0);
    event->accept();
  }

  // Gaining and losing the focus are notices of the edits and of the lists.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      if (auto* control = qobject_cast<QWidget*>(watched)) Forward(this, control);
    }
    return QDialog::eventFilter(watched, event);
  }
};

void Forward(CallDialogWindow* dialog, QWidget* control) {
  if (dialog == nullptr || dialog != openDialog) return;
  const int id = ControlId(control);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    const QByteArray text = edit->text().toLatin1();
    OnDialogCommand(dialog->State, ControlNotice{id, text.constData(), -1, 0});
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    const QByteArray text = list->currentText().toLatin1();
    OnDialogCommand(dialog->State, ControlNotice{id, text.constData(), list->currentIndex(), 0});
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    OnDialogCommand(dialog->State, ControlNotice{id, nullptr, -1, box->isChecked() ? 1 : 0});
  } else {
    OnDialogCommand(dialog->State, CommandNotice(id));
  }
}

// A list also gives notice when it opens and when it closes.
class NoticeList : public QComboBox {
 public:
  explicit NoticeList(CallDialogWindow* dialog) : QComboBox(dialog), dialog_(dialog) {}

  void showPopup() override {
    Forward(dialog_, this);
    QComboBox::showPopup();
  }

  void hidePopup() override {
    QComboBox::hidePopup();
    Forward(dialog_, this);
  }

 private:
  CallDialogWindow* dialog_;
};

void ShowSymbolLine(CallDialogWindow* dialog) {
  if (auto* line = qobject_cast<QLabel*>(FindControl(dialog, IDC_SYMBOLS))) {
    line->setText(QString::fromLatin1(dialog->State.SymbolLine));
  }
}

void OnTreeSelectionChanged(CallDialogWindow* dialog, QTreeWidget* tree, QTreeWidgetItem* item) {
  if (dialog != openDialog) return;
  const int itemData = item != nullptr ? item->data(0, ItemDataRole).toInt() : 0;
  if (!OnCallTypeSelected(dialog->State, itemData)) return;
  ShowSymbolLine(dialog);
  // The change this makes carries no item and is ignored; with nothing selected, the
  // same leaf picked again is a new change.
  tree->setCurrentItem(nullptr);
  tree->clearSelection();
}

QTreeWidget* CreateTree(CallDialogWindow* dialog) {
  auto* tree = new QTreeWidget(dialog);
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                   [dialog, tree](QTreeWidgetItem* current, QTreeWidgetItem*) {
                     OnTreeSelectionChanged(dialog, tree, current);
                   });
  return tree;
}

QLabel* CreateLabel(CallDialogWindow* dialog, const QString& caption, bool sunken) {
  auto* label = new QLabel(caption, dialog);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  if (sunken) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
  }
  return label;
}

QComboBox* CreateList(CallDialogWindow* dialog, bool editable, QRect& rect) {
  auto* list = new NoticeList(dialog);
  list->setEditable(editable);
  list->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(list, &QComboBox::currentIndexChanged, list, [dialog, list] { Forward(dialog, list); });
  QObject::connect(list, &QComboBox::activated, list, [dialog, list] { Forward(dialog, list); });
  if (editable) {
    // What is typed stays as typed: no completion from the entries.
    list->setCompleter(nullptr);
    QObject::connect(list, &QComboBox::editTextChanged, list, [dialog, list] { Forward(dialog, list); });
  }
  list->installEventFilter(dialog);
  // The template's height is that of the open list; the closed list is one line.
  const int closedHeight = list->sizeHint().height();
  const int rowHeight = list->fontMetrics().height();
  const int rows = (rect.height() - closedHeight) / rowHeight;
  list->setMaxVisibleItems(rows > 1 ? rows : 1);
  rect.setHeight(closedHeight);
  return list;
}

QWidget* CreateDialogControl(CallDialogWindow* dialog, const DialogControlTemplate& row,
                             DialogBaseUnits base, QButtonGroup*& radioPair) {
  const QString caption = row.Caption != nullptr ? QString::fromLatin1(row.Caption) : QString();
  QRect rect = DialogUnitsToPixels(row.X, row.Y, row.Width, row.Height, base);
  QWidget* control = nullptr;
  switch (row.Kind) {
    case DialogControlKind::Tree:
      control = CreateTree(dialog);
      break;
    case DialogControlKind::GroupBox: {
      auto* box = new QGroupBox(caption, dialog);
      box->setFocusPolicy(Qt::NoFocus);
      control = box;
      break;
    }
    case DialogControlKind::Label:
    case DialogControlKind::SymbolLine:
      control = CreateLabel(dialog, caption, row.Kind == DialogControlKind::SymbolLine);
      break;
    case DialogControlKind::Edit: {
      auto* edit = new QLineEdit(dialog);
      QObject::connect(edit, &QLineEdit::textChanged, edit, [dialog, edit] { Forward(dialog, edit); });
      edit->installEventFilter(dialog);
      control = edit;
      break;
    }
    case DialogControlKind::DropDown:
    case DialogControlKind::EditableDropDown:
      control = CreateList(dialog, row.Kind == DialogControlKind::EditableDropDown, rect);
      break;
    case DialogControlKind::RadioFirst:
    case DialogControlKind::RadioSecond: {
      auto* radio = new QRadioButton(caption, dialog);
      radio->setAutoExclusive(false);
      if (row.Kind == DialogControlKind::RadioFirst || radioPair == nullptr) radioPair = new QButtonGroup(dialog);
      radioPair->addButton(radio);
      QObject::connect(radio, &QRadioButton::clicked, radio, [dialog, radio] { Forward(dialog, radio); });
      control = radio;
      break;
    }
    case DialogControlKind::CheckBox: {
      auto* box = new QCheckBox(caption, dialog);
      QObject::connect(box, &QCheckBox::clicked, box, [dialog, box] { Forward(dialog, box); });
      control = box;
      break;
    }
    case DialogControlKind::PushButton: {
      auto* button = new QPushButton(caption, dialog);
      button->setAutoDefault(false);
      button->setDefault(false);
      QObject::connect(button, &QPushButton::clicked, button, [dialog, button] { Forward(dialog, button); });
      control = button;
      break;
    }
  }
  control->setGeometry(rect);
  SetControlId(control, row.Name, row.Id);
  return control;
}

void BuildCallTypeTree(CallDialogWindow* dialog) {
  auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
  if (tree == nullptr) return;
  tree->clear();
  const CallTypeTree items = CallTypeTreeOf(dialog->State.Group);
  // The item last inserted at each level, the parent of the next level's items.
  QTreeWidgetItem* last[3] = {};
  for (int i = 0; i < items.Count; ++i) {
    const CallTreeItem& item = items.Items[i];
    const QStringList caption(QString::fromLatin1(item.Caption));
    QTreeWidgetItem* inserted =
        item.Level == 0 ? new QTreeWidgetItem(tree, caption) : new QTreeWidgetItem(last[item.Level - 1], caption);
    last[item.Level] = inserted;
    if (item.ItemData == 0) continue;
    inserted->setData(0, ItemDataRole, item.ItemData);
    // A pick clears the selection at once; the click that made it must not select the
    // leaf again afterwards, so a leaf is never left highlighted.
    inserted->setFlags(Qt::ItemIsEnabled);
  }
  if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
}

// The lists' entries and the edits' limits, from the template.
void PrepareMessageFields(CallDialogWindow* dialog) {
  const DialogTemplate& layout = *dialog->State.Template;
  for (int i = 0; i < layout.ControlCount; ++i) {
    const DialogControlTemplate& row = layout.Controls[i];
    QWidget* control = FindControl(dialog, row.Id);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
      // Filling and selecting by program gives no notice.
      const QSignalBlocker quiet(list);
      const DropDownEntries entries = DropDownEntriesOf(dialog->State.Group, row.Field);
      for (int e = 0; e < entries.Count; ++e) list->addItem(QString::fromLatin1(entries.Entries[e].Caption));
      list->setCurrentIndex(entries.Count > 0 ? 0 : -1);
      if (row.Limit > 0 && list->lineEdit() != nullptr) list->lineEdit()->setMaxLength(row.Limit);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      if (row.Limit > 0) edit->setMaxLength(row.Limit);
    }
  }
}

// Checks the button the layer says of a pair, and lets Tab enter the pair there.
void ShowRadioPair(CallDialogWindow* dialog, const RadioPairContent& pair) {
  if (pair.CheckedId == 0) return;
  QAbstractButton* button = FindButton(dialog, pair.FirstId);
  if (button == nullptr || button->group() == nullptr) return;
  CheckButtonInRange(button->group(), pair.FirstId, pair.SecondId, pair.CheckedId);
  for (QAbstractButton* member : button->group()->buttons()) {
    const Qt::FocusPolicy policy = member->focusPolicy();
    member->setFocusPolicy(ControlId(member) == pair.CheckedId ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                               : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

void ShowMessageDetails(CallDialogWindow* dialog) {
  const DialogTemplate& layout = *dialog->State.Template;
  for (int i = 0; i < layout.ControlCount; ++i) {
    const DialogControlTemplate& row = layout.Controls[i];
    if (row.Field == DetailsField::None) continue;
    const ControlContent shown = ShownInControl(dialog->State, row);
    QWidget* control = FindControl(dialog, row.Id);
    switch (row.Kind) {
      case DialogControlKind::Edit:
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(QString::fromLatin1(shown.Text));
        break;
      case DialogControlKind::DropDown:
      case DialogControlKind::EditableDropDown:
        if (auto* list = qobject_cast<QComboBox*>(control)) {
          const QSignalBlocker quiet(list);
          list->setCurrentIndex(shown.Index);
          if (shown.Text != nullptr) list->setEditText(QString::fromLatin1(shown.Text));
        }
        break;
      case DialogControlKind::RadioFirst:
        ShowRadioPair(dialog, ShownInRadioPair(dialog->State, i));
        break;
      case DialogControlKind::CheckBox:
        if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(shown.Checked == 1);
        break;
      default:
        break;
    }
  }
}

QFont DialogFont() {
  // Where the face is missing the system's sans-serif stands in, at the same size.
  QFont font;
  font.setFamilies({QString::fromLatin1(DialogFontFamily)});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(DialogFontPixels);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

}  // namespace

QDialog* CreateCallDialog(CallGroup group, QWidget* owner) {
  auto* dialog = new CallDialogWindow(owner);
  openDialog = dialog;
  const DialogTemplate& layout = CallDialogTemplate(group);
  dialog->setWindowTitle(QString::fromLatin1(layout.Caption));
  dialog->setFont(DialogFont());
  const DialogBaseUnits base = MeasureDialogBaseUnits(dialog->font());
  dialog->setFixedSize(ScaleDialogUnits(layout.WidthDlu, base.X, 4), ScaleDialogUnits(layout.HeightDlu, base.Y, 8));
  if (owner != nullptr) dialog->move(owner->mapToGlobal(QPoint(0, 0)));

  QButtonGroup* radioPair = nullptr;
  for (int i = 0; i < layout.ControlCount; ++i) CreateDialogControl(dialog, layout.Controls[i], base, radioPair);

  OpenCallDialog(dialog->State, TheSession(), group, NoticeOwnerOf(dialog));
  BuildCallTypeTree(dialog);
  PrepareMessageFields(dialog);
  ShowMessageDetails(dialog);
  ShowSymbolLine(dialog);
  if (QWidget* tree = FindControl(dialog, IDC_TREE_TYPE_OF_COM)) tree->setFocus(Qt::OtherFocusReason);
  return dialog;
}

int RunCallDialog(CallGroup group, QWidget* owner) {
  QPointer<QDialog> dialog = CreateCallDialog(group, owner);
  const int result = dialog->exec();
  delete dialog.data();
  return result;
}

QDialog* TheCallDialog() { return openDialog; }

const CallDialog* TheCallDialogState() { return openDialog != nullptr ? &openDialog->State : nullptr; }

// The distress call dialog: built from its template in dialog units, initialised from the
// defaults of MessageDetails, and its notices: field transfer, the call-type pick, CALL,
// and Enter and Escape, which do nothing.
#include "ui/distress_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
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
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/session.h"
#include "app/utc_source.h"
#include "audio/notice.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "ui/beep.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"
#include "ui/distress_template.h"

namespace {

// The tree's item data: the CallType value of a leaf, nothing for the root and groups.
constexpr int ItemDataRole = Qt::UserRole;

// Ties an edit control to its text field in MessageDetails. Limit bounds what can be typed and is
// set once on the widget; Size bounds what OnDialogCommand copies into the field.
struct EditField {
  int Id;
  std::size_t Offset;  // of the field in MessageDetails
  int Size;            // of the field, terminator included
  int Limit;           // characters the operator can type
};

// In the order the edit limits are set.
constexpr EditField EditFields[] = {
    {IDC_SELF_ID, offsetof(MessageDetails, SelfId), sizeof(MessageDetails::SelfId), 10},
    {IDC_DISTRESS_ID, offsetof(MessageDetails, DistressId), sizeof(MessageDetails::DistressId), 10},
    {IDC_MMSI, offsetof(MessageDetails, Mmsi), sizeof(MessageDetails::Mmsi), 10},
    {IDC_LAT_DEG, offsetof(MessageDetails, LatDeg), sizeof(MessageDetails::LatDeg), 2},
    {IDC_LAT_MIN, offsetof(MessageDetails, LatMin), sizeof(MessageDetails::LatMin), 2},
    {IDC_LON_DEG, offsetof(MessageDetails, LonDeg), sizeof(MessageDetails::LonDeg), 3},
    {IDC_LON_MIN, offsetof(MessageDetails, LonMin), sizeof(MessageDetails::LonMin), 2},
    {IDC_AREA_LAT, offsetof(MessageDetails, AreaLat), sizeof(MessageDetails::AreaLat), 2},
    {IDC_AREA_LON, offsetof(MessageDetails, AreaLon), sizeof(MessageDetails::AreaLon), 3},
    {IDC_AREA_HEIGHT, offsetof(MessageDetails, AreaHeight), sizeof(MessageDetails::AreaHeight), 2},
    {IDC_AREA_WIDTH, offsetof(MessageDetails, AreaWidth), sizeof(MessageDetails::AreaWidth), 2},
};
// The first seven are the identities and the distress position; the rest the area.
constexpr int PositionEditFieldCount = 7;

// One radio button and the two flags it governs: a click sets the first and clears the second. The
// partner's row names the same flags the other way round, and ShowMessageDetails addresses the
// pairs by index, so the order of the table matters.
struct RadioField {
  int Id;
  std::int32_t MessageDetails::*Set;
  std::int32_t MessageDetails::*Clear;
};

// By pairs, the first of each pair first.
constexpr RadioField RadioFields[] = {
    {IDC_LAT_N, &MessageDetails::LatNorth, &MessageDetails::LatSouth},
    {IDC_LAT_S, &MessageDetails::LatSouth, &MessageDetails::LatNorth},
    {IDC_LON_W, &MessageDetails::LonWest, &MessageDetails::LonEast},
    {IDC_LON_E, &MessageDetails::LonEast, &MessageDetails::LonWest},
    {IDC_AREA_LAT_N, &MessageDetails::AreaNorth, &MessageDetails::AreaSouth},
    {IDC_AREA_LAT_S, &MessageDetails::AreaSouth, &MessageDetails::AreaNorth},
    {IDC_AREA_LON_W, &MessageDetails::AreaWest, &MessageDetails::AreaEast},
    {IDC_AREA_LON_E, &MessageDetails::AreaEast, &MessageDetails::AreaWest},
};

// The dialog that TheDistressDialog gives. CreateDistressDialog sets it and the destructor clears
// it.
QDialog* openDialog = nullptr;

// Reaches a field by its byte offset, so that one table can describe character arrays of different
// sizes. The result points into `details` itself, and writing through it changes the record.
char* FieldText(MessageDetails& details, const EditField& field) {
  return reinterpret_cast<char*>(&details) + field.Offset;
}

// Holds no message data of its own: its controls' notices go to OnDialogCommand, which writes them
// straight into the session's details.
class DistressDialog : public QDialog {
 public:
  explicit DistressDialog(QWidget* owner)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}
  DistressDialog(const DistressDialog&) = delete;
  DistressDialog& operator=(const DistressDialog&) = delete;
  ~DistressDialog() override {
    // Only the dialog still registered clears the pointer, so deleting an earlier one does not
    // hide a later one.
    if (openDialog == this) openDialog = nullptr;
  }

 protected:
  // Enter and Escape neither close the dialog nor press a button.
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        // The key must not reach QDialog, whose own handler would reject the dialog on Escape and
        // click a default button on Enter.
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

  // Gaining and losing the focus are notices of the edits and of the nature list.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      if (auto* control = qobject_cast<QWidget*>(watched)) OnDialogCommand(this, ControlId(control));
    }
    // The focus event is only observed; the control still receives it.
    return QDialog::eventFilter(watched, event);
  }
};

// The nature list also gives notice when its list opens and closes.
class NatureList : public QComboBox {
 public:
  explicit NatureList(QDialog* dialog) : QComboBox(dialog), dialog_(dialog) {}

  void showPopup() override {
    // Notices before opening and after closing copy the entry selected at that moment, so a
    // repeated one only stores the same values again.
    OnDialogCommand(dialog_, IDC_NATURE);
    QComboBox::showPopup();
  }

  void hidePopup() override {
    QComboBox::hidePopup();
    OnDialogCommand(dialog_, IDC_NATURE);
  }

 private:
  QDialog* dialog_;
};

void OnTreeSelectionChanged(QDialog* dialog, QTreeWidget* tree, QTreeWidgetItem* item) {
  const int itemData = item != nullptr ? item->data(0, ItemDataRole).toInt() : 0;
  // Data that was never set reads as 0, so the root, the groups and a null item all stop here. A
  // leaf can therefore be picked only if its call type is not 0.
  if (itemData == 0) return;
  OnCallTypeSelected(dialog, itemData);
  // The change this makes carries no item and is ignored above; with nothing selected,
  // the same leaf picked again is a new change.
  tree->setCurrentItem(nullptr);
  // The current item and the selection are separate in Qt, so both are cleared.
  tree->clearSelection();
}

// Makes the widget for one template row, connects its signals to OnDialogCommand, then places and
// numbers it. `radioPair` is in and out: it carries the button group from the first row of a pair
// to the second.
QWidget* CreateDialogControl(DistressDialog* dialog, const DialogControlTemplate& row,
                             DialogBaseUnits base, QButtonGroup*& radioPair) {
  const QString caption = row.Caption != nullptr ? QString::fromLatin1(row.Caption) : QString();
  QWidget* control = nullptr;
  QRect rect = DialogUnitsToPixels(row.X, row.Y, row.Width, row.Height, base);
  switch (row.Kind) {
    case DialogControlKind::Tree: {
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
      control = tree;
      break;
    }
    case DialogControlKind::GroupBox: {
      auto* box = new QGroupBox(caption, dialog);
      box->setFocusPolicy(Qt::NoFocus);
      control = box;
      break;
    }
    case DialogControlKind::Label:
    case DialogControlKind::SymbolLine: {
      auto* label = new QLabel(caption, dialog);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      if (row.Kind == DialogControlKind::SymbolLine) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
      }
      control = label;
      break;
    }
    case DialogControlKind::Edit: {
      auto* edit = new QLineEdit(dialog);
      const int id = row.Id;
      QObject::connect(edit, &QLineEdit::textChanged, edit,
                       [dialog, id] { OnDialogCommand(dialog, id); });
      // Sends the edit's focus events through the dialog's eventFilter; textChanged alone would
      // say nothing when the focus moves.
      edit->installEventFilter(dialog);
      control = edit;
      break;
    }
    case DialogControlKind::DropDown: {
      auto* list = new NatureList(dialog);
      list->setEditable(false);
      list->setInsertPolicy(QComboBox::NoInsert);
      QObject::connect(list, &QComboBox::currentIndexChanged, list,
                       [dialog] { OnDialogCommand(dialog, IDC_NATURE); });
      // Picking the entry that is already selected changes no index, but still gives this signal.
      QObject::connect(list, &QComboBox::activated, list, [dialog] { OnDialogCommand(dialog, IDC_NATURE); });
      list->installEventFilter(dialog);
      // The template's height is that of the open list; the closed list is one line.
      const int closedHeight = list->sizeHint().height();
      const int rowHeight = list->fontMetrics().height();
      // With an open height of 100 pixels, a closed one of 20 and rows of 16, the list shows (100
      // - 20) / 16 = 5 rows. A template height below the closed one would give zero or less, hence
      // the minimum of one row.
      const int rows = (rect.height() - closedHeight) / rowHeight;
      list->setMaxVisibleItems(rows > 1 ? rows : 1);
      // The changed rectangle is applied by setGeometry after the switch.
      rect.setHeight(closedHeight);
      control = list;
      break;
    }
    case DialogControlKind::RadioFirst:
    case DialogControlKind::RadioSecond: {
      auto* radio = new QRadioButton(caption, dialog);
      // Qt by default makes radio buttons with the same parent exclude each other. All of them
      // have the dialog as parent here, so exclusion is left to the button group of each pair.
      radio->setAutoExclusive(false);
      // The first button of a pair opens a new group and the second joins it, so the template must
      // list the first before the second.
      if (row.Kind == DialogControlKind::RadioFirst) radioPair = new QButtonGroup(dialog);
      radioPair->addButton(radio);
      const int id = row.Id;
      QObject::connect(radio, &QRadioButton::clicked, radio, [dialog, id] { OnDialogCommand(dialog, id); });
      control = radio;
      break;
    }
    case DialogControlKind::PushButton: {
      auto* button = new QPushButton(caption, dialog);
      // Qt makes push buttons in a dialog auto-default, and a focused one would then press itself
      // on Enter before the dialog's key handler saw the key.
      button->setAutoDefault(false);
      button->setDefault(false);
      const int id = row.Id;
      QObject::connect(button, &QPushButton::clicked, button,
                       [dialog, id] { OnDialogCommand(dialog, id); });
      control = button;
      break;
    }
  }
  control->setGeometry(rect);
  // FindControl, and with it the handling of notices, depends on this number.
  SetControlId(control, row.Name, row.Id);
  return control;
}

// Builds three levels: the root, a branch for each group caption, and a leaf for each distress row
// of the catalogue. Only leaves carry item data, which is how OnTreeSelectionChanged tells them
// from the rest.
void BuildCallTypeTree(QDialog* dialog) {
  auto* tree = qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM));
  if (tree == nullptr) {
    ShowNotice(NoticeOwner::Dialog, "Tree control not found! Check IDC_TREE_TYPE_OF_COM", "Error");
    return;
  }
  tree->clear();
  const CallGroupInfo& distress = CallGroups[static_cast<int>(CallGroup::Distress)];
  auto* root = new QTreeWidgetItem(tree, QStringList(QString::fromLatin1(distress.TreeRoot)));
  QTreeWidgetItem* group = nullptr;
  const char* groupCaption = nullptr;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Group != CallGroup::Distress) continue;
    // A branch starts when the caption differs from that of the previous distress row, so the rows
    // of a group must stand together: captions A, A, B give two branches, but A, B, A would give
    // three. The null test comes first because there is no caption to compare yet.
    if (group == nullptr || std::strcmp(groupCaption, row.GroupCaption) != 0) {
      group = new QTreeWidgetItem(root, QStringList(QString::fromLatin1(row.GroupCaption)));
      groupCaption = row.GroupCaption;
    }
    auto* leaf = new QTreeWidgetItem(group, QStringList(QString::fromLatin1(row.Caption)));
    leaf->setData(0, ItemDataRole, static_cast<int>(row.Type));
    // A pick clears the selection at once; the click that made it must not select the
    // leaf again afterwards, so a leaf is never left highlighted.
    leaf->setFlags(Qt::ItemIsEnabled);
  }
  root->setExpanded(true);
}

// Fills the nature list and sets the typing limits. It runs before ShowMessageDetails, which looks
// for the nature among the entries added here.
void PrepareMessageFields(QDialog* dialog) {
  if (auto* nature = qobject_cast<QComboBox*>(FindControl(dialog, IDC_NATURE))) {
    // Filling and selecting by program gives no notice.
    const QSignalBlocker quiet(nature);
    for (const NatureOfDistressEntry& entry : NatureOfDistress) {
      nature->addItem(QString::fromLatin1(entry.Caption));
    }
    nature->setCurrentIndex(0);
  }
  for (const EditField& field : EditFields) {
    if (auto* edit = qobject_cast<QLineEdit*>(FindControl(dialog, field.Id))) edit->setMaxLength(field.Limit);
  }
}

void SetEditText(QDialog* dialog, const EditField& field, MessageDetails& details) {
  if (auto* edit = qobject_cast<QLineEdit*>(FindControl(dialog, field.Id))) {
    // When the text differs from what the edit shows, this gives a textChanged notice, and
    // OnDialogCommand copies the text back into the same field of the session.
    edit->setText(QString::fromLatin1(FieldText(details, field)));
  }
}

// Checks the first of a pair when its flag is set, else the second when its flag is.
void ShowRadioPair(QDialog* dialog, const RadioField& first, const RadioField& second,
                   const MessageDetails& details) {
  // If both flags are set the first button wins; if neither is, the result is 0 and the pair is
  // left as it stands.
  const int check = details.*first.Set != 0 ? first.Id : details.*second.Set != 0 ? second.Id : 0;
  if (check == 0) return;
  QAbstractButton* button = FindButton(dialog, first.Id);
  if (button == nullptr || button->group() == nullptr) return;
  CheckButtonInRange(button->group(), first.Id, second.Id, check);
  // Tab enters a pair at its checked button.
  for (QAbstractButton* member : button->group()->buttons()) {
    const Qt::FocusPolicy policy = member->focusPolicy();
    // Only the Tab bit changes, so the other ways of taking the focus, such as a click, remain.
    member->setFocusPolicy(ControlId(member) == check ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                      : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

// Copies the session's details into the controls. Edits do give notices while they are filled; the
// radio pairs give none, as setChecked does not emit clicked, and the nature list is silenced.
void ShowMessageDetails(QDialog* dialog) {
  MessageDetails& details = TheSession().Details;
  for (int i = 0; i < PositionEditFieldCount; ++i) SetEditText(dialog, EditFields[i], details);
  ShowRadioPair(dialog, RadioFields[0], RadioFields[1], details);
  ShowRadioPair(dialog, RadioFields[2], RadioFields[3], details);
  for (const EditField& field : EditFields) {
    // The pointer difference is the row's index, so this loop takes up where the first one
    // stopped, at row 7.
    if (&field - EditFields >= PositionEditFieldCount) SetEditText(dialog, field, details);
  }
  ShowRadioPair(dialog, RadioFields[4], RadioFields[5], details);
  ShowRadioPair(dialog, RadioFields[6], RadioFields[7], details);

  if (auto* nature = qobject_cast<QComboBox*>(FindControl(dialog, IDC_NATURE))) {
    const QSignalBlocker quiet(nature);
    for (int i = 0; i < nature->count(); ++i) {
      // The nature is found by its caption, not by NatureIndex. Without a match the list stays on
      // the first entry, chosen in PrepareMessageFields.
      if (nature->itemText(i).toLatin1() == QByteArray(details.NatureText)) {
        nature->setCurrentIndex(i);
        break;
      }
    }
  }
}

QFont DialogFont() {
  // Where the face is missing the system's sans-serif stands in, at the same size.
  QFont font;
  font.setFamilies({QString::fromLatin1(DistressDialogFontFamily)});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(DistressDialogFontPixels);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

}  // namespace

// Builds the dialog without showing it. The order counts: the font before the measuring, the
// controls before anything that looks them up, and the reset before the details are shown.
QDialog* CreateDistressDialog(QWidget* owner) {
  auto* dialog = new DistressDialog(owner);
  openDialog = dialog;
  dialog->setWindowTitle(QString::fromLatin1(DistressDialogCaption));
  dialog->setFont(DialogFont());
  // All sizes and positions scale with these units: with a horizontal base of 6 pixels, a width of
  // 200 units becomes 200 * 6 / 4 = 300 pixels.
  const DialogBaseUnits base = MeasureDialogBaseUnits(dialog->font());
  dialog->setFixedSize(ScaleDialogUnits(DistressDialogWidthDlu, base.X, 4),
                       ScaleDialogUnits(DistressDialogHeightDlu, base.Y, 8));
  if (owner != nullptr) dialog->move(owner->mapToGlobal(QPoint(0, 0)));

  QButtonGroup* radioPair = nullptr;
  // Qt's default Tab order is the order of creation, so the order of the rows decides it.
  for (const DialogControlTemplate& row : DistressTemplate) {
    CreateDialogControl(dialog, row, base, radioPair);
  }

  BuildCallTypeTree(dialog);
  PrepareMessageFields(dialog);
  // Each new dialog starts from the reset record, whatever an earlier one left in the session.
  ResetMessageDetails(TheSession().Details);
  ShowMessageDetails(dialog);
  if (QWidget* tree = FindControl(dialog, IDC_TREE_TYPE_OF_COM)) tree->setFocus(Qt::OtherFocusReason);
  return dialog;
}

int RunDistressDialog(QWidget* owner) {
  // The pointer turns null if the dialog is destroyed while exec runs, for instance along with its
  // owner, and the delete below then does nothing.
  QPointer<QDialog> dialog = CreateDistressDialog(owner);
  const int result = dialog->exec();
  delete dialog.data();
  return result;
}

QDialog* TheDistressDialog() { return openDialog; }

// Handles a picked leaf: PickCall either returns the reason for a refusal, shown as a notice, or
// nullptr with the symbols in `call`. After a refusal the symbol line keeps its earlier text.
void OnCallTypeSelected(QDialog* dialog, int callType) {
  // Sounds before the call is tried, so a refused pick beeps too.
  SoundBeep();
  Session& session = TheSession();
  CallSymbols call{};
  if (const char* refusal = PickCall(session, static_cast<CallType>(callType), session.Details,
                                     ReadUtcTime(), call)) {
    ShowNotice(NoticeOwner::Dialog, refusal, "Error");
    return;
  }
  ShowCallSymbols(dialog, call.Symbols, call.Count);
}

// Writes the symbols as decimal numbers, each followed by a space: 100 and 9 become "100 9 ". The
// array reference makes the compiler hold callers to a buffer of exactly the right size.
void FormatCallSymbols(const DscSymbol* symbols, std::int32_t count,
                       char (&text)[SymbolLineCharacters + 1]) {
  constexpr std::int32_t MaxShownSymbols = 128;
  // A negative count is taken as 0 and gives an empty text; anything above 128 is cut to 128.
  const std::int32_t shown = count < 0 ? 0 : count > MaxShownSymbols ? MaxShownSymbols : count;
  int length = 0;
  for (std::int32_t i = 0; i < shown; ++i) {
    char number[8];
    const int width = std::snprintf(number, sizeof number, "%d ", symbols[i]);
    // Space left for characters, not counting the terminator. With 2 left, "112 " is cut to "11"
    // and the loop ends.
    const int room = SymbolLineCharacters - length;
    if (width > room) {
      // Of the number that no longer fits, what fits up to the last character.
      std::memcpy(text + length, number, static_cast<std::size_t>(room));
      length += room;
      break;
    }
    std::memcpy(text + length, number, static_cast<std::size_t>(width));
    length += width;
  }
  // `length` never passes SymbolLineCharacters, so the terminator fits in the array's extra
  // element.
  text[length] = '\0';
}

void ShowCallSymbols(QDialog* dialog, const DscSymbol* symbols, std::int32_t count) {
  char text[SymbolLineCharacters + 1];
  FormatCallSymbols(symbols, count, text);
  if (auto* line = qobject_cast<QLabel*>(FindControl(dialog, IDC_SYMBOLS))) {
    line->setText(QString::fromLatin1(text));
  }
}

// Takes every notice by control number: first the edit table, then the radio table, then the
// remaining controls. Values go into the session at once, so closing the dialog neither saves nor
// undoes anything.
void OnDialogCommand(QDialog* dialog, int controlId) {
  MessageDetails& details = TheSession().Details;
  for (const EditField& field : EditFields) {
    if (field.Id != controlId) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(FindControl(dialog, controlId))) {
      // A named copy keeps the bytes alive for the pointer handed to CopyField.
      const QByteArray text = edit->text().toLatin1();
      CopyField(FieldText(details, field), field.Size, text.constData());
    }
    return;
  }
  for (const RadioField& radio : RadioFields) {
    if (radio.Id != controlId) continue;
    // Writing both flags keeps exactly one of the pair set after a click, which ShowRadioPair
    // relies on to choose the button.
    details.*radio.Set = 1;
    details.*radio.Clear = 0;
    return;
  }
  switch (controlId) {
    case IDC_NATURE:
      if (auto* nature = qobject_cast<QComboBox*>(FindControl(dialog, IDC_NATURE))) {
        const QByteArray caption = nature->currentText().toLatin1();
        CopyField(details.NatureText, caption.constData());
        // Stored together with the caption so that the two describe the same entry.
        details.NatureIndex = nature->currentIndex();
      }
      break;
    case IDC_CALL:
      // Reads no control: what it works on is already in the session.
      TransmitCurrentBitStream(TheSession(), CallAmplitude);
      break;
    default:
      // Enter and Escape and every other control: nothing.
      break;
  }
}

// The glue of all four call-group dialogs against the test device, opened without a modal
// loop over a shown main window: the widgets of each template row and of the tree, the
// lists and limits, what the controls show at an opening, every kind of notice reaching
// the layer, a click on every leaf, CALL, the keys that do nothing and the close box. What
// the layer makes of the notices is tested on the layer (tests/app/call_dialog_test.cpp);
// the distress dialog's own described behaviour in distress_dialog_test.cpp.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <memory>
#include <vector>

#include "app/call_dialog.h"
#include "app/dialog_lists.h"
#include "app/dialog_templates.h"
#include "app/session.h"
#include "audio/audio_output.h"
#include "encoding/details_validation.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"
#include "ui/main_window.h"

namespace {

const DialogTemplate& LayoutOf(int group) { return CallDialogTemplate(static_cast<CallGroup>(group)); }

bool Typed(DialogControlKind kind) {
  return kind == DialogControlKind::Edit || kind == DialogControlKind::EditableDropDown;
}

bool Listed(DialogControlKind kind) {
  return kind == DialogControlKind::DropDown || kind == DialogControlKind::EditableDropDown;
}

// A name for a data row: the group and the control's name, or its caption's first line.
QByteArray RowName(int group, int index) {
  const DialogControlTemplate& row = LayoutOf(group).Controls[index];
  const QByteArray label = row.Name != nullptr ? QByteArray(row.Name) : QByteArray(row.Caption).split('\n').front();
  return QByteArray(CallGroups[group].Name) + " " + QByteArray::number(index + 1) + " " + label;
}

// One data row per control of every template that passes `wanted`, with columns group
// and index.
template <typename Wanted>
void AddControlRows(Wanted wanted) {
  QTest::addColumn<int>("group");
  QTest::addColumn<int>("index");
  for (int g = 0; g < CallGroupCount; ++g) {
    for (int i = 0; i < LayoutOf(g).ControlCount; ++i) {
      if (wanted(LayoutOf(g).Controls[i])) QTest::newRow(RowName(g, i).constData()) << g << i;
    }
  }
}

void AddGroupRows(int first) {
  QTest::addColumn<int>("group");
  for (int g = first; g < CallGroupCount; ++g) QTest::newRow(CallGroups[g].Name) << g;
}

std::vector<std::uint8_t> BitsOf(const BitStream& stream) {
  return {stream.Bits, stream.Bits + std::max(stream.Count, 0)};
}

class CallDialogWindowTest : public QObject {
  Q_OBJECT

 private:
  QPointer<QWidget> window;
  QPointer<QDialog> dialog;

  void Open(int group) {
    delete dialog.data();
    dialog = CreateCallDialog(static_cast<CallGroup>(group), window);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
  }

  const CallDialog& State() const { return *TheCallDialogState(); }
  MessageDetails& Record() const { return DetailsOf(TheSession(), State().Group); }
  DialogBaseUnits Base() const { return MeasureDialogBaseUnits(dialog->font()); }
  QTreeWidget* Tree() const { return qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM)); }
  QString SymbolLine() const { return qobject_cast<QLabel*>(FindControl(dialog, IDC_SYMBOLS))->text(); }
  QString Shown(const DialogControlTemplate& row) const {
    return QString::fromLatin1(ShownInControl(State(), row).Text);
  }

  // The widget that takes the keys of control `id`: an editable list's edit.
  QWidget* KeyTarget(int id) const {
    QWidget* control = FindControl(dialog, id);
    if (auto* list = qobject_cast<QComboBox*>(control); list != nullptr && list->lineEdit() != nullptr) {
      return list->lineEdit();
    }
    return control;
  }

  // Replaces the text of an edit as the operator would: select all, delete, type.
  void Retype(int id, const QString& text) {
    QWidget* target = KeyTarget(id);
    FindControl(dialog, id)->setFocus();
    auto* edit = qobject_cast<QLineEdit*>(target);
    QVERIFY(edit != nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  void ClickLeaf(std::int32_t callType) {
    QTreeWidgetItem* leaf = nullptr;
    for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it) {
      if ((*it)->data(0, Qt::UserRole).toInt() == callType) leaf = *it;
    }
    QVERIFY(leaf != nullptr);
    ClickTreeItem(Tree(), leaf);
  }

 private slots:
  void init() {
    FakeAudioDeviceReset();
    ResetUiTestState();
    window = CreateMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }

  void cleanup() {
    delete dialog.data();
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    QCoreApplication::sendPostedEvents();
    delete window.data();
  }

  void templateLayout_data() {
    AddControlRows([](const DialogControlTemplate&) { return true; });
  }

  // Each control of the template in the order of its row, of its row's kind, with its
  // caption, number, name and limit, where its rectangle in dialog units puts it with the
  // dialog font's base units.
  void templateLayout() {
    QFETCH(int, group);
    QFETCH(int, index);
    Open(group);
    const DialogTemplate& layout = LayoutOf(group);
    const DialogControlTemplate& row = layout.Controls[index];
    QCOMPARE(dialog->windowTitle(), QString::fromLatin1(layout.Caption));
    QCOMPARE(dialog->size(), DialogUnitsToPixels(0, 0, layout.WidthDlu, layout.HeightDlu, Base()).size());
    const QList<QWidget*> controls = DirectChildWidgets(dialog);
    QCOMPARE(controls.size(), layout.ControlCount);
    QWidget* control = controls.at(index);
    QCOMPARE(ControlId(control), row.Id);
    QCOMPARE(control->objectName(), QString::fromLatin1(row.Name));
    QVERIFY(control->isVisible());
    const QString caption = QString::fromLatin1(row.Caption);
    const QRect want = DialogUnitsToPixels(row.X, row.Y, row.Width, row.Height, Base());
    if (Listed(row.Kind)) {
      // The template's height is that of the open list; closed, the list is one line.
      QCOMPARE(control->pos(), want.topLeft());
      QCOMPARE(control->width(), want.width());
      QVERIFY(control->height() < want.height());
    } else {
      QCOMPARE(control->geometry(), want);
    }
    switch (row.Kind) {
      case DialogControlKind::Tree:
        QVERIFY(qobject_cast<QTreeWidget*>(control) != nullptr);
        break;
      case DialogControlKind::GroupBox:
        QVERIFY(qobject_cast<QGroupBox*>(control) != nullptr);
        QCOMPARE(qobject_cast<QGroupBox*>(control)->title(), caption);
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
        break;
      case DialogControlKind::Label:
      case DialogControlKind::SymbolLine: {
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->frameShadow() == QFrame::Sunken, row.Kind == DialogControlKind::SymbolLine);
        break;
      }
      case DialogControlKind::Edit:
        QVERIFY(qobject_cast<QLineEdit*>(control) != nullptr);
        QCOMPARE(qobject_cast<QLineEdit*>(control)->maxLength(), row.Limit);
        break;
      case DialogControlKind::DropDown:
      case DialogControlKind::EditableDropDown: {
        auto* list = qobject_cast<QComboBox*>(control);
        QVERIFY(list != nullptr);
        QCOMPARE(list->isEditable(), row.Kind == DialogControlKind::EditableDropDown);
        if (list->isEditable()) {
          QCOMPARE(list->lineEdit()->maxLength(), row.Limit);
          QVERIFY(list->completer() == nullptr);
        }
        break;
      }
      case DialogControlKind::RadioFirst:
      case DialogControlKind::RadioSecond: {
        auto* radio = qobject_cast<QRadioButton*>(control);
        QVERIFY(radio != nullptr);
        QCOMPARE(radio->text(), caption);
        // A pair: the first with the row after it, the second with the row before.
        const int partner = row.Kind == DialogControlKind::RadioFirst ? index + 1 : index - 1;
        QVERIFY(radio->group() != nullptr);
        QCOMPARE(radio->group()->buttons().size(), 2);
        QVERIFY(radio->group()->buttons().contains(qobject_cast<QAbstractButton*>(controls.at(partner))));
        break;
      }
      case DialogControlKind::CheckBox:
        QVERIFY(qobject_cast<QCheckBox*>(control) != nullptr);
        QCOMPARE(qobject_cast<QCheckBox*>(control)->text(), caption);
        break;
      case DialogControlKind::PushButton: {
        auto* button = qobject_cast<QPushButton*>(control);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        break;
      }
    }
  }

  void tabOrder_data() { AddGroupRows(0); }

  // Tab walks the controls that take the focus in template order and comes back to the
  // tree; in a pair of radio buttons it stops at the checked one.
  void tabOrder() {
    QFETCH(int, group);
    Open(group);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const DialogTemplate& layout = LayoutOf(group);
    QList<int> want;
    const QList<QWidget*> controls = DirectChildWidgets(dialog);
    for (int i = 0; i < layout.ControlCount; ++i) {
      switch (layout.Controls[i].Kind) {
        case DialogControlKind::Tree:
        case DialogControlKind::Edit:
        case DialogControlKind::DropDown:
        case DialogControlKind::EditableDropDown:
        case DialogControlKind::CheckBox:
        case DialogControlKind::PushButton:
          want << layout.Controls[i].Id;
          break;
        case DialogControlKind::RadioFirst:
        case DialogControlKind::RadioSecond:
          if (qobject_cast<QAbstractButton*>(controls.at(i))->isChecked()) want << layout.Controls[i].Id;
          break;
        default:
          break;
      }
    }
    want << want.front();
    QCOMPARE(QApplication::focusWidget(), Tree());
    QList<int> order;
    for (int i = 0; i < want.size(); ++i) {
      // An editable list has the focus in its edit.
      QWidget* focus = QApplication::focusWidget();
      if (ControlId(focus) == 0 && focus->parentWidget() != dialog) focus = focus->parentWidget();
      order << ControlId(focus);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, want);
  }

  void tree_data() { AddGroupRows(0); }

  // The tree holds the layer's items in their order and levels, each leaf with its call
  // type; only the root is expanded, and nothing is selected.
  void tree() {
    QFETCH(int, group);
    Open(group);
    const CallTypeTree want = CallTypeTreeOf(static_cast<CallGroup>(group));
    QCOMPARE(Tree()->topLevelItemCount(), 1);
    int index = 0;
    for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it, ++index) {
      QVERIFY(index < want.Count);
      QTreeWidgetItem* item = *it;
      int level = 0;
      for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++level;
      QCOMPARE(item->text(0), QString::fromLatin1(want.Items[index].Caption));
      QCOMPARE(level, want.Items[index].Level);
      QCOMPARE(item->data(0, Qt::UserRole).toInt(), want.Items[index].ItemData);
      QCOMPARE(item->isExpanded(), level == 0);
    }
    QCOMPARE(index, want.Count);
    QVERIFY(Tree()->selectedItems().isEmpty());
  }

  void shownAtOpening_data() { AddGroupRows(0); }

  // Every control shows what the layer says of the record, at the first opening and again
  // after edits in an earlier one; the symbol line its template text; the focus in the tree.
  void shownAtOpening() {
    QFETCH(int, group);
    for (int opening = 0; opening < 2; ++opening) {
      Open(group);
      const DialogTemplate& layout = LayoutOf(group);
      for (int i = 0; i < layout.ControlCount; ++i) {
        const DialogControlTemplate& row = layout.Controls[i];
        if (row.Field == DetailsField::None) continue;
        const QByteArray name = row.Name;
        QWidget* control = FindControl(dialog, row.Id);
        const ControlContent shown = ShownInControl(State(), row);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
          QVERIFY2(edit->text() == QString::fromLatin1(shown.Text), name);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
          QVERIFY2(list->currentIndex() == shown.Index, name);
          if (shown.Text != nullptr) QVERIFY2(list->currentText() == QString::fromLatin1(shown.Text), name);
          const DropDownEntries entries = DropDownEntriesOf(State().Group, row.Field);
          QVERIFY2(list->count() == entries.Count, name);
          for (int e = 0; e < entries.Count; ++e) {
            QVERIFY2(list->itemText(e) == QString::fromLatin1(entries.Entries[e].Caption), name);
          }
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
          QVERIFY2(button->isChecked() == (shown.Checked == 1), name);
        } else {
          QFAIL(name);
        }
      }
      QCOMPARE(SymbolLine(), QStringLiteral("Symbols"));
      QCOMPARE(dialog->focusWidget(), Tree());
      // Edits that the next opening forgets.
      for (int i = 0; i < layout.ControlCount; ++i) {
        const DialogControlTemplate& row = layout.Controls[i];
        if (row.Kind == DialogControlKind::Edit) Retype(row.Id, QStringLiteral("7"));
        if (row.Kind == DialogControlKind::RadioFirst) ClickControl(dialog, row.Id);
        if (row.Kind == DialogControlKind::CheckBox) ClickControl(dialog, row.Id);
      }
    }
  }

  void typingReachesTheRecord_data() {
    AddControlRows([](const DialogControlTemplate& row) { return Typed(row.Kind); });
  }

  // The record follows each keystroke, the deletion that empties the field included, and
  // a character beyond the limit cannot be typed.
  void typingReachesTheRecord() {
    QFETCH(int, group);
    QFETCH(int, index);
    Open(group);
    const DialogControlTemplate& row = LayoutOf(group).Controls[index];
    FindControl(dialog, row.Id)->setFocus();
    auto* edit = qobject_cast<QLineEdit*>(KeyTarget(row.Id));
    QVERIFY(edit != nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(Shown(row), QString());
    const QString typed = QStringLiteral("12345678901234567890").left(row.Limit + 1);
    for (int i = 0; i < typed.size(); ++i) {
      QTest::keyClick(edit, typed.at(i).toLatin1());
      QCOMPARE(Shown(row), typed.left(std::min(i + 1, row.Limit)));
    }
    QCOMPARE(edit->text(), typed.left(row.Limit));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(Shown(row), typed.left(row.Limit - 1));
  }

  void listsReachTheRecord_data() {
    AddControlRows([](const DialogControlTemplate& row) { return Listed(row.Kind); });
  }

  // Choosing an entry with the keyboard, and opening and closing the list, tell the layer
  // what the list shows: its entry, or for an editable list its text.
  void listsReachTheRecord() {
    QFETCH(int, group);
    QFETCH(int, index);
    Open(group);
    const DialogControlTemplate& row = LayoutOf(group).Controls[index];
    auto* list = qobject_cast<QComboBox*>(FindControl(dialog, row.Id));
    list->setFocus();
    const int start = list->currentIndex();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), start + 1);
    QCOMPARE(ShownInControl(State(), row).Index, start + 1);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(ShownInControl(State(), row).Index, start);
    if (list->isEditable()) QCOMPARE(Shown(row), list->currentText());

    // The field made stale behind the list's back comes back at each notice.
    const MessageDetails shown = Record();
    const DetailsFieldRow* field = FindDetailsField(row.Field);
    QVERIFY2(field != nullptr, "a list of no field");
    const auto stale = [this, field] {
      MessageDetails& d = Record();
      if (field->Value != nullptr) d.*field->Value = 0;
      if (field->Size > 0) CopyField(FieldText(d, *field), field->Size, "9999");
    };
    stale();
    list->showPopup();
    QCOMPARE(std::memcmp(&shown, &Record(), sizeof shown), 0);
    stale();
    list->hidePopup();
    QCOMPARE(std::memcmp(&shown, &Record(), sizeof shown), 0);
    list->setFocus();
    stale();
    Tree()->setFocus();
    QCOMPARE(std::memcmp(&shown, &Record(), sizeof shown), 0);
  }

  void buttonsReachTheRecord_data() {
    AddControlRows([](const DialogControlTemplate& row) {
      return row.Kind == DialogControlKind::RadioFirst || row.Kind == DialogControlKind::RadioSecond ||
             row.Kind == DialogControlKind::CheckBox;
    });
  }

  // A click of a radio button or of the check box reaches the record, and the buttons show
  // what the layer says afterwards.
  void buttonsReachTheRecord() {
    QFETCH(int, group);
    QFETCH(int, index);
    Open(group);
    const DialogTemplate& layout = LayoutOf(group);
    const DialogControlTemplate& row = layout.Controls[index];
    for (int click = 0; click < 2; ++click) {
      ClickControl(dialog, row.Id);
      for (int i = 0; i < layout.ControlCount; ++i) {
        const DialogControlTemplate& other = layout.Controls[i];
        if (other.Kind != DialogControlKind::RadioFirst && other.Kind != DialogControlKind::RadioSecond &&
            other.Kind != DialogControlKind::CheckBox) {
          continue;
        }
        QVERIFY2(FindButton(dialog, other.Id)->isChecked() == (ShownInControl(State(), other).Checked == 1),
                 other.Name);
      }
    }
    QCOMPARE(ShownInControl(State(), row).Checked, row.Kind == DialogControlKind::CheckBox ? 0 : 1);
  }

  void pickEveryLeaf_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("callType");
    for (int g = 1; g < CallGroupCount; ++g) {
      const CallTypeTree tree = CallTypeTreeOf(static_cast<CallGroup>(g));
      for (int i = 0; i < tree.Count; ++i) {
        if (tree.Items[i].Level != 2) continue;
        const CallCatalogueRow& row = *FindCall(static_cast<CallType>(tree.Items[i].ItemData));
        QTest::newRow(row.Enumerator) << g << tree.Items[i].ItemData;
      }
    }
  }

  // A click on a leaf is the layer's pick of its call type: one beep, its call on the
  // symbol line and as the current bit stream, and nothing left selected; CALL then sends
  // it. (The distress leaves: distress_dialog_test.cpp.)
  void pickEveryLeaf() {
    QFETCH(int, group);
    QFETCH(int, callType);
    Open(group);
    SetFixedUtc(6, 7, 8);
    ClickLeaf(callType);
    QCOMPARE(BeepCount(), 1);
    QCOMPARE(RecordedNoticeTexts(), QStringList());
    const PreparedCall call = PrepareCall(static_cast<CallType>(callType), Record(), UtcTime{6, 7, 8});
    char line[SymbolLineCharacters + 1];
    FormatCallSymbols(call.Symbols.Symbols, call.Symbols.Count, line);
    QCOMPARE(SymbolLine(), QString::fromLatin1(line));
    QVERIFY(BitsOf(TheSession().CurrentBitStream) == BitsOf(call.Bits));
    QVERIFY(Tree()->currentItem() == nullptr);
    QVERIFY(Tree()->selectedItems().isEmpty());
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(FakeAudioDevice().WriteCount, 1);
    const auto buffer = std::make_unique<SampleBuffer>();
    const std::int32_t count = RenderBitStream(call.Bits, DefaultAmplitude, *buffer);
    QVERIFY(FakeAudioDevice().LastWritten == std::vector<std::int16_t>(buffer->Samples, buffer->Samples + count));
  }

  void refusalBoxBelongsToTheDialog_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("callType");
    QTest::newRow("Urgency, called ID") << 1 << IDC_CALLED_ID << "2345" << int(CallType::IndividualUrgency);
    QTest::newRow("Urgency, channel") << 1 << IDC_CHANNEL << "29" << int(CallType::AllShipsSafety);
    QTest::newRow("Routine, group ID") << 2 << IDC_GROUP_ID << "123456789" << int(CallType::RoutineGroup);
    QTest::newRow("Auto VHF, number") << 3 << IDC_NUMBER << "12a" << int(CallType::AutoVhfRequest);
    QTest::newRow("Auto VHF, duration") << 3 << IDC_DURATION_SECONDS << "61" << int(CallType::AutoVhfEndOfCallAck);
  }

  // A typed field that the pick refuses: the layer's refusal in an "Error" notice owned by
  // the dialog, after the beep; the symbol line as it was, nothing selected.
  void refusalBoxBelongsToTheDialog() {
    QFETCH(int, group);
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(int, callType);
    Open(group);
    Retype(id, typed);
    ClickLeaf(callType);
    QCOMPARE(BeepCount(), 1);
    QCOMPARE(RecordedNotices().size(), std::size_t{1});
    QCOMPARE(RecordedNotices().front().Text,
             QString::fromLatin1(CheckDetailsForCall(static_cast<CallType>(callType), Record())));
    QCOMPARE(RecordedNotices().front().Caption, QStringLiteral("Error"));
    QVERIFY(RecordedNotices().front().Owner == NoticeOwnerOf(dialog.data()));
    QCOMPARE(SymbolLine(), QStringLiteral("Symbols"));
    QVERIFY(Tree()->selectedItems().isEmpty());
  }

  void keysDoNothing_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focus");
    const struct {
      const char* Name;
      int Key;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    for (int g = 1; g < CallGroupCount; ++g) {
      for (const auto& key : keys) {
        for (const int focus : {IDC_TREE_TYPE_OF_COM, IDC_SELF_ID, IDC_MODE, IDC_CHANNEL, IDC_CALL}) {
          QTest::addRow("%s, %s on %d", CallGroups[g].Name, key.Name, focus) << g << key.Key << focus;
        }
      }
    }
  }

  // Enter and Escape neither close the dialog nor press CALL, whatever has the focus.
  void keysDoNothing() {
    QFETCH(int, group);
    QFETCH(int, key);
    QFETCH(int, focus);
    Open(group);
    ClickLeaf(CallTypeTreeOf(static_cast<CallGroup>(group)).Items[2].ItemData);
    QWidget* control = FindControl(dialog, focus);
    QVERIFY(control != nullptr);
    control->setFocus();
    QTest::keyClick(KeyTarget(focus), static_cast<Qt::Key>(key));
    QTest::keyClick(dialog, static_cast<Qt::Key>(key));
    QVERIFY(dialog->isVisible());
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  void closeBoxEndsWithZero_data() { AddGroupRows(0); }

  // The close box ends the modal dialog with 0; the dialog is gone afterwards.
  void closeBoxEndsWithZero() {
    QFETCH(int, group);
    QTimer::singleShot(0, [] { TheCallDialog()->close(); });
    QCOMPARE(RunCallDialog(static_cast<CallGroup>(group), window), 0);
    QVERIFY(TheCallDialog() == nullptr);
    QVERIFY(TheCallDialogState() == nullptr);
  }
};

}  // namespace

QTEST_MAIN(CallDialogWindowTest)

#include "call_dialog_window_test.moc"

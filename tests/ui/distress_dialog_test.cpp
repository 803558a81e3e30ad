// The distress call dialog against the test device, opened without a modal loop over a
// shown main window: its template and tree, the defaults at every opening, the transfer of
// every field on every notice, the edit limits, picks in the tree, CALL, and the keys that
// do nothing.
#include <QAbstractButton>
#include <QButtonGroup>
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
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/session.h"
#include "audio/audio_output.h"
#include "encoding/bit_stream.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"
#include "ui/distress_dialog.h"
#include "ui/distress_template.h"
#include "ui/main_window.h"

namespace {

QString FieldOf(int id) {
  const MessageDetails& d = TheSession().Details;
  switch (id) {
    case IDC_SELF_ID: return QString::fromLatin1(d.SelfId);
    case IDC_DISTRESS_ID: return QString::fromLatin1(d.DistressId);
    case IDC_MMSI: return QString::fromLatin1(d.Mmsi);
    case IDC_LAT_DEG: return QString::fromLatin1(d.LatDeg);
    case IDC_LAT_MIN: return QString::fromLatin1(d.LatMin);
    case IDC_LON_DEG: return QString::fromLatin1(d.LonDeg);
    case IDC_LON_MIN: return QString::fromLatin1(d.LonMin);
    case IDC_AREA_LAT: return QString::fromLatin1(d.AreaLat);
    case IDC_AREA_LON: return QString::fromLatin1(d.AreaLon);
    case IDC_AREA_HEIGHT: return QString::fromLatin1(d.AreaHeight);
    case IDC_AREA_WIDTH: return QString::fromLatin1(d.AreaWidth);
    default: return QString();
  }
}

// The eight flags as "LatNorth LatSouth LonWest LonEast AreaNorth AreaSouth AreaWest AreaEast".
QString Flags() {
  const MessageDetails& d = TheSession().Details;
  return QStringLiteral("%1%2 %3%4 %5%6 %7%8")
      .arg(d.LatNorth).arg(d.LatSouth).arg(d.LonWest).arg(d.LonEast)
      .arg(d.AreaNorth).arg(d.AreaSouth).arg(d.AreaWest).arg(d.AreaEast);
}

struct BitStreamCopy {
  std::int32_t Count;
  std::vector<std::uint8_t> Bits;
};

BitStreamCopy CopyOf(const BitStream& stream) {
  return {stream.Count, std::vector<std::uint8_t>(stream.Bits, stream.Bits + BitStreamCapacity)};
}

BitStreamCopy CopyOfCurrentBitStream() { return CopyOf(TheSession().CurrentBitStream); }

// The same count and the same valid bits.
bool SameBits(const BitStreamCopy& a, const BitStreamCopy& b) {
  return a.Count == b.Count && std::equal(a.Bits.begin(), a.Bits.begin() + a.Count, b.Bits.begin());
}

// The bit stream of `type` from the session's details at `utc`, built anew.
BitStreamCopy BitStreamOf(CallType type, const UtcTime& utc) {
  return CopyOf(PrepareCall(type, TheSession().Details, utc).Bits);
}

class DistressDialogTest : public QObject {
  Q_OBJECT

 private:
  QPointer<QWidget> window;
  QPointer<QDialog> dialog;

  void OpenDialog() {
    dialog = CreateDistressDialog(window);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
  }

  void CloseDialog() {
    dialog->close();
    delete dialog.data();
  }

  DialogBaseUnits Base() const { return MeasureDialogBaseUnits(dialog->font()); }
  QTreeWidget* Tree() const { return qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM)); }
  QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(FindControl(dialog, id)); }
  QComboBox* Nature() const { return qobject_cast<QComboBox*>(FindControl(dialog, IDC_NATURE)); }
  QString SymbolLine() const { return qobject_cast<QLabel*>(FindControl(dialog, IDC_SYMBOLS))->text(); }

  void Pick(const char* group, const char* caption) {
    QTreeWidgetItem* item = FindTreeItem(Tree(), group, caption);
    QVERIFY2(item != nullptr, caption);
    ClickTreeItem(Tree(), item);
  }

  // Replaces the text of an edit as the operator would: select all, then type.
  void Retype(int id, const QString& text) {
    QLineEdit* edit = Edit(id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

 private slots:
  void init() {
    FakeAudioDeviceReset();
    ResetUiTestState();
    window = CreateMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    OpenDialog();
  }

  void cleanup() {
    delete dialog.data();
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    QCoreApplication::sendPostedEvents();
    delete window.data();
  }

  void dialogUnits_data() {
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("dlu");
    QTest::addColumn<QRect>("pixels");
    const QRect whole(0, 0, DistressDialogWidthDlu, DistressDialogHeightDlu);
    // The platform's own base units for its 8-point dialog font are 6 x 13.
    QTest::newRow("whole dialog, 6 x 13") << 6 << 13 << whole << QRect(0, 0, 680, 548);
    QTest::newRow("whole dialog, 7 x 13") << 7 << 13 << whole << QRect(0, 0, 793, 548);
    QTest::newRow("exact") << 6 << 13 << QRect(4, 8, 8, 16) << QRect(6, 13, 12, 26);
    QTest::newRow("halves round up") << 6 << 13 << QRect(1, 4, 3, 4) << QRect(2, 7, 5, 7);
    QTest::newRow("less than a half rounds down") << 5 << 13 << QRect(1, 5, 1, 5) << QRect(1, 8, 1, 8);
    QTest::newRow("negative halves round away from zero")
        << 6 << 13 << QRect(-1, -4, 0, 0) << QRect(-2, -7, 0, 0);
  }

  // dlu * base / 4 across and / 8 down, each rounded, halves away from zero.
  void dialogUnits() {
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(QRect, dlu);
    QFETCH(QRect, pixels);
    QCOMPARE(DialogUnitsToPixels(dlu.x(), dlu.y(), dlu.width(), dlu.height(), DialogBaseUnits{baseX, baseY}),
             pixels);
  }

  // The base units come from the dialog font: the 52 letters' average width and the height.
  void baseUnitsOfTheDialogFont() {
    const QFont font = dialog->font();
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(font.weight(), QFont::Normal);
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    const QString family = QFontInfo(font).family();
    QVERIFY2(family == QStringLiteral("MS Shell Dlg") || family == QFontInfo(sans).family(), qPrintable(family));
    QCOMPARE(Edit(IDC_SELF_ID)->font(), font);
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const DialogBaseUnits base = MeasureDialogBaseUnits(font);
    QCOMPARE(base.X, (letters / 26 + 1) / 2);
    QCOMPARE(base.Y, metrics.height());
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
  }

  void dialogWindow() {
    // Fixed by the program's description of IDD_DISTRESS: the caption, the size in dialog
    // units and the number of controls.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("DSC DISTRESS CONTROL"));
    QCOMPARE(dialog->size(), DialogUnitsToPixels(0, 0, 453, 337, Base()).size());
    QCOMPARE(DirectChildWidgets(dialog).size(), 44);

    QCOMPARE(dialog->pos(), window->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(dialog->parentWidget(), window.data());
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(TheDistressDialog(), dialog.data());
    QCOMPARE(dialog->focusWidget(), Tree());
  }

  void describedControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption");  // empty: not checked
    QTest::addColumn<QRect>("dlu");        // null: not checked
    // Fixed by the program's description of IDD_DISTRESS; the other rows are checked
    // against the template by templateLayout.
    QTest::newRow("tree") << "IDC_TREE_TYPE_OF_COM" << 3105 << "" << QRect(7, 25, 200, 200);
    QTest::newRow("CALL") << "IDC_CALL" << 3008 << "CALL" << QRect(6, 307, 438, 25);
    QTest::newRow("symbol line") << "IDC_SYMBOLS" << 1001 << "" << QRect();
  }

  void describedControls() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, caption);
    QFETCH(QRect, dlu);
    auto* control = dialog->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control != nullptr);
    QCOMPARE(ControlId(control), id);
    if (!caption.isEmpty()) QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), caption);
    if (!dlu.isNull()) {
      QCOMPARE(control->geometry(),
               DialogUnitsToPixels(dlu.x(), dlu.y(), dlu.width(), dlu.height(), Base()));
    }
  }

  void templateLayout_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < DistressControlCount; ++i) {
      const DialogControlTemplate& row = DistressTemplate[i];
      const QByteArray label =
          row.Name != nullptr ? QByteArray(row.Name) : QByteArray(row.Caption).split('\n').front();
      QTest::addRow("%d %s", i + 1, label.constData()) << i;
    }
  }

  // Each control of the template in the order of its row, of its row's kind, with its
  // caption, number and name, where its rectangle in dialog units puts it with the dialog
  // font's base units.
  void templateLayout() {
    QFETCH(int, index);
    const DialogControlTemplate& row = DistressTemplate[index];
    const QList<QWidget*> controls = DirectChildWidgets(dialog);
    QCOMPARE(controls.size(), DistressControlCount);
    QWidget* control = controls.at(index);
    QCOMPARE(ControlId(control), row.Id);
    QCOMPARE(control->objectName(), QString::fromLatin1(row.Name));
    QVERIFY(control->isVisible());
    const QString caption = QString::fromLatin1(row.Caption);
    const QRect want = DialogUnitsToPixels(row.X, row.Y, row.Width, row.Height, Base());
    if (row.Kind == DialogControlKind::DropDown) {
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
        break;
      case DialogControlKind::DropDown:
        QVERIFY(qobject_cast<QComboBox*>(control) != nullptr);
        QVERIFY(!qobject_cast<QComboBox*>(control)->isEditable());
        break;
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

  // Tab walks the controls that take the focus in template order and comes back to the
  // tree; in a pair of radio buttons it stops at the checked one.
  void tabOrder() {
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QList<int> want;
    const QList<QWidget*> controls = DirectChildWidgets(dialog);
    for (int i = 0; i < DistressControlCount; ++i) {
      switch (DistressTemplate[i].Kind) {
        case DialogControlKind::Tree:
        case DialogControlKind::Edit:
        case DialogControlKind::DropDown:
        case DialogControlKind::PushButton:
          want << DistressTemplate[i].Id;
          break;
        case DialogControlKind::RadioFirst:
        case DialogControlKind::RadioSecond:
          if (qobject_cast<QAbstractButton*>(controls.at(i))->isChecked()) want << DistressTemplate[i].Id;
          break;
        default:
          break;
      }
    }
    want << want.front();
    QCOMPARE(QApplication::focusWidget(), Tree());
    QList<int> order;
    for (int i = 0; i < want.size(); ++i) {
      order << ControlId(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, want);
  }

  // The tree as the call catalogue gives it: the distress group's tree root, expanded; a
  // branch per group caption of its calls, collapsed, in the order of the rows; under each
  // its calls, each leaf carrying its CallType value. Nothing is selected.
  void tree() {
    struct Item {
      QString Caption;
      int Level;
      int Data;
    };
    QList<Item> want{{QString::fromLatin1(CallGroups[static_cast<int>(CallGroup::Distress)].TreeRoot), 0, 0}};
    const char* branch = nullptr;
    for (const CallCatalogueRow& row : CallCatalogue) {
      if (row.Group != CallGroup::Distress) continue;
      if (branch == nullptr || std::strcmp(branch, row.GroupCaption) != 0) {
        branch = row.GroupCaption;
        want.append({QString::fromLatin1(branch), 1, 0});
      }
      want.append({QString::fromLatin1(row.Caption), 2, static_cast<int>(row.Type)});
    }
    QTreeWidget* tree = Tree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it, ++index) {
      QVERIFY(index < want.size());
      QTreeWidgetItem* item = *it;
      int level = 0;
      for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) ++level;
      QCOMPARE(item->text(0), want[index].Caption);
      QCOMPARE(level, want[index].Level);
      QCOMPARE(item->data(0, Qt::UserRole).toInt(), want[index].Data);
      QCOMPARE(item->isExpanded(), level == 0);
    }
    QCOMPARE(index, want.size());
    QVERIFY(tree->selectedItems().isEmpty());
  }

  void describedTree_data() {
    QTest::addColumn<int>("branch");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("firstCall");
    QTest::addColumn<int>("calls");
    // Fixed by the program's description: the four branches under the root and which of
    // the thirteen calls each holds, in value order. pickLeaf pins each leaf's caption.
    QTest::newRow("A1-4.1 ALERT") << 0 << "A1-4.1 ALERT" << 1 << 1;
    QTest::newRow("A1-4.2 ACK") << 1 << "A1-4.2 ACK" << 2 << 3;
    QTest::newRow("A1-4.3 RELAY") << 2 << "A1-4.3 RELAY" << 5 << 5;
    QTest::newRow("A1-4.4 RELAY ACK") << 3 << "A1-4.4 RELAY ACK" << 10 << 4;
  }

  void describedTree() {
    QFETCH(int, branch);
    QFETCH(QString, caption);
    QFETCH(int, firstCall);
    QFETCH(int, calls);
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("DISTRESS (M.493)"));
    QCOMPARE(root->childCount(), 4);
    QTreeWidgetItem* item = root->child(branch);
    QCOMPARE(item->text(0), caption);
    QCOMPARE(item->childCount(), calls);
    for (int i = 0; i < calls; ++i) QCOMPARE(item->child(i)->data(0, Qt::UserRole).toInt(), firstCall + i);
  }

  void defaults_data() {
    QTest::addColumn<bool>("afterEarlierOpening");
    QTest::newRow("first opening") << false;
    QTest::newRow("after Sinking and other edits in an earlier opening") << true;
  }

  // Every opening shows, and resets the record to, the built-in defaults.
  void defaults() {
    QFETCH(bool, afterEarlierOpening);
    if (afterEarlierOpening) {
      Nature()->setFocus();
      QTest::keyClick(Nature(), Qt::Key_Up);
      QTest::keyClick(Nature(), Qt::Key_Up);
      QCOMPARE(Nature()->currentText(), QStringLiteral("Sinking"));
      QCOMPARE(TheSession().Details.NatureIndex, 5);
      Retype(IDC_SELF_ID, QStringLiteral("111111111"));
      ClickControl(dialog, IDC_LAT_N);
      ClickControl(dialog, IDC_AREA_LON_W);
      CloseDialog();
      OpenDialog();
    }
    const struct {
      int Id;
      const char* Text;
    } fields[] = {
        {IDC_SELF_ID, "123456789"}, {IDC_DISTRESS_ID, "987654321"}, {IDC_MMSI, "135792468"},
        {IDC_LAT_DEG, "34"}, {IDC_LAT_MIN, "00"}, {IDC_LON_DEG, "018"}, {IDC_LON_MIN, "00"},
        {IDC_AREA_LAT, "22"}, {IDC_AREA_LON, "016"}, {IDC_AREA_HEIGHT, "12"}, {IDC_AREA_WIDTH, "16"},
    };
    for (const auto& field : fields) {
      QCOMPARE(Edit(field.Id)->text(), QString::fromLatin1(field.Text));
      QCOMPARE(FieldOf(field.Id), QString::fromLatin1(field.Text));
    }
    const int checked[] = {IDC_LAT_S, IDC_LON_E, IDC_AREA_LAT_S, IDC_AREA_LON_E};
    const int clear[] = {IDC_LAT_N, IDC_LON_W, IDC_AREA_LAT_N, IDC_AREA_LON_W};
    for (const int id : checked) QVERIFY(FindButton(dialog, id)->isChecked());
    for (const int id : clear) QVERIFY(!FindButton(dialog, id)->isChecked());
    QCOMPARE(Flags(), QStringLiteral("01 01 01 01"));
    QCOMPARE(Nature()->count(), 12);
    QCOMPARE(Nature()->currentIndex(), 7);
    QCOMPARE(Nature()->currentText(), QStringLiteral("Undesignated distress"));
    QCOMPARE(TheSession().Details.NatureIndex, 7);
    QCOMPARE(QString::fromLatin1(TheSession().Details.NatureText), QStringLiteral("Undesignated distress"));
    QCOMPARE(SymbolLine(), QStringLiteral("Symbols"));
    // The alert composed from the defaults names "Undesignated distress", 107.
    Pick("A1-4.1 ALERT", "Distress (RT)");
    QVERIFY(SymbolLine().startsWith(QStringLiteral("112 112 12 34 56 78 90 107 ")));
  }

  // The list holds the natures of the table, unsorted, in the order of the table.
  void natureList() {
    QCOMPARE(Nature()->count(), NatureOfDistressCount);
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      QCOMPARE(Nature()->itemText(i), QString::fromLatin1(NatureOfDistress[i].Caption));
    }
  }

  void fieldCopiedOnEveryKeystroke_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Self ID") << IDC_SELF_ID << "2345678901";
    QTest::newRow("Distress ID") << IDC_DISTRESS_ID << "876543210";
    QTest::newRow("MMSI") << IDC_MMSI << "24681357";
    QTest::newRow("Lat Deg") << IDC_LAT_DEG << "05";
    QTest::newRow("Lat Min") << IDC_LAT_MIN << "59";
    QTest::newRow("Lon Deg") << IDC_LON_DEG << "179";
    QTest::newRow("Lon Min") << IDC_LON_MIN << "7";
    QTest::newRow("NW Corner Lat") << IDC_AREA_LAT << "60";
    QTest::newRow("NW Corner Lon") << IDC_AREA_LON << "120";
    QTest::newRow("Height") << IDC_AREA_HEIGHT << "3";
    QTest::newRow("Width") << IDC_AREA_WIDTH << "40";
  }

  // The record follows each keystroke, the deletion that empties the field included.
  void fieldCopiedOnEveryKeystroke() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QLineEdit* edit = Edit(id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(FieldOf(id), QString());
    for (int i = 0; i < typed.size(); ++i) {
      QTest::keyClick(edit, typed.at(i).toLatin1());
      QCOMPARE(FieldOf(id), typed.left(i + 1));
    }
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(FieldOf(id), typed.left(typed.size() - 1));
  }

  // Gaining and losing the focus copy the field too, so the record holds what is shown.
  void focusCopiesTheField() {
    CopyField(TheSession().Details.Mmsi, "stale");
    Edit(IDC_MMSI)->setFocus();
    QCOMPARE(FieldOf(IDC_MMSI), QStringLiteral("135792468"));
    CopyField(TheSession().Details.Mmsi, "stale");
    Edit(IDC_LAT_DEG)->setFocus();
    QCOMPARE(FieldOf(IDC_MMSI), QStringLiteral("135792468"));
    TheSession().Details.NatureIndex = 0;
    Nature()->setFocus();
    QCOMPARE(TheSession().Details.NatureIndex, 7);
  }

  void natureNotices_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("keyboard changes the selection") << 0;
    QTest::newRow("the list opens") << 1;
    QTest::newRow("the list closes") << 2;
  }

  // Changing the selection, and opening and closing the list, copy caption and position.
  void natureNotices() {
    QFETCH(int, how);
    QComboBox* nature = Nature();
    nature->setFocus();
    if (how == 0) {
      QTest::keyClick(nature, Qt::Key_Down);
      QCOMPARE(QString::fromLatin1(TheSession().Details.NatureText), QStringLiteral("Abandoning ship"));
      QCOMPARE(TheSession().Details.NatureIndex, 8);
      QTest::keyClick(nature, Qt::Key_End);
      QCOMPARE(QString::fromLatin1(TheSession().Details.NatureText), QStringLiteral("EPIRB emission"));
      QCOMPARE(TheSession().Details.NatureIndex, 11);
      return;
    }
    CopyField(TheSession().Details.NatureText, "stale");
    TheSession().Details.NatureIndex = 3;
    if (how == 1) {
      nature->showPopup();
    } else {
      nature->showPopup();
      CopyField(TheSession().Details.NatureText, "stale");
      TheSession().Details.NatureIndex = 3;
      nature->hidePopup();
    }
    QCOMPARE(QString::fromLatin1(TheSession().Details.NatureText), QStringLiteral("Undesignated distress"));
    QCOMPARE(TheSession().Details.NatureIndex, 7);
    nature->hidePopup();
  }

  void editLimits_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("11th character of Self ID") << IDC_SELF_ID << "12345678901" << "1234567890";
    QTest::newRow("11th character of Distress ID") << IDC_DISTRESS_ID << "abcdefghijk" << "abcdefghij";
    QTest::newRow("11th character of MMSI") << IDC_MMSI << "99999999999" << "9999999999";
    QTest::newRow("3rd character of Lat Deg") << IDC_LAT_DEG << "123" << "12";
    QTest::newRow("3rd character of Lat Min") << IDC_LAT_MIN << "-59" << "-5";
    QTest::newRow("4th character of Lon Deg") << IDC_LON_DEG << "1234" << "123";
    QTest::newRow("3rd character of Lon Min") << IDC_LON_MIN << "012" << "01";
    QTest::newRow("3rd character of NW Corner Lat") << IDC_AREA_LAT << "901" << "90";
    QTest::newRow("4th character of NW Corner Lon") << IDC_AREA_LON << "1805" << "180";
    QTest::newRow("3rd character of Height") << IDC_AREA_HEIGHT << "123" << "12";
    QTest::newRow("3rd character of Width") << IDC_AREA_WIDTH << "1 2" << "1 ";
  }

  // A character beyond the limit cannot be typed; any character within it can.
  void editLimits() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Retype(id, typed);
    QCOMPARE(Edit(id)->text(), kept);
    QCOMPARE(FieldOf(id), kept);
  }

  void radioClicks_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("flags");
    QTest::newRow("none") << QList<int>{} << "01 01 01 01";
    QTest::newRow("N") << QList<int>{IDC_LAT_N} << "10 01 01 01";
    QTest::newRow("N then S") << QList<int>{IDC_LAT_N, IDC_LAT_S} << "01 01 01 01";
    QTest::newRow("W") << QList<int>{IDC_LON_W} << "01 10 01 01";
    QTest::newRow("area N") << QList<int>{IDC_AREA_LAT_N} << "01 01 10 01";
    QTest::newRow("area W") << QList<int>{IDC_AREA_LON_W} << "01 01 01 10";
    QTest::newRow("area W then E") << QList<int>{IDC_AREA_LON_W, IDC_AREA_LON_E} << "01 01 01 01";
    QTest::newRow("all four first buttons") << QList<int>{IDC_LAT_N, IDC_LON_W, IDC_AREA_LAT_N, IDC_AREA_LON_W}
                                           << "10 10 10 10";
  }

  // Each click sets its flag and clears the other of the pair; the pairs are independent.
  void radioClicks() {
    QFETCH(QList<int>, clicks);
    QFETCH(QString, flags);
    for (const int id : clicks) ClickControl(dialog, id);
    QCOMPARE(Flags(), flags);
    const MessageDetails& d = TheSession().Details;
    QCOMPARE(FindButton(dialog, IDC_LAT_N)->isChecked(), d.LatNorth == 1);
    QCOMPARE(FindButton(dialog, IDC_LAT_S)->isChecked(), d.LatSouth == 1);
    QCOMPARE(FindButton(dialog, IDC_LON_W)->isChecked(), d.LonWest == 1);
    QCOMPARE(FindButton(dialog, IDC_AREA_LAT_N)->isChecked(), d.AreaNorth == 1);
    QCOMPARE(FindButton(dialog, IDC_AREA_LON_W)->isChecked(), d.AreaWest == 1);
  }

  void pickLeaf_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("callType");
    QTest::addColumn<QString>("symbols");
    // The thirteen calls from the defaults at 12:34 UTC, as the symbol line shows them.
    QTest::newRow("1 Distress (RT)") << "A1-4.1 ALERT" << "Distress (RT)" << 1
        << "112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127 ";
    QTest::newRow("2 Distress acknowledgement RT") << "A1-4.2 ACK" << "Distress acknowledgement RT" << 2
        << "116 116 112 12 34 56 78 90 110 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 41 127 127 ";
    QTest::newRow("3 Distress acknowledgement EPIRB") << "A1-4.2 ACK" << "Distress acknowledgement EPIRB" << 3
        << "116 116 112 12 34 56 78 90 110 98 76 54 32 10 112 23 40 0 18 0 12 34 126 127 40 127 127 ";
    QTest::newRow("4 Distress Self Cancel") << "A1-4.2 ACK" << "Distress Self Cancel" << 4
        << "116 116 112 12 34 56 78 90 110 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 25 127 127 ";
    QTest::newRow("5 relay Individual RT") << "A1-4.3 RELAY" << "Individual RT" << 5
        << "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 117 39 117 117 ";
    QTest::newRow("6 relay MOB Individual") << "A1-4.3 RELAY" << "MOB Individual" << 6
        << "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 117 56 117 117 ";
    QTest::newRow("7 relay MOB Group") << "A1-4.3 RELAY" << "MOB Group" << 7
        << "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 127 56 127 127 ";
    QTest::newRow("8 Geographic Area") << "A1-4.3 RELAY" << "Geographic Area" << 8
        << "102 102 22 20 16 12 16 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 43 127 127 ";
    QTest::newRow("9 relay All Ships") << "A1-4.3 RELAY" << "All Ships" << 9
        << "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 55 127 127 ";
    QTest::newRow("10 relay ack Individual RT") << "A1-4.4 RELAY ACK" << "Individual RT" << 10
        << "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 40 122 122 ";
    QTest::newRow("11 relay ack MOB Group") << "A1-4.4 RELAY ACK" << "MOB Group" << 11
        << "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 61 122 122 ";
    QTest::newRow("12 relay ack MOB Individual") << "A1-4.4 RELAY ACK" << "MOB Individual" << 12
        << "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 55 122 122 ";
    QTest::newRow("13 relay ack All Ships") << "A1-4.4 RELAY ACK" << "All Ships" << 13
        << "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 50 122 122 ";
  }

  // A leaf beeps, shows its call, makes it the current bit stream and leaves nothing
  // selected.
  void pickLeaf() {
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(int, callType);
    QFETCH(QString, symbols);
    SetFixedUtc(12, 34, 56);
    Pick(group.toLatin1().constData(), caption.toLatin1().constData());
    QCOMPARE(BeepCount(), 1);
    QCOMPARE(SymbolLine(), symbols);
    const BitStreamCopy want = BitStreamOf(static_cast<CallType>(callType), UtcTime{12, 34, 56});
    const BitStreamCopy got = CopyOfCurrentBitStream();
    QCOMPARE(got.Count, want.Count);
    QVERIFY(SameBits(got, want));
    QVERIFY(Tree()->currentItem() == nullptr);
    QVERIFY(Tree()->selectedItems().isEmpty());
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  // The keyboard picks a leaf just as the mouse does.
  void pickLeafByKeyboard() {
    QTreeWidget* tree = Tree();
    tree->setFocus();
    tree->setCurrentItem(FindTreeItem(tree, nullptr, "A1-4.1 ALERT"));
    QCOMPARE(BeepCount(), 0);
    tree->currentItem()->setExpanded(true);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(BeepCount(), 1);
    QVERIFY(SymbolLine().startsWith(QStringLiteral("112 112 ")));
    QVERIFY(tree->currentItem() == nullptr);
    QVERIFY(tree->selectedItems().isEmpty());
  }

  // The same leaf twice in a row composes twice, each with the time of its pick.
  void sameLeafTwice() {
    SetFixedUtc(12, 34, 0);
    Pick("A1-4.1 ALERT", "Distress (RT)");
    QCOMPARE(SymbolLine(), QStringLiteral("112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127 "));
    SetFixedUtc(12, 35, 0);
    Pick("A1-4.1 ALERT", "Distress (RT)");
    QCOMPARE(BeepCount(), 2);
    QCOMPARE(SymbolLine(), QStringLiteral("112 112 12 34 56 78 90 107 23 40 0 18 0 12 35 100 127 0 127 127 "));
    QVERIFY(SameBits(CopyOfCurrentBitStream(), BitStreamOf(CallType::AlertDistressRt, UtcTime{12, 35, 0})));
  }

  void rootAndGroupPicks_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("root") << QString::fromLatin1(CallGroups[static_cast<int>(CallGroup::Distress)].TreeRoot);
    const char* branch = nullptr;
    for (const CallCatalogueRow& row : CallCatalogue) {
      if (row.Group != CallGroup::Distress) continue;
      if (branch != nullptr && std::strcmp(branch, row.GroupCaption) == 0) continue;
      branch = row.GroupCaption;
      QTest::newRow(branch) << QString::fromLatin1(branch);
    }
  }

  // The root and the groups: no beep, nothing composed, and they stay highlighted.
  void rootAndGroupPicks() {
    QFETCH(QString, caption);
    Pick("A1-4.2 ACK", "Distress Self Cancel");
    const QString line = SymbolLine();
    const BitStreamCopy before = CopyOfCurrentBitStream();
    QTreeWidgetItem* item = FindTreeItem(Tree(), nullptr, caption.toLatin1().constData());
    QVERIFY(item != nullptr);
    ClickTreeItem(Tree(), item);
    QCOMPARE(BeepCount(), 1);
    QCOMPARE(SymbolLine(), line);
    const BitStreamCopy after = CopyOfCurrentBitStream();
    QCOMPARE(after.Count, before.Count);
    QVERIFY(after.Bits == before.Bits);
    QCOMPARE(Tree()->currentItem(), item);
    QCOMPARE(Tree()->selectedItems(), QList<QTreeWidgetItem*>{item});
  }

  void refusedDetails_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("eight-digit Self ID") << IDC_SELF_ID << "12345678" << "A1-4.1 ALERT" << "Distress (RT)"
                                         << "Self ID must be nine digits";
    QTest::newRow("letter in Distress ID") << IDC_DISTRESS_ID << "98765432a" << "A1-4.2 ACK"
                                           << "Distress acknowledgement RT" << "Distress ID must be nine digits";
    QTest::newRow("empty MMSI") << IDC_MMSI << "" << "A1-4.4 RELAY ACK" << "Individual RT"
                                << "MMSI must be nine digits";
    QTest::newRow("signed latitude") << IDC_LAT_DEG << "-5" << "A1-4.1 ALERT" << "Distress (RT)"
                                     << "Latitude degrees must not hold a sign";
  }

  // A field that cannot be put on air: the "Error" notice of the dialog after the beep,
  // nothing composed, the symbol line and the current bit stream as they were.
  void refusedDetails() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(QString, refusal);
    Pick("A1-4.3 RELAY", "All Ships");
    const QString line = SymbolLine();
    const BitStreamCopy before = CopyOfCurrentBitStream();
    Retype(id, typed);
    Pick(group.toLatin1().constData(), caption.toLatin1().constData());
    QCOMPARE(BeepCount(), 2);
    QCOMPARE(RecordedNotices().size(), std::size_t{1});
    QCOMPARE(RecordedNotices().front().Text, refusal);
    QCOMPARE(RecordedNotices().front().Caption, QStringLiteral("Error"));
    QVERIFY(RecordedNotices().front().Owner == NoticeOwner::Dialog);
    QCOMPARE(SymbolLine(), line);
    const BitStreamCopy after = CopyOfCurrentBitStream();
    QCOMPARE(after.Count, before.Count);
    QVERIFY(after.Bits == before.Bits);
    QVERIFY(Tree()->selectedItems().isEmpty());
  }

  // What CALL hands to the sound card in each situation.
  void call_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("samples");
    QTest::newRow("after a pick") << "pick" << 21600;
    QTest::newRow("after the dot pattern, without a new pick") << "dotting" << 40960;
    QTest::newRow("with an empty bit stream") << "empty" << 0;
    QTest::newRow("after reopening, the call of the earlier opening") << "reopen" << 31200;
  }

  void call() {
    QFETCH(QString, situation);
    QFETCH(int, samples);
    std::vector<std::int16_t> want;
    if (situation == "pick") {
      Pick("A1-4.1 ALERT", "Distress (RT)");
    } else if (situation == "dotting") {
      Pick("A1-4.1 ALERT", "Distress (RT)");
      CloseDialog();
      ClickControl(window, IDC_MOD_DOTTING);
      want = FakeAudioDevice().LastWritten;
      QVERIFY(FakeAudioDeviceComplete());
      QCoreApplication::sendPostedEvents();
      OpenDialog();
    } else if (situation == "empty") {
      TheSession().CurrentBitStream.Count = 0;
    } else {
      Pick("A1-4.4 RELAY ACK", "MOB Group");
      CloseDialog();
      OpenDialog();
      SetFixedUtc(23, 59, 0);
    }
    if (want.empty() && samples > 0) {
      const auto buffer = std::make_unique<SampleBuffer>();
      const std::int32_t count = RenderBitStream(TheSession().CurrentBitStream, CallAmplitude, *buffer);
      want.assign(buffer->Samples, buffer->Samples + count);
    }
    const int writesBefore = FakeAudioDevice().WriteCount;
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(FakeAudioDevice().WriteCount, writesBefore + 1);
    QCOMPARE(static_cast<int>(FakeAudioDevice().LastWritten.size()), samples);
    QVERIFY(FakeAudioDevice().LastWritten == want);
    QVERIFY(!IsAudioOutputReady());
    QVERIFY(FakeAudioDeviceComplete());
    QVERIFY(IsAudioOutputReady());
    QCOMPARE(RecordedNoticeTexts(), QStringList());
    QVERIFY(dialog->isVisible());
  }

  // A second CALL while the first plays is refused by the main window's notice and
  // leaves the playing samples alone.
  void callWhileBusy() {
    Pick("A1-4.1 ALERT", "Distress (RT)");
    ClickControl(dialog, IDC_CALL);
    const std::int16_t* samples = TheSession().Samples.Samples;
    const std::vector<std::int16_t> playing(samples, samples + 21600);
    Pick("A1-4.3 RELAY", "Geographic Area");
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(FakeAudioDevice().WriteCount, 1);
    QCOMPARE(RecordedNoticeTexts(), QStringList{"Busy playing buffer"});
    QCOMPARE(RecordedNotices().front().Caption, QStringLiteral("Audio"));
    QVERIFY(RecordedNotices().front().Owner == NoticeOwner::MainWindow);
    QVERIFY(std::equal(playing.begin(), playing.end(), samples));
  }

  // Without a sound card every CALL tries it again and says it cannot open it.
  void callWithoutSoundCard() {
    delete dialog.data();
    delete window.data();
    FakeAudioDeviceReset();
    ResetUiTestState();
    FakeAudioDeviceFailOpen(true);
    window = CreateMainWindow();
    window->show();
    OpenDialog();
    Pick("A1-4.1 ALERT", "Distress (RT)");
    ClickControl(dialog, IDC_CALL);
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(RecordedNoticeTexts(), (QStringList{"Unable To Initialize Sound Card",
                                                 "Unable To Initialize Sound Card",
                                                 "Unable To Initialize Sound Card"}));
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
  }

  void keysDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focus");
    const struct {
      const char* Name;
      int Key;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    const struct {
      const char* Name;
      int Id;
    } focuses[] = {{"tree", IDC_TREE_TYPE_OF_COM}, {"Self ID", IDC_SELF_ID}, {"nature", IDC_NATURE},
                   {"radio", IDC_LAT_S}, {"CALL", IDC_CALL}};
    for (const auto& key : keys) {
      for (const auto& focus : focuses) {
        QTest::addRow("%s on %s", key.Name, focus.Name) << key.Key << focus.Id;
      }
    }
  }

  // Enter and Escape neither close the dialog nor press CALL, whatever has the focus.
  void keysDoNothing() {
    QFETCH(int, key);
    QFETCH(int, focus);
    Pick("A1-4.1 ALERT", "Distress (RT)");
    QWidget* control = FindControl(dialog, focus);
    control->setFocus();
    QTest::keyClick(control, static_cast<Qt::Key>(key));
    QTest::keyClick(dialog, static_cast<Qt::Key>(key));
    QVERIFY(dialog->isVisible());
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  // The close box ends the modal dialog with 0 and the main window clears its call
  // groups; the dialog is gone afterwards.
  void closeBoxEndsWithZero() {
    delete dialog.data();
    int result = -1;
    QTimer::singleShot(0, [] { TheDistressDialog()->close(); });
    result = RunDistressDialog(window);
    QCOMPARE(result, 0);
    QVERIFY(TheDistressDialog() == nullptr);
  }

  void symbolLine_data() {
    QTest::addColumn<QList<int>>("symbols");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QList<int>{} << "";
    QTest::newRow("one") << QList<int>{7} << "7 ";
    QList<int> many(128, 127);
    // 31 numbers of four characters, then the first three of the 32nd.
    QTest::newRow("cut at 127 characters") << many << QString(QStringLiteral("127 ")).repeated(31) + "127";
    QList<int> digits(64, 5);
    QTest::newRow("64 one-digit symbols") << digits << QString(QStringLiteral("5 ")).repeated(63) + "5";
  }

  void symbolLine() {
    QFETCH(QList<int>, symbols);
    QFETCH(QString, shown);
    std::vector<DscSymbol> bytes;
    for (const int s : symbols) bytes.push_back(static_cast<DscSymbol>(s));
    char text[SymbolLineCharacters + 1];
    FormatCallSymbols(bytes.data(), static_cast<std::int32_t>(bytes.size()), text);
    QCOMPARE(QString::fromLatin1(text), shown);
    ShowCallSymbols(dialog, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    QCOMPARE(SymbolLine(), shown);
  }
};

}  // namespace

QTEST_MAIN(DistressDialogTest)

#include "distress_dialog_test.moc"

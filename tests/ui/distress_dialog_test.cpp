// The distress call dialog's glue against the test device, opened without a modal loop
// over a shown main window: its widgets from the template and the tree, the defaults shown
// at every opening, the transfer of every field on every notice, the edit limits, picks in
// the tree, CALL, and the keys that do nothing. What the layer makes of the notices is
// tested on the layer (tests/app/call_dialog_test.cpp).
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

#include "app/call_dialog.h"
#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/session.h"
#include "audio/audio_output.h"
#include "encoding/bit_stream.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "tests/fakes/fake_audio_device.h"
#include "tests/ui/ui_test_support.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"
#include "ui/main_window.h"

namespace {

// The distress dialog's record.
MessageDetails& Distress() { return DetailsOf(TheSession(), CallGroup::Distress); }

// Maps a control id to the text the record holds for it, not to what the edit shows, so a test can
// compare the two. An id not listed gives a null string, which QCOMPARE treats as equal to an
// empty one: a new edit without a case here would look like an emptied field.
QString FieldOf(int id) {
  const MessageDetails& d = Distress();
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
  // Each arg() fills the lowest-numbered marker left, so the order of the calls is the order of
  // the digits. South and east set in both halves read "01 01 01 01"; a click on the first N turns
  // only the first pair into "10".
  const MessageDetails& d = Distress();
  return QStringLiteral("%1%2 %3%4 %5%6 %7%8")
      .arg(d.LatNorth).arg(d.LatSouth).arg(d.LonWest).arg(d.LonEast)
      .arg(d.AreaNorth).arg(d.AreaSouth).arg(d.AreaWest).arg(d.AreaEast);
}

// A snapshot that owns its bits. The session has one current bit stream, which the next pick
// overwrites, so a before-and-after comparison needs a copy and not a reference.
struct BitStreamCopy {
  std::int32_t Count;
  std::vector<std::uint8_t> Bits;
};

// Copies the whole capacity, not only the first Count bits, so that comparing two Bits vectors
// also shows a write behind the valid end.
BitStreamCopy CopyOf(const BitStream& stream) {
  return {stream.Count, std::vector<std::uint8_t>(stream.Bits, stream.Bits + BitStreamCapacity)};
}

BitStreamCopy CopyOfCurrentBitStream() { return CopyOf(TheSession().CurrentBitStream); }

// The same count and the same valid bits.
bool SameBits(const BitStreamCopy& a, const BitStreamCopy& b) {
  // The counts are compared first, so the same range is valid in both copies. Bits behind Count
  // take no part, which lets a stream built anew match one written over an earlier, longer call.
  return a.Count == b.Count && std::equal(a.Bits.begin(), a.Bits.begin() + a.Count, b.Bits.begin());
}

// The bit stream of `type` from the session's details at `utc`, built anew.
BitStreamCopy BitStreamOf(CallType type, const UtcTime& utc) {
  // Reads the record at the moment of the call, so the expected stream must be built while the
  // record still holds the details that the pick used.
  return CopyOf(PrepareCall(type, Distress(), utc).Bits);
}

// Qt Test runs each private slot as a test, once per row of the slot of the same name with _data,
// and wraps every run in init() and cleanup(). The helpers stand in the plain private section
// because as slots they would be run as tests too.
class DistressDialogTest : public QObject {
  Q_OBJECT

 private:
  // Both pointers turn null when their widget is destroyed, by whatever path. That lets a test
  // delete a window itself and cleanup() delete it again, since deleting null does nothing. The
  // main window is the dialog's parent and would take the dialog with it.
  QPointer<QWidget> window;
  QPointer<QDialog> dialog;

  // Shows the dialog without a modal loop, so the test goes on while it is open. A failing QVERIFY
  // in a helper marks the test failed but returns only from the helper; the caller runs on.
  void OpenDialog() {
    dialog = CreateCallDialog(CallGroup::Distress, window);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
  }

  // close() takes the dialog through its own closing path; the delete then removes it at once, so
  // that OpenDialog() starts from a new dialog and not from a hidden old one.
  void CloseDialog() {
    dialog->close();
    delete dialog.data();
  }

  // Measured from the font the dialog really has, so the expected pixel positions follow the fonts
  // of the machine that runs the test.
  DialogBaseUnits Base() const { return MeasureDialogBaseUnits(dialog->font()); }
  QTreeWidget* Tree() const { return qobject_cast<QTreeWidget*>(FindControl(dialog, IDC_TREE_TYPE_OF_COM)); }
  QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(FindControl(dialog, id)); }
  QComboBox* Nature() const { return qobject_cast<QComboBox*>(FindControl(dialog, IDC_NATURE)); }
  QString SymbolLine() const { return qobject_cast<QLabel*>(FindControl(dialog, IDC_SYMBOLS))->text(); }

  // The lookup is checked before the click because a missing item comes back as null. The caption
  // in the failure message tells which item was not found.
  void Pick(const char* group, const char* caption) {
    QTreeWidgetItem* item = FindTreeItem(Tree(), group, caption);
    QVERIFY2(item != nullptr, caption);
    ClickTreeItem(Tree(), item);
  }

  // Replaces the text of an edit as the operator would: select all, then type.
  void Retype(int id, const QString& text) {
    // The Delete key is not redundant: with an empty `text` no character is typed, and the
    // selected old text would stay. The "empty MMSI" row of refusedDetails needs this.
    QLineEdit* edit = Edit(id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

 private slots:
  // The fake device and the test state are reset before the main window exists, because creating
  // the window already tries to open the sound card. Tests compare absolute numbers of beeps,
  // writes and notices, so each must start from a fresh count.
  void init() {
    FakeAudioDeviceReset();
    ResetUiTestState();
    window = CreateMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    OpenDialog();
  }

  // Runs after failed tests too. The dialog goes before its parent; then a playback that a test
  // left running, as callWhileBusy does, is completed, and queued events are delivered while the
  // main window still exists to receive them.
  void cleanup() {
    delete dialog.data();
    if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
    QCoreApplication::sendPostedEvents();
    delete window.data();
  }

  // The whole dialog is 453 x 337 units. With base 6 x 13 that is 453 * 6 / 4 = 679.5, rounded to
  // 680, and 337 * 13 / 8 = 547.625, rounded to 548.
  void dialogUnits_data() {
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("dlu");
    QTest::addColumn<QRect>("pixels");
    const QRect whole(0, 0, DistressDialogWidthDlu, DistressDialogHeightDlu);
    // The platform's own base units for its 8-point dialog font are 6 x 13.
    QTest::newRow("whole dialog, 6 x 13") << 6 << 13 << whole << QRect(0, 0, 680, 548);
    // 453 * 7 / 4 = 792.75 gives 793; the height depends on the vertical base alone and stays 548.
    QTest::newRow("whole dialog, 7 x 13") << 7 << 13 << whole << QRect(0, 0, 793, 548);
    QTest::newRow("exact") << 6 << 13 << QRect(4, 8, 8, 16) << QRect(6, 13, 12, 26);
    // 1.5, 6.5, 4.5 and 6.5 become 2, 7, 5 and 7, so rounding halves to the even number would fail
    // here. The width is also scaled by itself: taken from the rounded edges, 6 - 2, it would be
    // 4.
    QTest::newRow("halves round up") << 6 << 13 << QRect(1, 4, 3, 4) << QRect(2, 7, 5, 7);
    // 5 / 4 = 1.25 gives 1 and 5 * 13 / 8 = 8.125 gives 8.
    QTest::newRow("less than a half rounds down") << 5 << 13 << QRect(1, 5, 1, 5) << QRect(1, 8, 1, 8);
    // -1.5 must give -2 and -6.5 must give -7; adding a half and cutting off or flooring would
    // give -1 and -6.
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
    // The size is fixed in pixels, so it does not change with the screen's resolution.
    const QFont font = dialog->font();
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(font.weight(), QFont::Normal);
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    const QString family = QFontInfo(font).family();
    // QFontInfo names the family actually used, not the one asked for. Where the named font is not
    // installed, the system's sans serif font is accepted in its place.
    QVERIFY2(family == QStringLiteral("MS Shell Dlg") || family == QFontInfo(sans).family(), qPrintable(family));
    QCOMPARE(Edit(IDC_SELF_ID)->font(), font);
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const DialogBaseUnits base = MeasureDialogBaseUnits(font);
    // The average of 52 letters, rounded to the nearest whole number in integer arithmetic. A
    // width of 338 gives 338 / 26 = 13 and (13 + 1) / 2 = 7, the true average being 6.5; a width
    // of 312 gives 12 and then 6.
    QCOMPARE(base.X, (letters / 26 + 1) / 2);
    QCOMPARE(base.Y, metrics.height());
    // Equal minimum and maximum sizes mean that the operator cannot resize the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
  }

  void dialogWindow() {
    // Fixed by the program's description of IDD_DISTRESS: the caption, the size in dialog
    // units and the number of controls.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("DSC DISTRESS CONTROL"));
    QCOMPARE(dialog->size(), DialogUnitsToPixels(0, 0, 453, 337, Base()).size());
    // Counts direct children only, so any further widget placed straight on the dialog changes the
    // number, even one that is never shown.
    QCOMPARE(DirectChildWidgets(dialog).size(), 44);

    // The top left corner of the dialog, its frame included, lies on the corner of the main
    // window's client area, below that window's title bar.
    QCOMPARE(dialog->pos(), window->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(dialog->parentWidget(), window.data());
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(TheCallDialog(), dialog.data());
    QCOMPARE(dialog->focusWidget(), Tree());
  }

  // The names are the object names by which the widgets are found, and the ids are written as
  // numbers so that a changed constant shows up. An empty caption or a null rectangle switches
  // that one check off.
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
    // Only buttons have a caption to check here: for a row that gives a caption to another kind of
    // widget the cast would yield null.
    if (!caption.isEmpty()) QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), caption);
    if (!dlu.isNull()) {
      QCOMPARE(control->geometry(),
               DialogUnitsToPixels(dlu.x(), dlu.y(), dlu.width(), dlu.height(), Base()));
    }
  }

  // The calls are numbered without gaps from branch to branch: 1, then 2 to 4, 5 to 9 and 10 to
  // 13, which makes 1 + 3 + 5 + 4 = 13.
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
    // Each leaf carries its call type's value as item data. In the RELAY branch, with 5 as its
    // first call and five leaves, the values run from 5 to 9.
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
      // The list starts at position 7, so two steps up reach "Sinking" at 5. The checks before the
      // reopening prove that the record really left its defaults; otherwise the reset would be
      // tested on nothing.
      Nature()->setFocus();
      QTest::keyClick(Nature(), Qt::Key_Up);
      QTest::keyClick(Nature(), Qt::Key_Up);
      QCOMPARE(Nature()->currentText(), QStringLiteral("Sinking"));
      QCOMPARE(Distress().NatureIndex, 5);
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
    // Widget and record are compared separately, since either could be right while the other still
    // holds an earlier opening's value.
    for (const auto& field : fields) {
      QCOMPARE(Edit(field.Id)->text(), QString::fromLatin1(field.Text));
      QCOMPARE(FieldOf(field.Id), QString::fromLatin1(field.Text));
    }
    const int checked[] = {IDC_LAT_S, IDC_LON_E, IDC_AREA_LAT_S, IDC_AREA_LON_E};
    const int clear[] = {IDC_LAT_N, IDC_LON_W, IDC_AREA_LAT_N, IDC_AREA_LON_W};
    for (const int id : checked) QVERIFY(FindButton(dialog, id)->isChecked());
    for (const int id : clear) QVERIFY(!FindButton(dialog, id)->isChecked());
    // South and east in both the position and the area, the same state that the buttons show
    // above.
    QCOMPARE(Flags(), QStringLiteral("01 01 01 01"));
    QCOMPARE(Nature()->count(), 12);
    QCOMPARE(Nature()->currentIndex(), 7);
    QCOMPARE(Nature()->currentText(), QStringLiteral("Undesignated distress"));
    QCOMPARE(Distress().NatureIndex, 7);
    QCOMPARE(QString::fromLatin1(Distress().NatureText), QStringLiteral("Undesignated distress"));
    // Before the first pick the line holds its own caption, also when an earlier opening has been
    // closed.
    QCOMPARE(SymbolLine(), QStringLiteral("Symbols"));
    // The alert composed from the defaults names "Undesignated distress", 107.
    Pick("A1-4.1 ALERT", "Distress (RT)");
    // The Self ID 123456789 goes out in pairs of digits, the ninth filled up with a zero: 12 34 56
    // 78 90. The 107 behind it shows that the nature shown is also the nature composed.
    QVERIFY(SymbolLine().startsWith(QStringLiteral("112 112 12 34 56 78 90 107 ")));
  }

  // The list holds the natures of the table, unsorted, in the order of the table.
  void natureList() {
    // The record keeps the position in the list as NatureIndex, so sorting the list would make the
    // same index stand for another nature.
    QCOMPARE(Nature()->count(), NatureOfDistressCount);
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      QCOMPARE(Nature()->itemText(i), QString::fromLatin1(NatureOfDistress[i].Caption));
    }
  }

  // No text is longer than its edit accepts, as the record would then stop following the keys.
  // Self ID takes the full ten characters.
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
    // For "179" the record must read "1", "17" and "179" in turn, and "17" after the Backspace.
    // Copying only when the edit is left would fail at the first step.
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
    // Writing to the record behind the widget's back makes the two differ, so only a copy made by
    // the focus change can bring the shown text back. The first step tests gaining the focus, the
    // second losing it to another edit.
    CopyField(Distress().Mmsi, "stale");
    Edit(IDC_MMSI)->setFocus();
    QCOMPARE(FieldOf(IDC_MMSI), QStringLiteral("135792468"));
    CopyField(Distress().Mmsi, "stale");
    Edit(IDC_LAT_DEG)->setFocus();
    QCOMPARE(FieldOf(IDC_MMSI), QStringLiteral("135792468"));
    Distress().NatureIndex = 0;
    Nature()->setFocus();
    QCOMPARE(Distress().NatureIndex, 7);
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
    // Down goes from position 7 to 8 and End to the last of the twelve, 11. This case returns
    // early because the checks at the end expect the unchanged selection, 7.
    if (how == 0) {
      QTest::keyClick(nature, Qt::Key_Down);
      QCOMPARE(QString::fromLatin1(Distress().NatureText), QStringLiteral("Abandoning ship"));
      QCOMPARE(Distress().NatureIndex, 8);
      QTest::keyClick(nature, Qt::Key_End);
      QCOMPARE(QString::fromLatin1(Distress().NatureText), QStringLiteral("EPIRB emission"));
      QCOMPARE(Distress().NatureIndex, 11);
      return;
    }
    CopyField(Distress().NatureText, "stale");
    Distress().NatureIndex = 3;
    if (how == 1) {
      nature->showPopup();
    } else {
      nature->showPopup();
      // Opening the list has just repaired the record, so it is spoiled a second time; otherwise
      // the closing would be credited with the copy made by the opening.
      CopyField(Distress().NatureText, "stale");
      Distress().NatureIndex = 3;
      nature->hidePopup();
    }
    QCOMPARE(QString::fromLatin1(Distress().NatureText), QStringLiteral("Undesignated distress"));
    QCOMPARE(Distress().NatureIndex, 7);
    // Closes the list that the second case left open.
    nature->hidePopup();
  }

  // Each row types one character more than fits: ten fit in the three identities, three in the
  // degrees of longitude and two elsewhere. Letters, a minus sign and a space are kept, since the
  // edits limit the length only; what a call accepts is decided at the pick.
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

  // The clicks run in order from the defaults, south and east. "N then S" must come back to the
  // starting flags, which shows that the second click clears the first.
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
    const MessageDetails& d = Distress();
    // Flags() has covered all eight flags; these lines check that the buttons agree with the
    // record, with at least one button of every pair.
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
    // The rows come from the tree's own table: level 1 is a branch and level 2 a call. A leaf does
    // not name its branch, so the last branch seen is remembered, and this relies on every branch
    // standing before its leaves. The item data in the row name keeps equal captions apart.
    const CallTypeTree tree = CallTypeTreeOf(CallGroup::Distress);
    const char* branch = nullptr;
    for (int i = 0; i < tree.Count; ++i) {
      const CallTreeItem& item = tree.Items[i];
      if (item.Level == 1) branch = item.Caption;
      if (item.Level != 2) continue;
      QTest::addRow("%d %s %s", item.ItemData, branch, item.Caption)
          << QString::fromLatin1(branch) << QString::fromLatin1(item.Caption) << item.ItemData;
    }
  }

  // A click on a leaf is the layer's pick of its call type: one beep, its call on the
  // symbol line and as the current bit stream, and nothing left selected. The symbols of
  // each call are checked on the layer (tests/app/call_dialog_test.cpp).
  void pickLeaf() {
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(int, callType);
    // The clock is fixed before the pick because the time goes into the call; the expected call
    // below is prepared for the same 12:34:56.
    SetFixedUtc(12, 34, 56);
    Pick(group.toLatin1().constData(), caption.toLatin1().constData());
    QCOMPARE(BeepCount(), 1);
    const PreparedCall call = PrepareCall(static_cast<CallType>(callType), Distress(), UtcTime{12, 34, 56});
    // One character more than the longest line, for the terminating null.
    char line[SymbolLineCharacters + 1];
    FormatCallSymbols(call.Symbols.Symbols, call.Symbols.Count, line);
    QCOMPARE(SymbolLine(), QString::fromLatin1(line));
    const BitStreamCopy got = CopyOfCurrentBitStream();
    QCOMPARE(got.Count, call.Bits.Count);
    QVERIFY(SameBits(got, CopyOf(call.Bits)));
    QVERIFY(Tree()->currentItem() == nullptr);
    QVERIFY(Tree()->selectedItems().isEmpty());
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  // The keyboard picks a leaf just as the mouse does.
  void pickLeafByKeyboard() {
    QTreeWidget* tree = Tree();
    tree->setFocus();
    // Making a branch the current item is no pick, hence no beep yet. It must be expanded first,
    // as Down would otherwise go to the next branch instead of to the first leaf.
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
    // 23 40 0 18 0 is the position in pairs of digits: 2 for south-east, then 3400 and 01800. The
    // 1 after 127 is the check symbol, the exclusive or of the symbols from the second 112 up to
    // that 127.
    QCOMPARE(SymbolLine(), QStringLiteral("112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127 "));
    SetFixedUtc(12, 35, 0);
    Pick("A1-4.1 ALERT", "Distress (RT)");
    QCOMPARE(BeepCount(), 2);
    // Only the minute, 34 to 35, and with it the check symbol, 1 to 0, differ from the first pick.
    QCOMPARE(SymbolLine(), QStringLiteral("112 112 12 34 56 78 90 107 23 40 0 18 0 12 35 100 127 0 127 127 "));
    QVERIFY(SameBits(CopyOfCurrentBitStream(), BitStreamOf(CallType::AlertDistressRt, UtcTime{12, 35, 0})));
  }

  void rootAndGroupPicks_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("root") << QString::fromLatin1(CallGroups[static_cast<int>(CallGroup::Distress)].TreeRoot);
    const char* branch = nullptr;
    // A caption is compared only with the one before it, so each branch gives one row as long as
    // its calls stand together in the catalogue.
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
    // A real call is picked first, so that "unchanged" means this call and not the empty start.
    // Its beep is the single one counted below.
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
    // Compares the whole capacity, so a write behind the valid bits would be noticed as well.
    QVERIFY(after.Bits == before.Bits);
    QCOMPARE(Tree()->currentItem(), item);
    QCOMPARE(Tree()->selectedItems(), QList<QTreeWidgetItem*>{item});
  }

  // Each row pairs the bad field with a call that uses it; the other fields keep their valid
  // defaults, so the refusal can only concern the one retyped.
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
    // Leaves a composed call behind, which the refused pick must not touch, and makes the first of
    // the two beeps. The second beep belongs to the refused pick, as the check of the details
    // comes after it.
    Pick("A1-4.3 RELAY", "All Ships");
    const QString line = SymbolLine();
    const BitStreamCopy before = CopyOfCurrentBitStream();
    Retype(id, typed);
    Pick(group.toLatin1().constData(), caption.toLatin1().constData());
    QCOMPARE(BeepCount(), 2);
    QCOMPARE(RecordedNotices().size(), std::size_t{1});
    QCOMPARE(RecordedNotices().front().Text, refusal);
    QCOMPARE(RecordedNotices().front().Caption, QStringLiteral("Error"));
    // The notice belongs to the dialog, unlike the busy notice in callWhileBusy, which the main
    // window owns.
    QVERIFY(RecordedNotices().front().Owner == NoticeOwnerOf(dialog.data()));
    QCOMPARE(SymbolLine(), line);
    const BitStreamCopy after = CopyOfCurrentBitStream();
    QCOMPARE(after.Count, before.Count);
    QVERIFY(after.Bits == before.Bits);
    QVERIFY(Tree()->selectedItems().isEmpty());
  }

  // What CALL hands to the sound card in each situation.
  void call_data() {
    // The numbers of samples are written out and not computed, so that an error shared by the
    // program and the expected rendering still shows.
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
      // The button of the main window plays the dot pattern and leaves it as the current bit
      // stream. What it wrote is kept as the expectation, and its playback must end before CALL,
      // which would otherwise be refused as busy.
      ClickControl(window, IDC_MOD_DOTTING);
      want = FakeAudioDevice().LastWritten;
      QVERIFY(FakeAudioDeviceComplete());
      QCoreApplication::sendPostedEvents();
      OpenDialog();
    } else if (situation == "empty") {
      // No bits still means one write to the device, with no samples in it; `want` stays empty.
      TheSession().CurrentBitStream.Count = 0;
    } else {
      Pick("A1-4.4 RELAY ACK", "MOB Group");
      CloseDialog();
      OpenDialog();
      // The clock moves on after the pick, so a CALL that composed the message anew would do it
      // for another time instead of sending the stream as it stands.
      SetFixedUtc(23, 59, 0);
    }
    // Rendered before the click and into a buffer of its own, because CALL fills the session's
    // sample buffer and the expectation must not come from there.
    if (want.empty() && samples > 0) {
      const auto buffer = std::make_unique<SampleBuffer>();
      const std::int32_t count = RenderBitStream(TheSession().CurrentBitStream, DefaultAmplitude, *buffer);
      want.assign(buffer->Samples, buffer->Samples + count);
    }
    // Counted from here, as the dot pattern has already made one write.
    const int writesBefore = FakeAudioDevice().WriteCount;
    ClickControl(dialog, IDC_CALL);
    QCOMPARE(FakeAudioDevice().WriteCount, writesBefore + 1);
    QCOMPARE(static_cast<int>(FakeAudioDevice().LastWritten.size()), samples);
    QVERIFY(FakeAudioDevice().LastWritten == want);
    // The output stays busy until the fake device is told that the playback is over, and is ready
    // again directly after that.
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
    // `samples` points into the live buffer and `playing` is a copy of its 21600 samples, the
    // length of this call in call_data. The second call must be refused before anything is
    // rendered, or it would overwrite the buffer while the device plays from it.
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
    // init() has already opened the working device, so both windows are built again. The failure
    // is set after the reset and before CreateMainWindow(), which makes the first attempt to open.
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
    // One notice from the start of the main window and one from each CALL; the pick itself needs
    // no sound card.
    QCOMPARE(RecordedNoticeTexts(), (QStringList{"Unable To Initialize Sound Card",
                                                 "Unable To Initialize Sound Card",
                                                 "Unable To Initialize Sound Card"}));
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
  }

  // Three keys on five controls make fifteen rows. The CALL button is among them because a focused
  // button is the likeliest to react to Enter.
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
    // The key goes to the control first and then to the dialog itself, since a control may use up
    // the key so that the dialog never sees it.
    QTest::keyClick(control, static_cast<Qt::Key>(key));
    QTest::keyClick(dialog, static_cast<Qt::Key>(key));
    QVERIFY(dialog->isVisible());
    QCOMPARE(FakeAudioDevice().WriteCount, 0);
    QCOMPARE(RecordedNoticeTexts(), QStringList());
  }

  // The close box ends the modal dialog with 0 and the main window clears its call
  // groups; the dialog is gone afterwards.
  void closeBoxEndsWithZero() {
    // RunCallDialog() makes a dialog of its own, so the one from init() has to go first.
    delete dialog.data();
    int result = -1;
    // RunCallDialog() returns only when its dialog has ended, so the close is queued beforehand
    // and runs inside the modal loop, where TheCallDialog() is the new dialog. The -1 above shows
    // that the 0 really came from the call.
    QTimer::singleShot(0, [] { TheCallDialog()->close(); });
    result = RunCallDialog(CallGroup::Distress, window);
    QCOMPARE(result, 0);
    QVERIFY(TheCallDialog() == nullptr);
  }

};

}  // namespace

// Creates the application object that widgets need and runs the slots. The include below brings in
// the code that moc generates for Q_OBJECT; it has to come after the class, which is defined only
// in this source.
QTEST_MAIN(DistressDialogTest)

#include "distress_dialog_test.moc"

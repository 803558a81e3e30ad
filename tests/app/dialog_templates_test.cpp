// The dialog templates and their lists: each dialog shows exactly the details its calls
// read, laid out inside the dialog without overlaps, numbered and named once; the
// described rows of the distress dialog; the entries of the drop-down lists.
#include "app/dialog_templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/dialog_lists.h"
#include "encoding/field_encoders.h"
#include "encoding/message_details.h"

namespace {

const DialogTemplate& TemplateOf(int group) { return CallDialogTemplate(static_cast<CallGroup>(group)); }

std::uint32_t ReadByCallsOf(CallGroup group) {
  std::uint32_t reads = 0;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Group == group) reads |= DetailsReadBy(row);
  }
  return reads & ~ReadsUtcTime;  // the time of a call is the time of its pick
}

class EachDialogTest : public testing::TestWithParam<int> {};

// Every detail that one of the group's calls reads has a control, and no control shows a
// detail that none of them reads.
TEST_P(EachDialogTest, ShowsExactlyWhatItsCallsRead) {
  const DialogTemplate& dialog = TemplateOf(GetParam());
  EXPECT_EQ(dialog.Group, static_cast<CallGroup>(GetParam()));
  std::uint32_t shown = 0;
  for (int i = 0; i < dialog.ControlCount; ++i) shown |= DetailsFieldReadBy(dialog.Controls[i].Field);
  EXPECT_EQ(shown, ReadByCallsOf(dialog.Group));
}

// The dialogs laid out by the program: the distress dialog's template is as described,
// some of its labels a little wider than their room.
class LaidOutDialogTest : public testing::TestWithParam<int> {};

// Inside the dialog, each control in a place of its own (the frames hold controls, they do
// not overlap them), numbered and named once.
TEST_P(LaidOutDialogTest, ControlsFitWithoutOverlapping) {
  const DialogTemplate& dialog = TemplateOf(GetParam());
  ASSERT_LE(dialog.ControlCount, MaxDialogControls);
  std::set<int> ids;
  std::set<std::string> names;
  for (int i = 0; i < dialog.ControlCount; ++i) {
    const DialogControlTemplate& a = dialog.Controls[i];
    SCOPED_TRACE(i);
    EXPECT_GE(a.X, 0);
    EXPECT_GE(a.Y, 0);
    EXPECT_LE(a.X + a.Width, dialog.WidthDlu);
    EXPECT_LE(a.Y + a.Height, dialog.HeightDlu);
    if (a.Id == IDC_STATIC) {
      EXPECT_EQ(a.Name, nullptr);
    } else {
      ASSERT_NE(a.Name, nullptr);
      EXPECT_TRUE(ids.insert(a.Id).second) << a.Name;
      EXPECT_TRUE(names.insert(a.Name).second) << a.Name;
    }
    if (a.Kind == DialogControlKind::GroupBox) continue;
    // A list's height is that of its open list; closed it is one line.
    const auto bottom = [](const DialogControlTemplate& c) {
      return c.Y + (c.Kind == DialogControlKind::DropDown || c.Kind == DialogControlKind::EditableDropDown ? 14
                                                                                                        : c.Height);
    };
    for (int j = i + 1; j < dialog.ControlCount; ++j) {
      const DialogControlTemplate& b = dialog.Controls[j];
      if (b.Kind == DialogControlKind::GroupBox) continue;
      const bool apart = a.X + a.Width <= b.X || b.X + b.Width <= a.X || bottom(a) <= b.Y || bottom(b) <= a.Y;
      EXPECT_TRUE(apart) << "rows " << i << " and " << j;
    }
  }
}

// The tree first, CALL, the steps and the symbol line last, as in the distress dialog;
// every field control within the "Message Details" frame or another frame.
TEST_P(EachDialogTest, FrameOfTheDistressDialog) {
  const DialogTemplate& dialog = TemplateOf(GetParam());
  ASSERT_GE(dialog.ControlCount, 5);
  EXPECT_EQ(dialog.Controls[0].Kind, DialogControlKind::Tree);
  EXPECT_EQ(dialog.Controls[0].Id, IDC_TREE_TYPE_OF_COM);
  EXPECT_EQ(dialog.Controls[1].Kind, DialogControlKind::GroupBox);
  EXPECT_EQ(dialog.Controls[dialog.ControlCount - 3].Id, IDC_CALL);
  EXPECT_STREQ(dialog.Controls[dialog.ControlCount - 2].Caption, StepsText);
  EXPECT_EQ(dialog.Controls[dialog.ControlCount - 1].Id, IDC_SYMBOLS);
  EXPECT_STREQ(dialog.Controls[dialog.ControlCount - 1].Caption, SymbolLineTemplateText);
  EXPECT_EQ(dialog.WidthDlu, DistressDialogWidthDlu);
  EXPECT_EQ(dialog.HeightDlu, DistressDialogHeightDlu);
  for (int i = 0; i < dialog.ControlCount; ++i) {
    const DialogControlTemplate& c = dialog.Controls[i];
    if (c.Field == DetailsField::None) continue;
    SCOPED_TRACE(c.Name);
    bool framed = false;
    for (int f = 0; f < dialog.ControlCount; ++f) {
      const DialogControlTemplate& box = dialog.Controls[f];
      framed = framed || (box.Kind == DialogControlKind::GroupBox && c.X >= box.X && c.Y >= box.Y &&
                          c.X + c.Width <= box.X + box.Width && c.Y + 14 <= box.Y + box.Height);
    }
    EXPECT_TRUE(framed);
    // Only edits take typed text, and every edit takes some.
    const bool typed = c.Kind == DialogControlKind::Edit || c.Kind == DialogControlKind::EditableDropDown;
    EXPECT_EQ(c.Limit > 0, typed);
  }
}

std::string GroupName(const testing::TestParamInfo<int>& row) {
  std::string name = CallGroups[row.param].Name;
  std::erase(name, ' ');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Groups, EachDialogTest, testing::Range(0, CallGroupCount), GroupName);
INSTANTIATE_TEST_SUITE_P(Groups, LaidOutDialogTest, testing::Range(1, CallGroupCount), GroupName);

TEST(DialogTemplatesTest, NumbersAndCaptionsOfTheFourDialogs) {
  const int ids[] = {IDD_DISTRESS, IDD_URGENCY_SAFETY, IDD_ROUTINE, IDD_AUTO_VHF};
  std::set<std::string> captions;
  for (int g = 0; g < CallGroupCount; ++g) {
    EXPECT_EQ(TemplateOf(g).Id, ids[g]);
    EXPECT_TRUE(captions.insert(TemplateOf(g).Caption).second);
  }
  EXPECT_EQ(FindTemplateControl(TemplateOf(0), IDC_STATIC), nullptr);
  EXPECT_EQ(FindTemplateControl(TemplateOf(1), IDC_AREA_LAT), nullptr);
  ASSERT_NE(FindTemplateControl(TemplateOf(3), IDC_NUMBER), nullptr);
  EXPECT_EQ(FindTemplateControl(TemplateOf(3), IDC_NUMBER)->Field, DetailsField::Number);
}

// Fixed by the program's description of IDD_DISTRESS: caption, size, number of controls,
// and the limit of each edit.
TEST(DialogTemplatesTest, DescribedDistressTemplate) {
  const DialogTemplate& dialog = CallDialogTemplate(CallGroup::Distress);
  EXPECT_EQ(dialog.Controls, DistressTemplate);
  EXPECT_STREQ(dialog.Caption, "DSC DISTRESS CONTROL");
  EXPECT_EQ(dialog.WidthDlu, 453);
  EXPECT_EQ(dialog.HeightDlu, 337);
  EXPECT_EQ(dialog.ControlCount, 44);
  struct Limit {
    int Id, Chars;
  };
  const Limit limits[] = {{4001, 10}, {4002, 10}, {4003, 10}, {4005, 2}, {4006, 2}, {4009, 3},
                          {4010, 2},  {4100, 2},  {4119, 3},  {4122, 2}, {4123, 2}};
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.Id);
    const DialogControlTemplate* edit = FindTemplateControl(dialog, limit.Id);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Kind, DialogControlKind::Edit);
    EXPECT_EQ(edit->Limit, limit.Chars);
  }
}

std::vector<std::string> Captions(const DropDownEntries& list) {
  std::vector<std::string> captions;
  for (int i = 0; i < list.Count; ++i) captions.emplace_back(list.Entries[i].Caption);
  return captions;
}

// The modes a group's calls allow, no more: duplex is never offered where no call takes
// it, data only where one does.
TEST(DialogListsTest, ModesOfEachGroup) {
  EXPECT_EQ(Captions(DropDownEntriesOf(CallGroup::UrgencySafety, DetailsField::Mode)),
            (std::vector<std::string>{"Telephony", "Duplex telephony"}));
  for (const CallGroup group : {CallGroup::Routine, CallGroup::AutoVhf}) {
    const DropDownEntries modes = DropDownEntriesOf(group, DetailsField::Mode);
    ASSERT_EQ(modes.Count, 3);
    EXPECT_EQ(modes.Entries[0].Value, ModeTelephony);
    EXPECT_EQ(modes.Entries[1].Value, ModeDuplexTelephony);
    EXPECT_EQ(modes.Entries[2].Value, ModeData);
  }
  EXPECT_EQ(DropDownEntriesOf(CallGroup::Distress, DetailsField::Mode).Count, 0);
}

TEST(DialogListsTest, CategoriesReasonsAndNatures) {
  const DropDownEntries categories = DropDownEntriesOf(CallGroup::UrgencySafety, DetailsField::Category);
  ASSERT_EQ(categories.Count, 2);
  EXPECT_EQ(categories.Entries[0].Value, CategorySafety);
  EXPECT_EQ(categories.Entries[1].Value, CategoryUrgency);
  const DropDownEntries reasons = DropDownEntriesOf(CallGroup::Routine, DetailsField::Reason);
  ASSERT_EQ(reasons.Count, LastReason - FirstReason + 1);
  for (int i = 0; i < reasons.Count; ++i) EXPECT_EQ(reasons.Entries[i].Value, FirstReason + i);
  EXPECT_STREQ(reasons.Entries[0].Caption, "No reason given");
  EXPECT_STREQ(reasons.Entries[9].Caption, "Unable to use proposed mode");
  const DropDownEntries natures = DropDownEntriesOf(CallGroup::Distress, DetailsField::Nature);
  ASSERT_EQ(natures.Count, NatureOfDistressCount);
  for (int i = 0; i < natures.Count; ++i) {
    EXPECT_STREQ(natures.Entries[i].Caption, NatureOfDistress[i].Caption);
    EXPECT_EQ(natures.Entries[i].Value, i);
  }
  EXPECT_EQ(DropDownEntriesOf(CallGroup::Routine, DetailsField::SelfId).Count, 0);
}

// First "no channel", then 16 and the working channels most used, then every other VHF
// channel once, in order; never 70, which carries DSC.
TEST(DialogListsTest, WorkingChannels) {
  for (const DetailsField field : {DetailsField::Channel, DetailsField::TxChannel}) {
    const std::vector<std::string> list = Captions(DropDownEntriesOf(CallGroup::Routine, field));
    ASSERT_GT(list.size(), 2u);
    EXPECT_EQ(list[0], "");
    EXPECT_EQ(list[1], "16");
    std::set<int> channels;
    int previous = 0;
    const std::size_t common = 12;  // "" and the eleven most used
    for (std::size_t i = 1; i < list.size(); ++i) {
      SCOPED_TRACE(list[i]);
      EXPECT_EQ(list[i].size(), 2u);
      const int channel = ChannelNumber(list[i].c_str());
      EXPECT_GT(channel, 0);
      EXPECT_TRUE(channels.insert(channel).second);
      if (i >= common) {
        EXPECT_GT(channel, previous);
        previous = channel;
      }
    }
    int valid = 0;
    for (int c = 1; c <= 88; ++c) valid += (c <= 28 || c >= 60) ? 1 : 0;
    EXPECT_EQ(channels.size(), static_cast<std::size_t>(valid - 1));
    EXPECT_EQ(channels.count(70), 0u);
  }
}

}  // namespace

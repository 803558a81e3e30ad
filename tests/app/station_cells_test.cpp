// The Station window's input list and cells, which both desktop front ends show as given.
#include "app/station_cells.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// These tests check the functions that turn station data into what the window shows, and its typed
// fields back into settings. Small builders make the inputs, and most tests walk a table of cases,
// streaming the case's values into the failure message. They cover the input list, the cells of a
// received call, the settings fields, the selected procedure and the status line. No station runs
// and no audio device is used: data goes in and the returned text, index or flags are compared.
AudioInputInfo Input(const char* name, const char* description, bool isDefault) {
  AudioInputInfo info{};
  std::strcpy(info.Name, name);
  std::strcpy(info.Description, description);
  info.IsDefault = isDefault;
  return info;
}

std::vector<std::string> Texts(const InputChoices& choices) {
  std::vector<std::string> texts;
  // Joins the shown text and the stored name, so one comparison covers both. The default input's
  // stored name is empty, so its entry ends in "=".
  for (const InputChoice& entry : choices.Entries) texts.push_back(entry.Text + "=" + entry.Name);
  return texts;
}

TEST(StationInputChoices, TheDefaultFirstThenEachInputAndAKeptOneThatIsGoneLast) {
  // The default is the second input here, so its description in the first entry must come from the
  // IsDefault flag and not from its place in the array.
  const AudioInputInfo inputs[] = {Input("line", "Line in", false), Input("mic", "Microphone", true)};
  const std::vector<std::string> listed = {"Default input (Microphone)=", "Line in=line",
                                           "Microphone=mic"};
  struct Case {
    const char* Chosen;
    int Count;
    std::vector<std::string> Texts;
    int Selected;
  };
  // Selected is an index into the resulting list, where the default input is entry 0. With both
  // inputs, the absent "usb" is added after three entries and gets index 3. With a count of 0 only
  // the default precedes it, so it gets index 1.
  const Case cases[] = {
      {"", 2, listed, 0},
      {"line", 2, listed, 1},
      {"mic", 2, listed, 2},
      {"usb", 2, {listed[0], listed[1], listed[2], "usb (not present)=usb"}, 3},
      {"", 0, {"Default input="}, 0},
      {"usb", 0, {"Default input=", "usb (not present)=usb"}, 1},
  };
  for (const Case& c : cases) {
    const InputChoices choices = StationInputChoices(inputs, c.Count, c.Chosen);
    EXPECT_EQ(Texts(choices), c.Texts) << c.Chosen;
    EXPECT_EQ(choices.Selected, c.Selected) << c.Chosen;
  }
}

TEST(StationCells, ADamagedCallIsCaptionedWithItsErrors) {
  ReceivedCallRow row{};
  row.Time = "17:02:03";
  row.Columns.From = "211?00001";
  row.Columns.To = "211000002";
  row.Columns.Caption = "Test call";
  row.Snr = "23.4 dB";
  row.Level = "-12.0 dBFS";
  // The same row is checked before and after Damaged is set, so the prefix in the caption can come
  // only from that flag.
  EXPECT_EQ(ReceivedCallCells(row)[3], "Test call");
  row.Damaged = true;
  const auto cells = ReceivedCallCells(row);
  EXPECT_EQ(cells[0], "17:02:03");
  EXPECT_EQ(cells[1], "211?00001");
  EXPECT_EQ(cells[3], "With errors: Test call");
  EXPECT_EQ(cells[6], "23.4 dB");
  EXPECT_EQ(cells[7], "-12.0 dBFS");
}

}  // namespace

namespace {

TEST(StationSettingsFields, TheFieldsTrimmedTheHiddenAcknowledgementsKeptABadOneRefused) {
  StationSettings current = DefaultStationSettings();
  // This flag has no field of its own in the form, so it can reach the result only from the
  // current settings.
  current.AutoAck |= AutoAckDistress;
  StationSettingsFields f{" 211000001 ", StationRole::Coast, " 54 30 N 010 15 E ", false, true,
                          false, "mic"};
  StationSettings s{};
  ASSERT_EQ(ReadStationSettingsFields(current, f, s), nullptr);
  EXPECT_STREQ(s.SelfId, "211000001");
  EXPECT_EQ(s.Role, StationRole::Coast);
  EXPECT_EQ(PositionSettingText(s.Position), "54 30 N 010 15 E");
  // The equality is exact: the position request flag comes from the form, the distress flag from
  // the current settings, and a flag whose field is false must be absent.
  EXPECT_EQ(s.AutoAck, AutoAckPositionRequest | AutoAckDistress);
  EXPECT_STREQ(s.Input, "mic");
  // An empty position is accepted and means that it is not known, unlike a malformed one, which is
  // refused below.
  f.Position = "";
  ASSERT_EQ(ReadStationSettingsFields(current, f, s), nullptr);
  EXPECT_FALSE(s.Position.Known);

  struct Bad {
    const char* SelfId;
    const char* Position;
    const char* Refusal;
  };
  // Each row has one fault: a position without its longitude, a latitude above 90 degrees, and an
  // identity of ten digits. The last leaves the position empty, which is valid, so the refusal
  // must be about the identity.
  const Bad bad[] = {{"211000001", "54 30 N", "The position must be as 54 30 N 010 15 E"},
                     {"211000001", "91 00 N 010 15 E", "The position must be as 54 30 N 010 15 E"},
                     {"2110000012", "", "Self ID must be nine digits"}};
  for (const Bad& b : bad) {
    // Starts as a copy of the current settings, so any change made by a refused read shows in the
    // comparisons below.
    StationSettings kept = current;
    f.SelfId = b.SelfId;
    f.Position = b.Position;
    const char* refusal = ReadStationSettingsFields(current, f, kept);
    EXPECT_STREQ(refusal, b.Refusal) << b.SelfId << " " << b.Position;
    EXPECT_EQ(kept.AutoAck, current.AutoAck);
    EXPECT_STREQ(kept.SelfId, current.SelfId);
  }
}

ProcedureRow Procedure(std::int32_t id, std::vector<ProcedureOption> options) {
  ProcedureRow row{};
  row.Id = id;
  // The buttons keep the order of the given options, and their labels come from OptionLabel, as
  // the expected ones do elsewhere.
  for (const ProcedureOption o : options) row.Buttons.push_back({o, OptionLabel(o)});
  return row;
}

// The list rebuilt: the selection follows its procedure's id to its new row, the only
// procedure is taken when none is selected, and only the selected one's open options are
// enabled; an ended or missing selection enables nothing.
TEST(StationProcedureSelection, FollowsTheProcedureAndEnablesOnlyItsOpenOptions) {
  // The ids run 7, 5, 3, so none equals its row index: id 5 must give row 1, and a mix-up of id
  // and index would fail.
  const std::vector<ProcedureRow> three = {Procedure(7, {OptionResend, OptionEnd}),
                                           Procedure(5, {OptionAble, OptionUnable}),
                                           Procedure(3, {OptionEnd})};
  const std::vector<ProcedureRow> one = {Procedure(5, {OptionAble})};
  // A Selected of 0 means that no procedure is selected, and a Row of -1 that no row is. Options
  // is the union of the selected row's option bits, 0 when there is none.
  const struct {
    const std::vector<ProcedureRow>* Rows;
    std::int32_t Selected;
    int Row;
    std::uint32_t Options;
  } cases[] = {
      {&three, 5, 1, OptionAble | OptionUnable},
      {&three, 3, 2, OptionEnd},
      {&three, 0, -1, 0},  // several and none selected: the operator picks one
      {&three, 9, -1, 0},  // the selected one has ended
      {&one, 0, 0, OptionAble},
      {&one, 9, -1, 0},  // the only one is not the one that ended
  };
  for (const auto& c : cases) {
    const ProcedureSelection s = SelectStationProcedure(*c.Rows, c.Selected);
    EXPECT_EQ(s.Row, c.Row) << c.Rows->size() << " rows, selected " << c.Selected;
    EXPECT_EQ(s.Options, c.Options) << c.Rows->size() << " rows, selected " << c.Selected;
  }
  // With nothing selected, a lone procedure is taken, but an empty list has none to take and gives
  // -1.
  EXPECT_EQ(SelectStationProcedure({}, 0).Row, -1);
}

TEST(StationStatusText, TheStateThenTheLatestWarning) {
  StationModel model{};
  model.Status = "Listening on the default input";
  // With no warning the status stands alone, without the "; " that joins the two below.
  EXPECT_EQ(StationStatusText(model), "Listening on the default input");
  model.Warning = "the call was not sent";
  EXPECT_EQ(StationStatusText(model), "Listening on the default input; the call was not sent");
}

}  // namespace

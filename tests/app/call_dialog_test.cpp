// The call-group dialogs' behaviour without a toolkit, on the test audio device: the tree
// from the catalogue, the opening, every control's notice into the record, what the
// controls show, the pick of every leaf of every dialog with its symbols and bit stream,
// CALL, the refusals and the symbol line.
#include "app/call_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog_lists.h"
#include "app/dialog_templates.h"
#include "app/session.h"
#include "audio/audio_output.h"
#include "encoding/details_validation.h"
#include "encoding/field_encoders.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

// The window of the dialog, as a front end would hand it over.
const NoticeOwner DialogWindow = static_cast<NoticeOwner>(0x5150);

std::vector<std::uint8_t> BitsOf(const BitStream& stream) {
  return {stream.Bits, stream.Bits + std::max(stream.Count, 0)};
}

std::string LineOf(const CallSymbols& call) {
  char text[SymbolLineCharacters + 1];
  FormatCallSymbols(call.Symbols, call.Count, text);
  return text;
}

std::vector<std::int16_t> Rendered(const BitStream& bits) {
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t count = RenderBitStream(bits, DefaultAmplitude, *buffer);
  return {buffer->Samples, buffer->Samples + count};
}

class CallDialogTest : public LayerTest {
 protected:
  void Open(CallGroup group) { OpenCallDialog(dialog, *session, group, DialogWindow); }

  MessageDetails& Record() { return DetailsOf(*session, dialog.Group); }

  const DialogControlTemplate& Control(int id) {
    const DialogControlTemplate* control = FindTemplateControl(*dialog.Template, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    static const DialogControlTemplate none{};
    return control != nullptr ? *control : none;
  }

  // What the operator does to control `id`: types `text` into an edit, or chooses the
  // entry captioned `text` of a list.
  void Enter(int id, const char* text) {
    const DialogControlTemplate& control = Control(id);
    if (control.Kind == DialogControlKind::DropDown) {
      const DropDownEntries list = DropDownEntriesOf(dialog.Group, control.Field);
      int index = -1;
      for (int i = 0; i < list.Count; ++i) {
        if (std::strcmp(list.Entries[i].Caption, text) == 0) index = i;
      }
      ASSERT_GE(index, 0) << text << " is not in the list";
      OnDialogCommand(dialog, ControlNotice{id, text, index, 0});
    } else {
      OnDialogCommand(dialog, ControlNotice{id, text, -1, 0});
    }
  }

  std::string SymbolLine() const { return dialog.SymbolLine; }

  CallDialog dialog{};
};

// Every leaf of every dialog: one beep, the symbols of the call composed from the record
// at the time of the pick, laid out as its catalogue row says, the call as the current bit
// stream, and CALL plays exactly that call.
class EveryLeafTest : public CallDialogTest, public testing::WithParamInterface<int> {};

TEST_P(EveryLeafTest, PickComposesAndCallSendsIt) {
  const CallCatalogueRow& row = *FindCall(static_cast<CallType>(GetParam()));
  Open(row.Group);
  const bool hasChannel = FindTemplateControl(*dialog.Template, IDC_CHANNEL) != nullptr;
  if (hasChannel) Enter(IDC_CHANNEL, "16");
  const UtcTime at{7, 8, 9};
  SetUtc(at);

  EXPECT_TRUE(OnCallTypeSelected(dialog, GetParam()));
  EXPECT_EQ(Beeps(), 1);
  EXPECT_TRUE(Notices().empty());
  const PreparedCall want = PrepareCall(row.Type, Record(), at);
  ASSERT_EQ(want.Refusal, nullptr) << "the defaults give a valid call";
  EXPECT_EQ(SymbolLine(), LineOf(want.Symbols));
  EXPECT_EQ(BitsOf(session->CurrentBitStream), BitsOf(want.Bits));

  // Against the row: the format twice, each fixed symbol in its place, the working channel
  // typed, the mode chosen, and EOS, ECC, EOS, EOS at the end.
  const DscSymbol* s = want.Symbols.Symbols;
  const int count = want.Symbols.Count;
  EXPECT_EQ(s[0], row.Format);
  EXPECT_EQ(s[1], row.Format);
  int place = 2;
  for (const CallPart& part : row.Parts) {
    if (part.Field == CallField::End) break;
    SCOPED_TRACE(place);
    ASSERT_LT(place, count);
    switch (part.Field) {
      case CallField::Symbol:
        EXPECT_EQ(s[place], part.Symbol);
        break;
      case CallField::Mode:
        EXPECT_EQ(s[place], Record().Mode);
        break;
      case CallField::Channels:
      case CallField::Channel:
        EXPECT_EQ(std::vector<int>(s + place, s + place + 3), (std::vector<int>{90, 0, 16}));
        break;
      default:
        break;
    }
    place += part.Field == CallField::Number ? 1 + (static_cast<int>(std::strlen(Record().Number)) + 1) / 2
                                           : CallFieldWidth(part.Field);
  }
  ASSERT_EQ(place + 4, count);
  EXPECT_EQ(s[place], row.Eos);
  EXPECT_EQ(s[place + 1], ComputeEcc(s + 1, place));
  EXPECT_EQ(s[place + 2], row.Eos);
  EXPECT_EQ(s[place + 3], row.Eos);

  OnDialogCommand(dialog, CommandNotice(IDC_CALL));
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  EXPECT_EQ(FakeAudioDevice().LastWritten, Rendered(want.Bits));
  EXPECT_TRUE(Notices().empty());
}

INSTANTIATE_TEST_SUITE_P(AllCalls, EveryLeafTest, testing::Range(1, CallTypeCount + 1),
                         [](const testing::TestParamInfo<int>& row) {
                           return std::string(FindCall(static_cast<CallType>(row.param))->Enumerator);
                         });

struct Entered {
  int Id;
  const char* Text;
};

struct KnownCall {
  const char* Name;
  CallType Type;
  std::vector<Entered> Fields;
  UtcTime At;
  const char* Line;
};

// Calls whose symbols are known from elsewhere, entered as an operator would.
class KnownCallTest : public CallDialogTest, public testing::WithParamInterface<KnownCall> {};

TEST_P(KnownCallTest, ShowsTheKnownSymbols) {
  const KnownCall& call = GetParam();
  Open(FindCall(call.Type)->Group);
  for (const Entered& field : call.Fields) Enter(field.Id, field.Text);
  SetUtc(call.At);
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(call.Type)));
  EXPECT_TRUE(NoticeTexts().empty());
  EXPECT_EQ(SymbolLine(), call.Line);
}

const KnownCall KnownCalls[] = {
    // Received off the air (vhf-calls.md); the radio sent nothing valid in the two
    // trailing EOS slots of the first, which the program fills.
    {"RoutineIndividualOnChannel06", CallType::RoutineIndividual,
     {{IDC_SELF_ID, "247365000"}, {IDC_CALLED_ID, "247365000"}, {IDC_CHANNEL, "06"}}, {9, 0, 0},
     "120 120 24 73 65 0 0 100 24 73 65 0 0 100 126 90 0 6 126 126 126 117 81 117 117 "},
    {"TestCall", CallType::TestCall, {{IDC_SELF_ID, "003669901"}, {IDC_CALLED_ID, "003669928"}}, {9, 0, 0},
     "120 120 0 36 69 92 80 108 0 36 69 90 10 118 126 126 126 126 126 126 126 117 53 117 117 "},
    {"AllShipsSafetyOnChannel16", CallType::AllShipsSafety, {{IDC_SELF_ID, "002241024"}, {IDC_CHANNEL, "16"}},
     {9, 0, 0}, "116 116 108 0 22 41 2 40 100 126 90 0 16 126 126 126 127 92 127 127 "},
    // The thirteen distress calls from the defaults at 12:34 UTC, as the program has shown
    // them since its first version.
    {"AlertDistressRt", CallType::AlertDistressRt, {}, {12, 34, 56},
     "112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127 "},
    {"AckDistressRt", CallType::AckDistressRt, {}, {12, 34, 56},
     "116 116 112 12 34 56 78 90 110 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 41 127 127 "},
    {"AckDistressEpirb", CallType::AckDistressEpirb, {}, {12, 34, 56},
     "116 116 112 12 34 56 78 90 110 98 76 54 32 10 112 23 40 0 18 0 12 34 126 127 40 127 127 "},
    {"AckSelfCancel", CallType::AckSelfCancel, {}, {12, 34, 56},
     "116 116 112 12 34 56 78 90 110 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 25 127 127 "},
    {"RelayIndividualRt", CallType::RelayIndividualRt, {}, {12, 34, 56},
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 117 39 117 117 "},
    {"RelayMobIndividual", CallType::RelayMobIndividual, {}, {12, 34, 56},
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 117 56 117 117 "},
    {"RelayMobGroup", CallType::RelayMobGroup, {}, {12, 34, 56},
     "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 127 56 127 127 "},
    {"RelayGeographicArea", CallType::RelayGeographicArea, {}, {12, 34, 56},
     "102 102 22 20 16 12 16 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 43 127 127 "},
    {"RelayAllShips", CallType::RelayAllShips, {}, {12, 34, 56},
     "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 55 127 127 "},
    {"RelayAckIndividualRt", CallType::RelayAckIndividualRt, {}, {12, 34, 56},
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 40 122 122 "},
    {"RelayAckMobGroup", CallType::RelayAckMobGroup, {}, {12, 34, 56},
     "114 114 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 61 122 122 "},
    {"RelayAckMobIndividual", CallType::RelayAckMobIndividual, {}, {12, 34, 56},
     "120 120 13 57 92 46 80 112 12 34 56 78 90 112 98 76 54 32 10 110 23 40 0 18 0 12 34 126 122 55 122 122 "},
    {"RelayAckAllShips", CallType::RelayAckAllShips, {}, {12, 34, 56},
     "116 116 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 122 50 122 122 "},
};

INSTANTIATE_TEST_SUITE_P(Known, KnownCallTest, testing::ValuesIn(KnownCalls),
                         [](const testing::TestParamInfo<KnownCall>& row) { return std::string(row.param.Name); });

struct Refusal {
  const char* Name;
  CallType Type;
  std::vector<Entered> Fields;
  const char* Text;  // nullptr: the call is composed, the field is not one it reads
};

// A refused field: the beep, then the "Error" notice of the dialog naming the field, and
// the symbol line and the current bit stream as they were. A field that the picked call
// does not read is not checked for it.
class RefusalTest : public CallDialogTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, RefusesOnlyWhatTheCallReads) {
  const Refusal& r = GetParam();
  const CallGroup group = FindCall(r.Type)->Group;
  Open(group);
  ASSERT_TRUE(OnCallTypeSelected(dialog, CallTypeTreeOf(group).Items[2].ItemData));
  const std::string line = SymbolLine();
  const std::vector<std::uint8_t> before = BitsOf(session->CurrentBitStream);
  for (const Entered& field : r.Fields) Enter(field.Id, field.Text);

  EXPECT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(r.Type)));
  EXPECT_EQ(Beeps(), 2);
  if (r.Text == nullptr) {
    EXPECT_TRUE(NoticeTexts().empty());
    EXPECT_EQ(BitsOf(session->CurrentBitStream), BitsOf(PrepareCall(r.Type, Record(), {12, 34, 56}).Bits));
    return;
  }
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].Text, r.Text);
  EXPECT_EQ(Notices()[0].Caption, "Error");
  EXPECT_EQ(Notices()[0].Owner, DialogWindow);
  EXPECT_EQ(SymbolLine(), line);
  EXPECT_EQ(BitsOf(session->CurrentBitStream), before);
}

const Refusal Refusals[] = {
    {"DistressEightDigitSelfId", CallType::AlertDistressRt, {{IDC_SELF_ID, "12345678"}},
     "Self ID must be nine digits"},
    {"DistressLetterInDistressId", CallType::AckDistressRt, {{IDC_DISTRESS_ID, "98765432a"}},
     "Distress ID must be nine digits"},
    {"DistressEmptyMmsi", CallType::RelayAckIndividualRt, {{IDC_MMSI, ""}}, "MMSI must be nine digits"},
    {"DistressSignedLatitude", CallType::AlertDistressRt, {{IDC_LAT_DEG, "-5"}},
     "Latitude degrees must not hold a sign"},
    {"DistressLatitude91Minutes75", CallType::AlertDistressRt, {{IDC_LAT_DEG, "91"}, {IDC_LAT_MIN, "75"}},
     "Latitude degrees must be 0 to 90"},
    {"DistressLongitudeMinutes75", CallType::RelayAllShips, {{IDC_LON_MIN, "75"}},
     "Longitude minutes must be 0 to 59"},
    {"DistressLongitude180Minutes1", CallType::AckDistressRt, {{IDC_LON_DEG, "180"}, {IDC_LON_MIN, "1"}},
     "Longitude minutes must be 00 at 180 degrees"},
    {"DistressNoPositionInformation", CallType::AlertDistressRt,
     {{IDC_LAT_DEG, "99"}, {IDC_LAT_MIN, "99"}, {IDC_LON_DEG, "999"}, {IDC_LON_MIN, "99"}}, nullptr},
    {"DistressAreaCornerAt91", CallType::RelayGeographicArea, {{IDC_AREA_LAT, "91"}},
     "NW Corner Lat must be 0 to 90"},
    {"DistressAreaCornerAt181", CallType::RelayGeographicArea, {{IDC_AREA_LON, "181"}},
     "NW Corner Lon must be 0 to 180"},
    {"DistressAreaNotReadByAnAlert", CallType::AlertDistressRt, {{IDC_AREA_WIDTH, "-1"}}, nullptr},
    {"UrgencyEightDigitSelfId", CallType::AllShipsUrgency, {{IDC_SELF_ID, "12345678"}},
     "Self ID must be nine digits"},
    {"UrgencyLetterInCalledId", CallType::IndividualSafety, {{IDC_CALLED_ID, "23456789a"}},
     "Called ID must be nine digits"},
    {"UrgencyChannel29", CallType::AllShipsSafety, {{IDC_CHANNEL, "29"}},
     "Channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those"},
    {"UrgencySecondChannel3078", CallType::UrgencySafetyAck, {{IDC_CHANNEL, "16"}, {IDC_TX_CHANNEL, "3078"}},
     "Second channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those"},
    {"UrgencySecondChannelAlone", CallType::IndividualUrgency, {{IDC_TX_CHANNEL, "16"}},
     "Second channel needs a working channel"},
    {"UrgencySignedLatitudeInAReply", CallType::PositionReply, {{IDC_LAT_DEG, "-5"}},
     "Latitude degrees must not hold a sign"},
    {"UrgencyLatitude91InAReply", CallType::PositionReply, {{IDC_LAT_DEG, "91"}},
     "Latitude degrees must be 0 to 90"},
    {"UrgencyCalledIdNotReadToAllShips", CallType::AllShipsUrgency, {{IDC_CALLED_ID, "1"}}, nullptr},
    {"UrgencyChannelNotReadByAPositionRequest", CallType::PositionRequest, {{IDC_CHANNEL, "29"}}, nullptr},
    {"UrgencyPositionNotReadByATestCall", CallType::TestCall, {{IDC_LON_MIN, "-1"}}, nullptr},
    {"RoutineGroupIdWithTwoZeros", CallType::RoutineGroup, {{IDC_GROUP_ID, "003456789"}},
     "Group ID must be nine digits, 0 and then 1 to 9"},
    {"RoutineDuplexAcknowledged", CallType::RoutineAck, {{IDC_MODE, "Duplex telephony"}},
     "Mode must be telephony or data for this call"},
    {"RoutineDataToAGroup", CallType::RoutineGroup, {{IDC_MODE, "Data"}},
     "Mode must be telephony or duplex telephony for this call"},
    {"RoutineGroupIdNotReadByAnIndividualCall", CallType::RoutineIndividual, {{IDC_GROUP_ID, "1"}}, nullptr},
    {"RoutineCalledIdNotReadByAGroupCall", CallType::RoutineGroup, {{IDC_CALLED_ID, "1"}}, nullptr},
    {"RoutineModeNotReadByPolling", CallType::Polling, {{IDC_MODE, "Duplex telephony"}}, nullptr},
    {"AutoVhfCoastIdWithOneZero", CallType::AutoVhfRequest, {{IDC_COAST_ID, "012345678"}},
     "Coast station ID must be nine digits beginning with 00"},
    {"AutoVhfLetterInNumber", CallType::AutoVhfStartOfCall, {{IDC_NUMBER, "00123a"}},
     "Telephone number must be 1 to 16 digits"},
    {"AutoVhfEmptyNumber", CallType::AutoVhfUnable, {{IDC_NUMBER, ""}}, "Telephone number must be 1 to 16 digits"},
    {"AutoVhfSixtyMinutes", CallType::AutoVhfEndOfCallAck, {{IDC_DURATION_MINUTES, "60"}},
     "Duration minutes must be 0 to 59"},
    {"AutoVhfDuplexAcknowledged", CallType::AutoVhfAck, {{IDC_MODE, "Duplex telephony"}},
     "Mode must be telephony or data for this call"},
    {"AutoVhfCoastIdNotReadByAnAcknowledgement", CallType::AutoVhfAck, {{IDC_COAST_ID, "1"}}, nullptr},
    {"AutoVhfCalledIdNotReadByARequest", CallType::AutoVhfRequest, {{IDC_CALLED_ID, "1"}}, nullptr},
    {"AutoVhfDurationNotReadByARequest", CallType::AutoVhfRequest, {{IDC_DURATION_HOURS, "x"}}, nullptr},
    {"AutoVhfChannelNotReadByAnEndOfCallAck", CallType::AutoVhfEndOfCallAck, {{IDC_CHANNEL, "29"}}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Fields, RefusalTest, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<Refusal>& row) { return std::string(row.param.Name); });

// A text that the program refuses for each field that can be typed, by the field's check.
const char* RefusedText(DetailsField field) {
  switch (FindDetailsField(field)->Check) {
    case FieldCheck::Channel:
    case FieldCheck::SecondChannel:
      return "29";
    case FieldCheck::Degrees:
    case FieldCheck::Minutes:
    case FieldCheck::Unsigned:
      return "-1";
    default:
      return "x";
  }
}

// The caption of the line that `control` stands on: the leftmost label of that line, which
// stands a little lower than the edits.
std::string LineCaption(const DialogTemplate& dialog, const DialogControlTemplate& control) {
  const DialogControlTemplate* caption = nullptr;
  for (int i = 0; i < dialog.ControlCount; ++i) {
    const DialogControlTemplate& label = dialog.Controls[i];
    if (label.Kind != DialogControlKind::Label || label.X >= control.X) continue;
    if (label.Y - control.Y < 2 || label.Y - control.Y > 4) continue;
    if (caption == nullptr || label.X < caption->X) caption = &label;
  }
  std::string text = caption != nullptr ? caption->Caption : "";
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

// Every refusal names its field as the dialog labels it: for every call of every dialog
// and every typed field it reads, a refused text there gives a refusal that begins with
// the caption of that field's line.
TEST_F(CallDialogTest, RefusalsNameTheFieldsAsTheyAreLabelled) {
  int checked = 0;
  for (const CallCatalogueRow& row : CallCatalogue) {
    const DialogTemplate& layout = CallDialogTemplate(row.Group);
    for (int i = 0; i < layout.ControlCount; ++i) {
      const DialogControlTemplate& control = layout.Controls[i];
      if (control.Kind != DialogControlKind::Edit && control.Kind != DialogControlKind::EditableDropDown) continue;
      if ((DetailsFieldReadBy(control.Field) & DetailsReadBy(row)) == 0) continue;
      SCOPED_TRACE(std::string(row.Enumerator) + " " + control.Name);
      Open(row.Group);
      Enter(control.Id, RefusedText(control.Field));
      const std::size_t before = Notices().size();
      OnCallTypeSelected(dialog, static_cast<std::int32_t>(row.Type));
      ASSERT_EQ(Notices().size(), before + 1);
      const std::string caption = LineCaption(layout, control);
      ASSERT_FALSE(caption.empty());
      EXPECT_EQ(Notices().back().Text.rfind(caption + " ", 0), 0u) << Notices().back().Text;
      ++checked;
    }
  }
  EXPECT_GT(checked, CallTypeCount);
}

// An edit keeps what can be typed into it whole, and its field holds no more: the limit
// is one less than the field's storage.
TEST_F(CallDialogTest, EditLimitsFitTheirFields) {
  const std::string digits = "12345678901234567890";
  for (int g = 0; g < CallGroupCount; ++g) {
    Open(static_cast<CallGroup>(g));
    for (int i = 0; i < dialog.Template->ControlCount; ++i) {
      const DialogControlTemplate& control = dialog.Template->Controls[i];
      if (control.Kind != DialogControlKind::Edit && control.Kind != DialogControlKind::EditableDropDown) continue;
      SCOPED_TRACE(std::string(dialog.Template->Caption) + " " + control.Name);
      ASSERT_GT(control.Limit, 0);
      const std::string typed = digits.substr(0, static_cast<std::size_t>(control.Limit));
      Enter(control.Id, typed.c_str());
      EXPECT_EQ(ShownInControl(dialog, control).Text, typed);
      Enter(control.Id, (typed + "9").c_str());
      EXPECT_EQ(ShownInControl(dialog, control).Text, typed);
    }
  }
}

// Each list sets the value of the entry chosen, and shows that entry afterwards; the nature
// list sets the caption and the position.
TEST_F(CallDialogTest, EveryListEntrySetsItsValue) {
  for (int g = 0; g < CallGroupCount; ++g) {
    Open(static_cast<CallGroup>(g));
    for (int i = 0; i < dialog.Template->ControlCount; ++i) {
      const DialogControlTemplate& control = dialog.Template->Controls[i];
      if (control.Kind != DialogControlKind::DropDown) continue;
      const DropDownEntries list = DropDownEntriesOf(dialog.Group, control.Field);
      ASSERT_GT(list.Count, 1);
      for (int e = list.Count - 1; e >= 0; --e) {
        SCOPED_TRACE(std::string(control.Name) + " " + list.Entries[e].Caption);
        Enter(control.Id, list.Entries[e].Caption);
        EXPECT_EQ(ShownInControl(dialog, control).Index, e);
        const MessageDetails& d = Record();
        const DetailsFieldRow& field = *FindDetailsField(control.Field);
        ASSERT_NE(field.Value, nullptr) << "a list of no value";
        EXPECT_EQ(d.*field.Value, list.Entries[e].Value);
        if (field.Kind == FieldKind::Nature) {
          EXPECT_STREQ(FieldText(d, field), list.Entries[e].Caption);
        }
      }
    }
  }
}

struct FlagClicks {
  const char* Name;
  CallGroup Group;
  std::vector<int> Clicks;
  const char* Flags;  // LatNorth LatSouth LonWest LonEast AreaNorth AreaSouth AreaWest AreaEast
};

// Each click of a radio button sets its flag and clears the other of its pair; the pairs
// are independent, and the buttons show what the flags hold.
class RadioTest : public CallDialogTest, public testing::WithParamInterface<FlagClicks> {};

TEST_P(RadioTest, ClicksSetTheirFlags) {
  const FlagClicks& r = GetParam();
  Open(r.Group);
  for (const int id : r.Clicks) OnDialogCommand(dialog, CommandNotice(id));
  const MessageDetails& d = Record();
  char flags[16];
  std::snprintf(flags, sizeof flags, "%d%d %d%d %d%d %d%d", d.LatNorth, d.LatSouth, d.LonWest, d.LonEast,
                d.AreaNorth, d.AreaSouth, d.AreaWest, d.AreaEast);
  EXPECT_STREQ(flags, r.Flags);
  for (int i = 0; i < dialog.Template->ControlCount; ++i) {
    const DialogControlTemplate& control = dialog.Template->Controls[i];
    if (control.Kind != DialogControlKind::RadioFirst) continue;
    const DialogControlTemplate& second = dialog.Template->Controls[i + 1];
    SCOPED_TRACE(control.Name);
    EXPECT_EQ(ShownInControl(dialog, control).Checked + ShownInControl(dialog, second).Checked, 1);
    // The pair shows the button clicked last, or else the record's default, the second.
    int expected = second.Id;
    for (const int id : r.Clicks) {
      if (id == control.Id || id == second.Id) expected = id;
    }
    const RadioPairContent pair = ShownInRadioPair(dialog, i);
    EXPECT_EQ(pair.FirstId, control.Id);
    EXPECT_EQ(pair.SecondId, second.Id);
    EXPECT_EQ(pair.CheckedId, expected);
  }
}

// Flags that no click sets: both set show the first button, neither leaves the pair as it
// is; the template's last row starts no pair.
TEST_F(CallDialogTest, RadioPairOfFlagsSetOtherwise) {
  Open(CallGroup::Distress);
  const int north = static_cast<int>(&Control(IDC_LAT_N) - dialog.Template->Controls);
  Record().LatNorth = 1;
  Record().LatSouth = 1;
  EXPECT_EQ(ShownInRadioPair(dialog, north).CheckedId, IDC_LAT_N);
  Record().LatNorth = 0;
  Record().LatSouth = 0;
  EXPECT_EQ(ShownInRadioPair(dialog, north).CheckedId, 0);
  const RadioPairContent last = ShownInRadioPair(dialog, dialog.Template->ControlCount - 1);
  EXPECT_EQ(last.FirstId, 0);
  EXPECT_EQ(last.CheckedId, 0);
}

const FlagClicks RadioRows[] = {
    {"DistressNone", CallGroup::Distress, {}, "01 01 01 01"},
    {"DistressNorth", CallGroup::Distress, {IDC_LAT_N}, "10 01 01 01"},
    {"DistressNorthThenSouth", CallGroup::Distress, {IDC_LAT_N, IDC_LAT_S}, "01 01 01 01"},
    {"DistressWest", CallGroup::Distress, {IDC_LON_W}, "01 10 01 01"},
    {"DistressAreaNorth", CallGroup::Distress, {IDC_AREA_LAT_N}, "01 01 10 01"},
    {"DistressAreaWestThenEast", CallGroup::Distress, {IDC_AREA_LON_W, IDC_AREA_LON_E}, "01 01 01 01"},
    {"DistressAllFirstButtons", CallGroup::Distress, {IDC_LAT_N, IDC_LON_W, IDC_AREA_LAT_N, IDC_AREA_LON_W},
     "10 10 10 10"},
    {"UrgencyNorthWest", CallGroup::UrgencySafety, {IDC_LAT_N, IDC_LON_W}, "10 10 01 01"},
    {"UrgencyWestThenEast", CallGroup::UrgencySafety, {IDC_LON_W, IDC_LON_E}, "01 01 01 01"},
    // A dialog without the area leaves its flags alone.
    {"UrgencyNoArea", CallGroup::UrgencySafety, {IDC_AREA_LAT_N}, "01 01 01 01"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, RadioTest, testing::ValuesIn(RadioRows),
                         [](const testing::TestParamInfo<FlagClicks>& row) { return std::string(row.param.Name); });

// The refusal check box of a position reply: checked declines, the position and its time
// sent as no information and "unknown".
TEST_F(CallDialogTest, RefusalCheckBoxDeclinesThePosition) {
  Open(CallGroup::UrgencySafety);
  const DialogControlTemplate& box = Control(IDC_REFUSE);
  EXPECT_EQ(ShownInControl(dialog, box).Checked, 0);
  OnDialogCommand(dialog, ControlNotice{IDC_REFUSE, nullptr, -1, 1});
  EXPECT_EQ(Record().Refuse, 1);
  EXPECT_EQ(ShownInControl(dialog, box).Checked, 1);
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::PositionReply)));
  EXPECT_NE(SymbolLine().find(" 121 126 126 126 126 126 126 126 88 88 122 "), std::string::npos) << SymbolLine();
  OnDialogCommand(dialog, ControlNotice{IDC_REFUSE, nullptr, -1, 0});
  EXPECT_EQ(Record().Refuse, 0);
}

// Numbers no control has, Enter and Escape, a label and a notice without text change
// nothing and play nothing.
TEST_F(CallDialogTest, OtherNoticesDoNothing) {
  for (int g = 0; g < CallGroupCount; ++g) {
    Open(static_cast<CallGroup>(g));
    const MessageDetails before = Record();
    for (const int id : {EnterCommandId, EscapeCommandId, IDC_STATIC, 0, 9999, IDC_TREE_TYPE_OF_COM, IDC_SYMBOLS}) {
      OnDialogCommand(dialog, ControlNotice{id, "777", 3, 1});
    }
    OnDialogCommand(dialog, ControlNotice{IDC_SELF_ID, nullptr, -1, 0});
    EXPECT_EQ(std::memcmp(&before, &Record(), sizeof before), 0) << dialog.Template->Caption;
  }
  EXPECT_EQ(FakeAudioDevice().WriteCount, 0);
  EXPECT_TRUE(Notices().empty());
}

// Every opening starts from the defaults, which give every call of the dialog, and each
// dialog keeps a record of its own.
TEST_F(CallDialogTest, OpeningResetsOnlyItsOwnRecord) {
  MessageDetails defaults{};
  ResetMessageDetails(defaults);
  for (int g = 0; g < CallGroupCount; ++g) {
    const auto group = static_cast<CallGroup>(g);
    SCOPED_TRACE(g);
    Open(group);
    Enter(IDC_SELF_ID, "111111111");
    ASSERT_TRUE(OnCallTypeSelected(dialog, CallTypeTreeOf(group).Items[2].ItemData));
    Open(group);
    EXPECT_EQ(std::memcmp(&Record(), &defaults, sizeof defaults), 0);
    EXPECT_EQ(SymbolLine(), "Symbols");
    Enter(IDC_SELF_ID, "222222222");
  }
  for (int g = 0; g < CallGroupCount; ++g) {
    EXPECT_STREQ(DetailsOf(*session, static_cast<CallGroup>(g)).SelfId, "222222222");
  }
  for (const CallCatalogueRow& row : CallCatalogue) {
    MessageDetails d{};
    ResetMessageDetails(d);
    EXPECT_EQ(CheckDetailsForCall(row.Type, d), nullptr) << row.Enumerator;
  }
  EXPECT_TRUE(Notices().empty());
}

// At an opening each control shows the record: an edit its text, a list the entry of its
// value, a pair the button of its set flag.
TEST_F(CallDialogTest, ControlsShowTheRecord) {
  for (int g = 0; g < CallGroupCount; ++g) {
    Open(static_cast<CallGroup>(g));
    const MessageDetails& d = Record();
    for (int i = 0; i < dialog.Template->ControlCount; ++i) {
      const DialogControlTemplate& control = dialog.Template->Controls[i];
      if (control.Field == DetailsField::None) continue;
      SCOPED_TRACE(std::string(dialog.Template->Caption) + " " + control.Name);
      const ControlContent shown = ShownInControl(dialog, control);
      switch (control.Kind) {
        case DialogControlKind::Edit:
        case DialogControlKind::EditableDropDown:
          ASSERT_NE(shown.Text, nullptr);
          // Whatever the field, typing what it shows leaves the record as it was.
          {
            const MessageDetails before = d;
            const std::string text = shown.Text;
            Enter(control.Id, text.c_str());
            EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0);
          }
          break;
        case DialogControlKind::DropDown: {
          const DropDownEntries list = DropDownEntriesOf(dialog.Group, control.Field);
          ASSERT_GE(shown.Index, 0);
          const ListEntry& entry = list.Entries[shown.Index];
          EXPECT_EQ(entry.Value, d.*FindDetailsField(control.Field)->Value);
          break;
        }
        default:
          EXPECT_GE(shown.Checked, 0);
          break;
      }
    }
  }
  // The working channel starts empty, the entry "no channel".
  Open(CallGroup::Routine);
  EXPECT_STREQ(ShownInControl(dialog, Control(IDC_CHANNEL)).Text, "");
  EXPECT_EQ(ShownInControl(dialog, Control(IDC_CHANNEL)).Index, 0);
  Enter(IDC_CHANNEL, "1016");
  EXPECT_EQ(ShownInControl(dialog, Control(IDC_CHANNEL)).Index, -1);
  Enter(IDC_CHANNEL, "72");
  EXPECT_STREQ(DropDownEntriesOf(CallGroup::Routine, DetailsField::Channel)
                   .Entries[ShownInControl(dialog, Control(IDC_CHANNEL)).Index]
                   .Caption,
               "72");
}

// The root and the branches carry no call type: no beep, nothing composed, the selection
// left as it is.
TEST_F(CallDialogTest, RootAndBranchesComposeNothing) {
  Open(CallGroup::Routine);
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::Polling)));
  const std::string line = SymbolLine();
  const std::vector<std::uint8_t> bits = BitsOf(session->CurrentBitStream);
  EXPECT_FALSE(OnCallTypeSelected(dialog, 0));
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(SymbolLine(), line);
  EXPECT_EQ(BitsOf(session->CurrentBitStream), bits);
}

// The same leaf twice composes twice, each with the time of its pick.
TEST_F(CallDialogTest, SameLeafTwiceTakesTheTimeOfEachPick) {
  Open(CallGroup::UrgencySafety);
  SetUtc({12, 34, 0});
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::PositionReply)));
  EXPECT_NE(SymbolLine().find(" 126 12 34 122 "), std::string::npos) << SymbolLine();
  SetUtc({12, 35, 0});
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::PositionReply)));
  EXPECT_NE(SymbolLine().find(" 126 12 35 122 "), std::string::npos) << SymbolLine();
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(BitsOf(session->CurrentBitStream),
            BitsOf(PrepareCall(CallType::PositionReply, Record(), {12, 35, 0}).Bits));
}

// What CALL hands to the sound card: the current bit stream as it stands, whatever made it.
TEST_F(CallDialogTest, CallSendsTheCurrentBitStream) {
  struct Row {
    const char* Situation;
    std::int32_t Samples;
  };
  for (const Row& r : {Row{"pick", 21600}, Row{"dotting", 40960}, Row{"empty", 0}, Row{"reopen", 31200}}) {
    SCOPED_TRACE(r.Situation);
    const std::string situation = r.Situation;
    Open(CallGroup::Distress);
    if (situation == "pick") {
      ASSERT_TRUE(OnCallTypeSelected(dialog, 1));
    } else if (situation == "dotting") {
      ASSERT_TRUE(OnCallTypeSelected(dialog, 1));
      ASSERT_GT(PlayDotting(*session, DefaultAmplitude), 0);
      FinishPlaying();
    } else if (situation == "empty") {
      session->CurrentBitStream.Count = 0;
    } else {
      ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::RelayAckMobGroup)));
      CloseCallDialog(dialog);
      Open(CallGroup::Distress);
      SetUtc({23, 59, 0});
    }
    const std::vector<std::int16_t> want = Rendered(session->CurrentBitStream);
    OnDialogCommand(dialog, CommandNotice(IDC_CALL));
    EXPECT_EQ(static_cast<std::int32_t>(FakeAudioDevice().LastWritten.size()), r.Samples);
    EXPECT_EQ(FakeAudioDevice().LastWritten, want);
    EXPECT_TRUE(NoticeTexts().empty());
    FinishPlaying();
  }
}

// A second CALL while the first plays is refused by the main window's notice and leaves
// the playing samples alone; with no sound card every CALL says so.
TEST_F(CallDialogTest, CallWhileBusyOrWithoutSoundCard) {
  Open(CallGroup::Routine);
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::RoutineIndividual)));
  OnDialogCommand(dialog, CommandNotice(IDC_CALL));
  const std::vector<std::int16_t> playing(session->Samples.Samples, session->Samples.Samples + 24000);
  ASSERT_TRUE(OnCallTypeSelected(dialog, static_cast<std::int32_t>(CallType::RoutineGroup)));
  OnDialogCommand(dialog, CommandNotice(IDC_CALL));
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].Text, "Busy playing buffer");
  EXPECT_EQ(Notices()[0].Caption, "Audio");
  EXPECT_EQ(Notices()[0].Owner, NoticeOwner::MainWindow);
  EXPECT_TRUE(std::equal(playing.begin(), playing.end(), session->Samples.Samples));
  FinishPlaying();

  CloseAudioOutput();
  FakeAudioDeviceFailOpen(true);
  OnDialogCommand(dialog, CommandNotice(IDC_CALL));
  OnDialogCommand(dialog, CommandNotice(IDC_CALL));
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"Busy playing buffer", "Unable To Initialize Sound Card",
                                                     "Unable To Initialize Sound Card"}));
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
}

// Before its opening a dialog takes no notice, and picks nothing.
TEST_F(CallDialogTest, NoticesBeforeTheOpeningDoNothing) {
  OnDialogCommand(dialog, ControlNotice{IDC_CALL, nullptr, -1, 0});
  OnDialogCommand(dialog, ControlNotice{IDC_SELF_ID, "1", -1, 0});
  EXPECT_FALSE(OnCallTypeSelected(dialog, 1));
  EXPECT_EQ(Beeps(), 0);
  EXPECT_EQ(FakeAudioDevice().WriteCount, 0);
}

// After the dialog has closed its notices belong to the main window.
TEST_F(CallDialogTest, ClosedDialogOwnsNoNotices) {
  Open(CallGroup::AutoVhf);
  EXPECT_EQ(dialog.Owner, DialogWindow);
  CloseCallDialog(dialog);
  EXPECT_EQ(dialog.Owner, NoticeOwner::MainWindow);
}

TEST(CallTypeTreeTest, EachGroupsCallsUnderTheirBranches) {
  for (int g = 0; g < CallGroupCount; ++g) {
    const auto group = static_cast<CallGroup>(g);
    SCOPED_TRACE(CallGroups[g].Name);
    const CallTypeTree tree = CallTypeTreeOf(group);
    ASSERT_GT(tree.Count, 2);
    EXPECT_STREQ(tree.Items[0].Caption, CallGroups[g].TreeRoot);
    EXPECT_EQ(tree.Items[0].Level, 0);
    EXPECT_EQ(tree.Items[0].ItemData, 0);
    // The leaves in catalogue order, each under the branch of its group caption.
    std::vector<int> leaves;
    const char* branch = nullptr;
    for (int i = 1; i < tree.Count; ++i) {
      const CallTreeItem& item = tree.Items[i];
      ASSERT_TRUE(item.Level == 1 || item.Level == 2);
      if (item.Level == 1) {
        EXPECT_EQ(item.ItemData, 0);
        branch = item.Caption;
        continue;
      }
      ASSERT_NE(branch, nullptr);
      const CallCatalogueRow* row = FindCall(static_cast<CallType>(item.ItemData));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Group, group);
      EXPECT_STREQ(item.Caption, row->Caption);
      EXPECT_STREQ(branch, row->GroupCaption);
      leaves.push_back(item.ItemData);
    }
    std::vector<int> want;
    for (const CallCatalogueRow& row : CallCatalogue) {
      if (row.Group == group) want.push_back(static_cast<int>(row.Type));
    }
    EXPECT_EQ(leaves, want);
  }
}

// Fixed by the program's description: the distress tree's four branches and which of the
// thirteen calls each holds, in value order.
TEST(CallTypeTreeTest, DescribedDistressTree) {
  const CallTypeTree tree = CallTypeTreeOf(CallGroup::Distress);
  EXPECT_STREQ(tree.Items[0].Caption, "DISTRESS (M.493)");
  struct Branch {
    const char* Caption;
    int FirstCall, Calls;
  };
  const Branch branches[] = {{"A1-4.1 ALERT", 1, 1}, {"A1-4.2 ACK", 2, 3}, {"A1-4.3 RELAY", 5, 5},
                             {"A1-4.4 RELAY ACK", 10, 4}};
  int i = 1;
  for (const Branch& b : branches) {
    SCOPED_TRACE(b.Caption);
    ASSERT_LT(i, tree.Count);
    EXPECT_STREQ(tree.Items[i].Caption, b.Caption);
    for (int c = 0; c < b.Calls; ++c) EXPECT_EQ(tree.Items[i + 1 + c].ItemData, b.FirstCall + c);
    i += 1 + b.Calls;
  }
  EXPECT_EQ(i, tree.Count);
}

TEST(SymbolLineTest, EachSymbolAndABlankCutAt127Characters) {
  struct Row {
    const char* Name;
    std::vector<int> Symbols;
    std::string Shown;
  };
  std::string many;
  for (int i = 0; i < 31; ++i) many += "127 ";
  std::string digits;
  for (int i = 0; i < 63; ++i) digits += "5 ";
  const Row rows[] = {
      {"none", {}, ""},
      {"one", {7}, "7 "},
      // 31 numbers of four characters, then the first three of the 32nd.
      {"cut at 127 characters", std::vector<int>(128, 127), many + "127"},
      {"64 one-digit symbols", std::vector<int>(64, 5), digits + "5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    std::vector<DscSymbol> bytes(r.Symbols.begin(), r.Symbols.end());
    char text[SymbolLineCharacters + 1];
    FormatCallSymbols(bytes.data(), static_cast<std::int32_t>(bytes.size()), text);
    EXPECT_EQ(std::string(text), r.Shown);
  }
}

}  // namespace

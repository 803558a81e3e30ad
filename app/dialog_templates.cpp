// The rows of IDD_DISTRESS, and the layout of the other three dialogs: the distress
// dialog's frame, tree, CALL and symbol line around one line of controls for each detail
// that the group's calls read.
#include "app/dialog_templates.h"

namespace {
using K = DialogControlKind;
using F = DetailsField;

// Each field's line caption: its label and a colon.
struct FieldCaptions {
  // A label may have at most 30 characters, which leaves room for the colon and the terminating
  // zero.
  char Text[DetailsFieldCount][32];
};

// Runs at compile time. The braces fill every row with zeros, so the text is already terminated
// after the colon and no zero has to be written.
constexpr FieldCaptions MakeFieldCaptions() {
  FieldCaptions captions{};
  for (int i = 0; i < DetailsFieldCount; ++i) {
    int n = 0;
    for (const char* c = DetailsFields[i].Label; *c != '\0'; ++c) captions.Text[i][n++] = *c;
    captions.Text[i][n] = ':';
  }
  return captions;
}

// The templates keep bare pointers into this table, so it has to live as long as the program does.
constexpr FieldCaptions Captions = MakeFieldCaptions();

// Field values count from 1 and rows from 0, so the field of value 1 has row 0. F::None has no
// caption and must not be passed.
constexpr const char* CaptionOf(F field) { return Captions.Text[static_cast<int>(field) - 1]; }

}  // namespace

// LayOut copies rows from here by position: the tree from row 0, the message frame from row 1, and
// the CALL button, steps and symbol line from the last three. A new row must go between these,
// with DistressControlCount raised to match.
const DialogControlTemplate DistressTemplate[DistressControlCount] = {
    {K::Tree, nullptr, IDC_TREE_TYPE_OF_COM, "IDC_TREE_TYPE_OF_COM", 7, 25, 200, 200, F::None, 0},
    {K::GroupBox, "Message Details", IDC_STATIC, nullptr, 215, 25, 232, 146, F::None, 0},
    {K::Label, CaptionOf(F::SelfId), IDC_STATIC, nullptr, 225, 45, 40, 8, F::None, 0},
    {K::Edit, nullptr, IDC_SELF_ID, "IDC_SELF_ID", 270, 42, 167, 14, F::SelfId, TypedLimit(F::SelfId)},
    {K::Label, CaptionOf(F::DistressId), IDC_STATIC, nullptr, 225, 65, 50, 8, F::None, 0},
    {K::Edit, nullptr, IDC_DISTRESS_ID, "IDC_DISTRESS_ID", 270, 62, 168, 14, F::DistressId, TypedLimit(F::DistressId)},
    {K::Label, CaptionOf(F::Mmsi), IDC_STATIC, nullptr, 225, 85, 40, 8, F::None, 0},
    {K::Edit, nullptr, IDC_MMSI, "IDC_MMSI", 270, 82, 167, 14, F::Mmsi, TypedLimit(F::Mmsi)},
    {K::Label, CaptionOf(F::Nature), IDC_STATIC, nullptr, 225, 105, 35, 8, F::None, 0},
    {K::DropDown, nullptr, IDC_NATURE, "IDC_NATURE", 270, 102, 168, 100, F::Nature, 0},
    {K::Label, CaptionOf(F::LatDeg), IDC_STATIC, nullptr, 225, 125, 40, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LAT_DEG, "IDC_LAT_DEG", 270, 122, 40, 14, F::LatDeg, TypedLimit(F::LatDeg)},
    {K::Label, "Deg", IDC_STATIC, nullptr, 315, 125, 20, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LAT_MIN, "IDC_LAT_MIN", 335, 122, 40, 14, F::LatMin, TypedLimit(F::LatMin)},
    {K::Label, "Min", IDC_STATIC, nullptr, 380, 125, 20, 8, F::None, 0},
    {K::RadioFirst, "N", IDC_LAT_N, "IDC_LAT_N", 397, 124, 19, 10, F::LatNorth, 0},
    {K::RadioSecond, "S", IDC_LAT_S, "IDC_LAT_S", 422, 124, 20, 10, F::LatSouth, 0},
    {K::Label, CaptionOf(F::LonDeg), IDC_STATIC, nullptr, 225, 145, 45, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LON_DEG, "IDC_LON_DEG", 270, 142, 40, 14, F::LonDeg, TypedLimit(F::LonDeg)},
    {K::Label, "Deg", IDC_STATIC, nullptr, 315, 145, 20, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LON_MIN, "IDC_LON_MIN", 335, 142, 40, 14, F::LonMin, TypedLimit(F::LonMin)},
    {K::Label, "Min", IDC_STATIC, nullptr, 380, 145, 20, 8, F::None, 0},
    {K::RadioFirst, "W", IDC_LON_W, "IDC_LON_W", 397, 144, 20, 10, F::LonWest, 0},
    {K::RadioSecond, "E", IDC_LON_E, "IDC_LON_E", 422, 144, 16, 10, F::LonEast, 0},
    {K::GroupBox, "Geographic Area (Format 102)", IDC_STATIC, nullptr, 215, 180, 232, 90, F::None, 0},
    {K::Label, CaptionOf(F::AreaLat), IDC_STATIC, nullptr, 225, 195, 60, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_LAT, "IDC_AREA_LAT", 290, 192, 40, 14, F::AreaLat, TypedLimit(F::AreaLat)},
    {K::Label, "Deg", IDC_STATIC, nullptr, 335, 195, 20, 8, F::None, 0},
    {K::RadioFirst, "N", IDC_AREA_LAT_N, "IDC_AREA_LAT_N", 355, 194, 19, 10, F::AreaNorth, 0},
    {K::RadioSecond, "S", IDC_AREA_LAT_S, "IDC_AREA_LAT_S", 380, 194, 20, 10, F::AreaSouth, 0},
    {K::Label, CaptionOf(F::AreaLon), IDC_STATIC, nullptr, 225, 215, 60, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_LON, "IDC_AREA_LON", 290, 212, 40, 14, F::AreaLon, TypedLimit(F::AreaLon)},
    {K::Label, "Deg", IDC_STATIC, nullptr, 335, 215, 20, 8, F::None, 0},
    {K::RadioFirst, "W", IDC_AREA_LON_W, "IDC_AREA_LON_W", 355, 214, 20, 10, F::AreaWest, 0},
    {K::RadioSecond, "E", IDC_AREA_LON_E, "IDC_AREA_LON_E", 380, 214, 16, 10, F::AreaEast, 0},
    {K::Label, CaptionOf(F::AreaHeight), IDC_STATIC, nullptr, 225, 235, 55, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_HEIGHT, "IDC_AREA_HEIGHT", 290, 232, 40, 14, F::AreaHeight, TypedLimit(F::AreaHeight)},
    {K::Label, "Deg (N->S)", IDC_STATIC, nullptr, 335, 235, 50, 8, F::None, 0},
    {K::Label, CaptionOf(F::AreaWidth), IDC_STATIC, nullptr, 225, 255, 55, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_WIDTH, "IDC_AREA_WIDTH", 290, 252, 40, 14, F::AreaWidth, TypedLimit(F::AreaWidth)},
    {K::Label, "Deg (W->E)", IDC_STATIC, nullptr, 335, 255, 50, 8, F::None, 0},
    {K::PushButton, "CALL", IDC_CALL, "IDC_CALL", 6, 307, 438, 25, F::None, 0},
    {K::Label, StepsText, IDC_STATIC, nullptr, 6, 233, 200, 35, F::None, 0},
    {K::SymbolLine, SymbolLineTemplateText, IDC_SYMBOLS, "IDC_SYMBOLS", 7, 280, 438, 18, F::None, 0},
};

namespace {

// A control of the other dialogs' details; the line that it starts or belongs to is in
// the dialog only when one of the group's calls reads a field of that line.
struct DetailControl {
  // A control with false here belongs to the nearest earlier one with true, and is shown or left
  // out together with it.
  bool StartsLine;
  DialogControlTemplate Control;  // Y from the top of its line
};

// Columns of the lines, as the distress dialog's: labels, then the fields.
constexpr int LabelX = 225;
// Labels end at 295, five units short of the fields.
constexpr int LabelWidth = 70;
constexpr int FieldX = 300;
// Fields end at 437, the right edge that the distress dialog's identity edit has (270 + 167).
constexpr int FieldWidth = 137;
// An edit at 0 in its line lands at 42 and its label at 45, the same heights as the first line of
// the distress dialog.
constexpr int LineTop = 42;
constexpr int LinePitch = 20;

// Starting 3 down centres the 8-high label on a 14-high edit (3 + 8 + 3). The label carries no
// field itself; the controls after it say what the line is for.
constexpr DetailControl Caption(F field) {
  return {true, {K::Label, CaptionOf(field), IDC_STATIC, nullptr, LabelX, 3, LabelWidth, 8, F::None, 0}};
}
constexpr DetailControl Unit(const char* text, int x, int width) {
  return {false, {K::Label, text, IDC_STATIC, nullptr, x, 3, width, 8, F::None, 0}};
}
// The defaults span the whole field column; lines with several edits pass their own position and
// width.
constexpr DetailControl Edit(int id, const char* name, F field, int x = FieldX, int width = FieldWidth) {
  return {false, {K::Edit, nullptr, id, name, x, 0, width, 14, field, TypedLimit(field)}};
}
// An editable list takes typed text as an edit does.
constexpr DetailControl List(K kind, int id, const char* name, F field) {
  // A plain drop-down list takes no typing, hence 0.
  const int limit = kind == K::EditableDropDown ? TypedLimit(field) : 0;
  return {false, {kind, nullptr, id, name, FieldX, 0, FieldWidth, 100, field, limit}};
}
// The pair stands at 405 and 425, each 18 wide, so the second ends at 443, inside the frame's
// right edge at 447.
constexpr DetailControl Radio(K kind, const char* text, int id, const char* name, F field, int x) {
  return {false, {kind, text, id, name, x, 2, 18, 10, field, 0}};
}

// In the order in which the details are checked, so that the first refusal of a pick names
// the topmost refused field.
constexpr DetailControl DetailControls[] = {
    Caption(F::SelfId),
    Edit(IDC_SELF_ID, "IDC_SELF_ID", F::SelfId),
    Caption(F::CalledId),
    Edit(IDC_CALLED_ID, "IDC_CALLED_ID", F::CalledId),
    Caption(F::GroupId),
    Edit(IDC_GROUP_ID, "IDC_GROUP_ID", F::GroupId),
    Caption(F::CoastId),
    Edit(IDC_COAST_ID, "IDC_COAST_ID", F::CoastId),
    Caption(F::LatDeg),
    Edit(IDC_LAT_DEG, "IDC_LAT_DEG", F::LatDeg, 300, 30),
    Unit("Deg", 334, 18),
    Edit(IDC_LAT_MIN, "IDC_LAT_MIN", F::LatMin, 354, 30),
    Unit("Min", 388, 16),
    Radio(K::RadioFirst, "N", IDC_LAT_N, "IDC_LAT_N", F::LatNorth, 405),
    Radio(K::RadioSecond, "S", IDC_LAT_S, "IDC_LAT_S", F::LatSouth, 425),
    Caption(F::LonDeg),
    Edit(IDC_LON_DEG, "IDC_LON_DEG", F::LonDeg, 300, 30),
    Unit("Deg", 334, 18),
    Edit(IDC_LON_MIN, "IDC_LON_MIN", F::LonMin, 354, 30),
    Unit("Min", 388, 16),
    Radio(K::RadioFirst, "W", IDC_LON_W, "IDC_LON_W", F::LonWest, 405),
    Radio(K::RadioSecond, "E", IDC_LON_E, "IDC_LON_E", F::LonEast, 425),
    {true, {K::CheckBox, FindDetailsField(F::Refuse)->Label, IDC_REFUSE, "IDC_REFUSE", FieldX, 2, FieldWidth, 10, F::Refuse, 0}},
    Caption(F::Mode),
    List(K::DropDown, IDC_MODE, "IDC_MODE", F::Mode),
    Caption(F::Category),
    List(K::DropDown, IDC_CATEGORY, "IDC_CATEGORY", F::Category),
    Caption(F::Reason),
    List(K::DropDown, IDC_REASON, "IDC_REASON", F::Reason),
    Caption(F::Channel),
    List(K::EditableDropDown, IDC_CHANNEL, "IDC_CHANNEL", F::Channel),
    Caption(F::TxChannel),
    List(K::EditableDropDown, IDC_TX_CHANNEL, "IDC_TX_CHANNEL", F::TxChannel),
    Caption(F::Number),
    Edit(IDC_NUMBER, "IDC_NUMBER", F::Number),
    Caption(F::DurationHours),
    Edit(IDC_DURATION_HOURS, "IDC_DURATION_HOURS", F::DurationHours, 300, 24),
    Unit("h", 328, 10),
    Edit(IDC_DURATION_MINUTES, "IDC_DURATION_MINUTES", F::DurationMinutes, 342, 24),
    Unit("min", 370, 16),
    Edit(IDC_DURATION_SECONDS, "IDC_DURATION_SECONDS", F::DurationSeconds, 390, 24),
    Unit("s", 418, 10),
};
constexpr int DetailControlCount = sizeof DetailControls / sizeof DetailControls[0];

// Labels and units are skipped, and the remaining field values must strictly rise, so a field
// listed twice fails as well as one out of order. A misplaced line then stops the build.
constexpr bool InCheckingOrder() {
  int last = 0;
  for (const DetailControl& c : DetailControls) {
    if (c.Control.Field == F::None) continue;
    if (static_cast<int>(c.Control.Field) <= last) return false;
    last = static_cast<int>(c.Control.Field);
  }
  return true;
}
static_assert(InCheckingOrder(), "the lines stand in the order of DetailsFields");

struct GroupDialog {
  int Id;
  const char* Caption;
};

// Indexed by the value of CallGroup, so the rows must keep the order of that enumeration. LayOut
// is not run for the first row, but it holds the others at their index.
constexpr GroupDialog GroupDialogs[CallGroupCount] = {
    {IDD_DISTRESS, DistressDialogCaption},
    {IDD_URGENCY_SAFETY, "DSC URGENCY AND SAFETY CONTROL"},
    {IDD_ROUTINE, "DSC ROUTINE GROUP AND INDIVIDUAL CONTROL"},
    {IDD_AUTO_VHF, "DSC AUTO VHF CONTROL"},
};

// Dialog.Controls points into this object's own Controls, so a copy would still refer to the
// original's array. It has to be filled and used in place.
struct BuiltTemplate {
  DialogControlTemplate Controls[MaxDialogControls];
  DialogTemplate Dialog;
};

// What the calls of `group` read, over its catalogue rows.
std::uint32_t ReadByGroup(CallGroup group) {
  // One bit mask gathers the rows: a detail counts as soon as a single call of the group reads it.
  // A group without rows gives 0 and so gets no lines.
  std::uint32_t reads = 0;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Group == group) reads |= DetailsReadBy(row);
  }
  return reads;
}

// What the line that starts at DetailControls[first] shows.
std::uint32_t ReadByLine(int first) {
  std::uint32_t reads = 0;
  // The first control is let through although it starts a line; the next one that starts a line
  // ends the loop. From the latitude caption this covers degrees, minutes, N and S, so reading one
  // of them brings in the whole line.
  for (int i = first; i < DetailControlCount && (i == first || !DetailControls[i].StartsLine); ++i) {
    reads |= DetailsFieldReadBy(DetailControls[i].Control.Field);
  }
  return reads;
}

// Builds one dialog in `built`, appending in tab order. With all fourteen lines shown it would
// hold 47 controls, within the 64 of MaxDialogControls.
void LayOut(CallGroup group, BuiltTemplate& built) {
  DialogControlTemplate* c = built.Controls;
  int n = 0;
  c[n++] = DistressTemplate[0];  // the tree
  // The frame's place is kept because its height is known only once the lines have been counted.
  const int box = n;
  c[n++] = DistressTemplate[1];  // "Message Details"
  const std::uint32_t reads = ReadByGroup(group);
  int lines = 0;
  bool shown = false;
  for (int i = 0; i < DetailControlCount; ++i) {
    if (DetailControls[i].StartsLine) {
      // Decided at the start of a line and kept for the controls that follow it. The table's first
      // row starts a line, so the value is set before it is used.
      shown = (ReadByLine(i) & reads) != 0;
      if (shown) ++lines;
    }
    if (!shown) continue;
    c[n] = DetailControls[i].Control;
    // Only shown lines are counted, so hidden ones leave no gap. On the third shown line an edit
    // goes to 42 + 20 * 2 = 82 and its label to 85.
    c[n].Y += LineTop + LinePitch * (lines - 1);
    ++n;
  }
  // As high as the distress dialog's frame is for its six lines.
  c[box].Height = LinePitch * lines + 26;
  // These keep the distress dialog's positions whatever the frame's height. The frame starts at 25
  // and the symbol line at 280, so eleven lines (height 246, down to 271) are the most that fit
  // above it.
  for (int i = DistressControlCount - 3; i < DistressControlCount; ++i) c[n++] = DistressTemplate[i];

  const GroupDialog& dialog = GroupDialogs[static_cast<int>(group)];
  built.Dialog = DialogTemplate{dialog.Id,         group, dialog.Caption, DistressDialogWidthDlu,
                                DistressDialogHeightDlu, built.Controls, n};
}

}  // namespace

const DialogTemplate& CallDialogTemplate(CallGroup group) {
  static const DialogTemplate distress{IDD_DISTRESS,           CallGroup::Distress,
                                       DistressDialogCaption,  DistressDialogWidthDlu,
                                       DistressDialogHeightDlu, DistressTemplate,
                                       DistressControlCount};
  // The lambda returns a pointer to its static array, not a copy, so the control pointers inside
  // stay valid. The language runs the initialisation once, on the first call, and references given
  // out hold until the program ends.
  static const auto others = [] {
    static BuiltTemplate built[CallGroupCount];
    // Starts at 1 because the distress dialog has its fixed template; element 0 stays zeroed and
    // is not handed out.
    for (int g = 1; g < CallGroupCount; ++g) LayOut(static_cast<CallGroup>(g), built[g]);
    return built;
  }();
  const int g = static_cast<int>(group);
  // A value outside the enumeration gets the distress template instead of an index past the array.
  return g <= 0 || g >= CallGroupCount ? distress : others[g].Dialog;
}

const DialogControlTemplate* FindTemplateControl(const DialogTemplate& dialog, int id) {
  // Labels and frames all share this number, so it identifies no single control and a search would
  // merely give the first of them.
  if (id == IDC_STATIC) return nullptr;
  for (int i = 0; i < dialog.ControlCount; ++i) {
    if (dialog.Controls[i].Id == id) return &dialog.Controls[i];
  }
  return nullptr;
}

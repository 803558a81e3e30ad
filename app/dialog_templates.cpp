// The rows of IDD_DISTRESS, and the layout of the other three dialogs: the distress
// dialog's frame, tree, CALL and symbol line around one line of controls for each detail
// that the group's calls read.
#include "app/dialog_templates.h"

namespace {
using K = DialogControlKind;
using F = DetailsField;
}  // namespace

const DialogControlTemplate DistressTemplate[DistressControlCount] = {
    {K::Tree, nullptr, IDC_TREE_TYPE_OF_COM, "IDC_TREE_TYPE_OF_COM", 7, 25, 200, 200, F::None, 0},
    {K::GroupBox, "Message Details", IDC_STATIC, nullptr, 215, 25, 232, 146, F::None, 0},
    {K::Label, "Self ID:", IDC_STATIC, nullptr, 225, 45, 40, 8, F::None, 0},
    {K::Edit, nullptr, IDC_SELF_ID, "IDC_SELF_ID", 270, 42, 167, 14, F::SelfId, 10},
    {K::Label, "Distress ID:", IDC_STATIC, nullptr, 225, 65, 50, 8, F::None, 0},
    {K::Edit, nullptr, IDC_DISTRESS_ID, "IDC_DISTRESS_ID", 270, 62, 168, 14, F::DistressId, 10},
    {K::Label, "MMSI:", IDC_STATIC, nullptr, 225, 85, 40, 8, F::None, 0},
    {K::Edit, nullptr, IDC_MMSI, "IDC_MMSI", 270, 82, 167, 14, F::Mmsi, 10},
    {K::Label, "Nature:", IDC_STATIC, nullptr, 225, 105, 35, 8, F::None, 0},
    {K::DropDown, nullptr, IDC_NATURE, "IDC_NATURE", 270, 102, 168, 100, F::Nature, 0},
    {K::Label, "Latitude:", IDC_STATIC, nullptr, 225, 125, 40, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LAT_DEG, "IDC_LAT_DEG", 270, 122, 40, 14, F::LatDeg, 2},
    {K::Label, "Deg", IDC_STATIC, nullptr, 315, 125, 20, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LAT_MIN, "IDC_LAT_MIN", 335, 122, 40, 14, F::LatMin, 2},
    {K::Label, "Min", IDC_STATIC, nullptr, 380, 125, 20, 8, F::None, 0},
    {K::RadioFirst, "N", IDC_LAT_N, "IDC_LAT_N", 397, 124, 19, 10, F::LatNorth, 0},
    {K::RadioSecond, "S", IDC_LAT_S, "IDC_LAT_S", 422, 124, 20, 10, F::LatSouth, 0},
    {K::Label, "Longitude:", IDC_STATIC, nullptr, 225, 145, 45, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LON_DEG, "IDC_LON_DEG", 270, 142, 40, 14, F::LonDeg, 3},
    {K::Label, "Deg", IDC_STATIC, nullptr, 315, 145, 20, 8, F::None, 0},
    {K::Edit, nullptr, IDC_LON_MIN, "IDC_LON_MIN", 335, 142, 40, 14, F::LonMin, 2},
    {K::Label, "Min", IDC_STATIC, nullptr, 380, 145, 20, 8, F::None, 0},
    {K::RadioFirst, "W", IDC_LON_W, "IDC_LON_W", 397, 144, 20, 10, F::LonWest, 0},
    {K::RadioSecond, "E", IDC_LON_E, "IDC_LON_E", 422, 144, 16, 10, F::LonEast, 0},
    {K::GroupBox, "Geographic Area (Format 102)", IDC_STATIC, nullptr, 215, 180, 232, 90, F::None, 0},
    {K::Label, "NW Corner Lat:", IDC_STATIC, nullptr, 225, 195, 60, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_LAT, "IDC_AREA_LAT", 290, 192, 40, 14, F::AreaLat, 2},
    {K::Label, "Deg", IDC_STATIC, nullptr, 335, 195, 20, 8, F::None, 0},
    {K::RadioFirst, "N", IDC_AREA_LAT_N, "IDC_AREA_LAT_N", 355, 194, 19, 10, F::AreaNorth, 0},
    {K::RadioSecond, "S", IDC_AREA_LAT_S, "IDC_AREA_LAT_S", 380, 194, 20, 10, F::AreaSouth, 0},
    {K::Label, "NW Corner Lon:", IDC_STATIC, nullptr, 225, 215, 60, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_LON, "IDC_AREA_LON", 290, 212, 40, 14, F::AreaLon, 3},
    {K::Label, "Deg", IDC_STATIC, nullptr, 335, 215, 20, 8, F::None, 0},
    {K::RadioFirst, "W", IDC_AREA_LON_W, "IDC_AREA_LON_W", 355, 214, 20, 10, F::AreaWest, 0},
    {K::RadioSecond, "E", IDC_AREA_LON_E, "IDC_AREA_LON_E", 380, 214, 16, 10, F::AreaEast, 0},
    {K::Label, "Height (Delta Phi):", IDC_STATIC, nullptr, 225, 235, 55, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_HEIGHT, "IDC_AREA_HEIGHT", 290, 232, 40, 14, F::AreaHeight, 2},
    {K::Label, "Deg (N->S)", IDC_STATIC, nullptr, 335, 235, 50, 8, F::None, 0},
    {K::Label, "Width (Delta Phi):", IDC_STATIC, nullptr, 225, 255, 55, 8, F::None, 0},
    {K::Edit, nullptr, IDC_AREA_WIDTH, "IDC_AREA_WIDTH", 290, 252, 40, 14, F::AreaWidth, 2},
    {K::Label, "Deg (W->E)", IDC_STATIC, nullptr, 335, 255, 50, 8, F::None, 0},
    {K::PushButton, "CALL", IDC_CALL, "IDC_CALL", 6, 307, 438, 25, F::None, 0},
    {K::Label, StepsText, IDC_STATIC, nullptr, 6, 233, 200, 35, F::None, 0},
    {K::SymbolLine, SymbolLineTemplateText, IDC_SYMBOLS, "IDC_SYMBOLS", 7, 280, 438, 18, F::None, 0},
};

namespace {

// A control of the other dialogs' details; the line that it starts or belongs to is in
// the dialog only when one of the group's calls reads a field of that line.
struct DetailControl {
  bool StartsLine;
  DialogControlTemplate Control;  // Y from the top of its line
};

// Columns of the lines, as the distress dialog's: labels, then the fields.
constexpr int LabelX = 225;
constexpr int LabelWidth = 70;
constexpr int FieldX = 300;
constexpr int FieldWidth = 137;
constexpr int LineTop = 42;
constexpr int LinePitch = 20;

constexpr DetailControl Caption(const char* text) {
  return {true, {K::Label, text, IDC_STATIC, nullptr, LabelX, 3, LabelWidth, 8, F::None, 0}};
}
constexpr DetailControl Unit(const char* text, int x, int width) {
  return {false, {K::Label, text, IDC_STATIC, nullptr, x, 3, width, 8, F::None, 0}};
}
constexpr DetailControl Edit(int id, const char* name, F field, int limit, int x = FieldX,
                             int width = FieldWidth) {
  return {false, {K::Edit, nullptr, id, name, x, 0, width, 14, field, limit}};
}
constexpr DetailControl List(K kind, int id, const char* name, F field, int limit = 0) {
  return {false, {kind, nullptr, id, name, FieldX, 0, FieldWidth, 100, field, limit}};
}
constexpr DetailControl Radio(K kind, const char* text, int id, const char* name, F field, int x) {
  return {false, {kind, text, id, name, x, 2, 18, 10, field, 0}};
}

// In the order in which the details are checked, so that the first refusal of a pick names
// the topmost refused field.
constexpr DetailControl DetailControls[] = {
    Caption("Self ID:"),
    Edit(IDC_SELF_ID, "IDC_SELF_ID", F::SelfId, 10),
    Caption("Called ID:"),
    Edit(IDC_CALLED_ID, "IDC_CALLED_ID", F::CalledId, 10),
    Caption("Group ID:"),
    Edit(IDC_GROUP_ID, "IDC_GROUP_ID", F::GroupId, 10),
    Caption("Coast station ID:"),
    Edit(IDC_COAST_ID, "IDC_COAST_ID", F::CoastId, 10),
    Caption("Latitude:"),
    Edit(IDC_LAT_DEG, "IDC_LAT_DEG", F::LatDeg, 2, 300, 30),
    Unit("Deg", 334, 18),
    Edit(IDC_LAT_MIN, "IDC_LAT_MIN", F::LatMin, 2, 354, 30),
    Unit("Min", 388, 16),
    Radio(K::RadioFirst, "N", IDC_LAT_N, "IDC_LAT_N", F::LatNorth, 405),
    Radio(K::RadioSecond, "S", IDC_LAT_S, "IDC_LAT_S", F::LatSouth, 425),
    Caption("Longitude:"),
    Edit(IDC_LON_DEG, "IDC_LON_DEG", F::LonDeg, 3, 300, 30),
    Unit("Deg", 334, 18),
    Edit(IDC_LON_MIN, "IDC_LON_MIN", F::LonMin, 2, 354, 30),
    Unit("Min", 388, 16),
    Radio(K::RadioFirst, "W", IDC_LON_W, "IDC_LON_W", F::LonWest, 405),
    Radio(K::RadioSecond, "E", IDC_LON_E, "IDC_LON_E", F::LonEast, 425),
    {true, {K::CheckBox, "Refuse position", IDC_REFUSE, "IDC_REFUSE", FieldX, 2, FieldWidth, 10, F::Refuse, 0}},
    Caption("Mode:"),
    List(K::DropDown, IDC_MODE, "IDC_MODE", F::Mode),
    Caption("Category:"),
    List(K::DropDown, IDC_CATEGORY, "IDC_CATEGORY", F::Category),
    Caption("Reason:"),
    List(K::DropDown, IDC_REASON, "IDC_REASON", F::Reason),
    Caption("Channel:"),
    List(K::EditableDropDown, IDC_CHANNEL, "IDC_CHANNEL", F::Channel, 4),
    Caption("Second channel:"),
    List(K::EditableDropDown, IDC_TX_CHANNEL, "IDC_TX_CHANNEL", F::TxChannel, 4),
    Caption("Telephone number:"),
    Edit(IDC_NUMBER, "IDC_NUMBER", F::Number, 16),
    Caption("Duration:"),
    Edit(IDC_DURATION_HOURS, "IDC_DURATION_HOURS", F::DurationHours, 2, 300, 24),
    Unit("h", 328, 10),
    Edit(IDC_DURATION_MINUTES, "IDC_DURATION_MINUTES", F::DurationMinutes, 2, 342, 24),
    Unit("min", 370, 16),
    Edit(IDC_DURATION_SECONDS, "IDC_DURATION_SECONDS", F::DurationSeconds, 2, 390, 24),
    Unit("s", 418, 10),
};
constexpr int DetailControlCount = sizeof DetailControls / sizeof DetailControls[0];

struct GroupDialog {
  int Id;
  const char* Caption;
};

constexpr GroupDialog GroupDialogs[CallGroupCount] = {
    {IDD_DISTRESS, DistressDialogCaption},
    {IDD_URGENCY_SAFETY, "DSC URGENCY AND SAFETY CONTROL"},
    {IDD_ROUTINE, "DSC ROUTINE GROUP AND INDIVIDUAL CONTROL"},
    {IDD_AUTO_VHF, "DSC AUTO VHF CONTROL"},
};

struct BuiltTemplate {
  DialogControlTemplate Controls[MaxDialogControls];
  DialogTemplate Dialog;
};

// What the calls of `group` read, over its catalogue rows.
std::uint32_t ReadByGroup(CallGroup group) {
  std::uint32_t reads = 0;
  for (const CallCatalogueRow& row : CallCatalogue) {
    if (row.Group == group) reads |= DetailsReadBy(row);
  }
  return reads;
}

// What the line that starts at DetailControls[first] shows.
std::uint32_t ReadByLine(int first) {
  std::uint32_t reads = 0;
  for (int i = first; i < DetailControlCount && (i == first || !DetailControls[i].StartsLine); ++i) {
    reads |= DetailsFieldReadBy(DetailControls[i].Control.Field);
  }
  return reads;
}

void LayOut(CallGroup group, BuiltTemplate& built) {
  DialogControlTemplate* c = built.Controls;
  int n = 0;
  c[n++] = DistressTemplate[0];  // the tree
  const int box = n;
  c[n++] = DistressTemplate[1];  // "Message Details"
  const std::uint32_t reads = ReadByGroup(group);
  int lines = 0;
  bool shown = false;
  for (int i = 0; i < DetailControlCount; ++i) {
    if (DetailControls[i].StartsLine) {
      shown = (ReadByLine(i) & reads) != 0;
      if (shown) ++lines;
    }
    if (!shown) continue;
    c[n] = DetailControls[i].Control;
    c[n].Y += LineTop + LinePitch * (lines - 1);
    ++n;
  }
  // As high as the distress dialog's frame is for its six lines.
  c[box].Height = LinePitch * lines + 26;
  for (int i = DistressControlCount - 3; i < DistressControlCount; ++i) c[n++] = DistressTemplate[i];

  const GroupDialog& dialog = GroupDialogs[static_cast<int>(group)];
  built.Dialog = DialogTemplate{dialog.Id,         group, dialog.Caption, DistressDialogWidthDlu,
                                DistressDialogHeightDlu, built.Controls, n};
}

}  // namespace

std::uint32_t DetailsFieldReadBy(DetailsField field) {
  switch (field) {
    case F::None:
      return 0;
    case F::SelfId:
      return ReadsSelfId;
    case F::DistressId:
      return ReadsDistressId;
    case F::Mmsi:
      return ReadsMmsi;
    case F::Nature:
      return ReadsNature;
    case F::LatDeg:
    case F::LatMin:
    case F::LatNorth:
    case F::LatSouth:
    case F::LonDeg:
    case F::LonMin:
    case F::LonWest:
    case F::LonEast:
      return ReadsPosition;
    case F::AreaLat:
    case F::AreaNorth:
    case F::AreaSouth:
    case F::AreaLon:
    case F::AreaWest:
    case F::AreaEast:
    case F::AreaHeight:
    case F::AreaWidth:
      return ReadsArea;
    case F::CalledId:
      return ReadsCalledId;
    case F::GroupId:
      return ReadsGroupId;
    case F::CoastId:
      return ReadsCoastId;
    case F::Mode:
      return ReadsMode;
    case F::Category:
      return ReadsCategory;
    case F::Reason:
      return ReadsReason;
    case F::Channel:
      return ReadsChannel;
    case F::TxChannel:
      return ReadsTxChannel;
    case F::Refuse:
      return ReadsRefuse;
    case F::Number:
      return ReadsNumber;
    case F::DurationHours:
    case F::DurationMinutes:
    case F::DurationSeconds:
      return ReadsDuration;
  }
  return 0;
}

const DialogTemplate& CallDialogTemplate(CallGroup group) {
  static const DialogTemplate distress{IDD_DISTRESS,           CallGroup::Distress,
                                       DistressDialogCaption,  DistressDialogWidthDlu,
                                       DistressDialogHeightDlu, DistressTemplate,
                                       DistressControlCount};
  static const auto others = [] {
    static BuiltTemplate built[CallGroupCount];
    for (int g = 1; g < CallGroupCount; ++g) LayOut(static_cast<CallGroup>(g), built[g]);
    return built;
  }();
  const int g = static_cast<int>(group);
  return g <= 0 || g >= CallGroupCount ? distress : others[g].Dialog;
}

const DialogControlTemplate* FindTemplateControl(const DialogTemplate& dialog, int id) {
  if (id == IDC_STATIC) return nullptr;
  for (int i = 0; i < dialog.ControlCount; ++i) {
    if (dialog.Controls[i].Id == id) return &dialog.Controls[i];
  }
  return nullptr;
}

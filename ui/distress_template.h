// The template of the distress call dialog IDD_DISTRESS: its caption, font and size, and
// its 44 controls in tab order with their IDs and their rectangles in dialog units.
#pragma once

inline constexpr int IDD_DISTRESS = 103;
inline constexpr char DistressDialogCaption[] = "DSC DISTRESS CONTROL";
inline constexpr char DistressDialogFontFamily[] = "MS Shell Dlg";
// 8 points at the 96 dots per inch the program is drawn at.
inline constexpr int DistressDialogFontPixels = 11;
inline constexpr int DistressDialogWidthDlu = 453;
inline constexpr int DistressDialogHeightDlu = 337;

inline constexpr int IDC_STATIC = -1;
inline constexpr int IDC_SYMBOLS = 1001;
inline constexpr int IDC_CALL = 3008;
inline constexpr int IDC_TREE_TYPE_OF_COM = 3105;
inline constexpr int IDC_SELF_ID = 4001;
inline constexpr int IDC_DISTRESS_ID = 4002;
inline constexpr int IDC_MMSI = 4003;
inline constexpr int IDC_NATURE = 4004;
inline constexpr int IDC_LAT_DEG = 4005;
inline constexpr int IDC_LAT_MIN = 4006;
inline constexpr int IDC_LAT_N = 4007;
inline constexpr int IDC_LAT_S = 4008;
inline constexpr int IDC_LON_DEG = 4009;
inline constexpr int IDC_LON_MIN = 4010;
inline constexpr int IDC_LON_W = 4011;
inline constexpr int IDC_LON_E = 4012;
inline constexpr int IDC_AREA_LAT = 4100;
inline constexpr int IDC_AREA_LAT_N = 4117;
inline constexpr int IDC_AREA_LAT_S = 4118;
inline constexpr int IDC_AREA_LON = 4119;
inline constexpr int IDC_AREA_LON_W = 4120;
inline constexpr int IDC_AREA_LON_E = 4121;
inline constexpr int IDC_AREA_HEIGHT = 4122;
inline constexpr int IDC_AREA_WIDTH = 4123;

enum class DialogControlKind {
  Tree,         // call-type tree: lines, buttons, selection shown without focus
  GroupBox,     // a frame with a title; the controls over it are its siblings
  Label,        // left-aligned static text
  Edit,         // single-line edit with a border
  DropDown,     // drop-down list, not sorted; the height includes the open list
  RadioFirst,   // first radio button of a pair
  RadioSecond,  // second radio button of a pair
  PushButton,   // not a default button
  SymbolLine,   // sunken static text line
};

struct DialogControlTemplate {
  DialogControlKind Kind;
  const char* Caption;  // nullptr for none
  int Id;
  const char* Name;  // the IDC_ name; nullptr for IDC_STATIC
  int X, Y, Width, Height;  // dialog units
};

inline constexpr int DistressControlCount = 44;
extern const DialogControlTemplate DistressTemplate[DistressControlCount];

// The root of the call-type tree is the distress group's tree root in the call catalogue;
// the branches and leaves below it are its call types in the order of their values, under
// their group captions.

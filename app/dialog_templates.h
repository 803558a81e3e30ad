// The templates of the four call-group dialogs, for any toolkit: caption, size, controls
// in tab order with IDs, names and rectangles in dialog units, and the field each edits with
// its limit. The distress one is fixed; the others hold the fields their calls read.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/details_fields.h"

inline constexpr int IDD_DISTRESS = 103;
inline constexpr int IDD_URGENCY_SAFETY = 104;
inline constexpr int IDD_ROUTINE = 105;
inline constexpr int IDD_AUTO_VHF = 106;

// Every dialog's font, and the distress dialog's caption and size.
inline constexpr char DialogFontFamily[] = "MS Shell Dlg";
inline constexpr int DialogFontPoints = 8;
inline constexpr char DistressDialogCaption[] = "DSC DISTRESS CONTROL";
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
inline constexpr int IDC_CALLED_ID = 4013;
inline constexpr int IDC_GROUP_ID = 4014;
inline constexpr int IDC_COAST_ID = 4015;
inline constexpr int IDC_MODE = 4016;
inline constexpr int IDC_CATEGORY = 4017;
inline constexpr int IDC_REASON = 4018;
inline constexpr int IDC_CHANNEL = 4019;
inline constexpr int IDC_TX_CHANNEL = 4020;
inline constexpr int IDC_REFUSE = 4021;
inline constexpr int IDC_NUMBER = 4022;
inline constexpr int IDC_DURATION_HOURS = 4023;
inline constexpr int IDC_DURATION_MINUTES = 4024;
inline constexpr int IDC_DURATION_SECONDS = 4025;
inline constexpr int IDC_AREA_LAT = 4100;
inline constexpr int IDC_AREA_LAT_N = 4117;
inline constexpr int IDC_AREA_LAT_S = 4118;
inline constexpr int IDC_AREA_LON = 4119;
inline constexpr int IDC_AREA_LON_W = 4120;
inline constexpr int IDC_AREA_LON_E = 4121;
inline constexpr int IDC_AREA_HEIGHT = 4122;
inline constexpr int IDC_AREA_WIDTH = 4123;

enum class DialogControlKind {
  Tree,              // call-type tree: lines, buttons, selection shown without focus
  GroupBox,          // a frame with a title; the controls over it are its siblings
  Label,             // left-aligned static text
  Edit,              // single-line edit with a border
  DropDown,          // drop-down list, not sorted; the height includes the open list
  EditableDropDown,  // drop-down list with an edit; the typed text is the field's text
  RadioFirst,        // first radio button of a pair
  RadioSecond,       // second radio button of a pair
  CheckBox,          // a check box with its caption
  PushButton,        // not a default button
  SymbolLine,        // sunken static text line
};

struct DialogControlTemplate {
  DialogControlKind Kind;
  const char* Caption;  // nullptr for none
  int Id;
  const char* Name;  // the IDC_ name; nullptr for IDC_STATIC
  int X, Y, Width, Height;  // dialog units
  DetailsField Field;  // what the control shows; None for the others
  int Limit;           // characters the operator can type into an edit (TypedLimit); 0 for
                       // the others
};

struct DialogTemplate {
  int Id;  // IDD_...
  CallGroup Group;
  const char* Caption;
  int WidthDlu, HeightDlu;
  const DialogControlTemplate* Controls;  // in tab order
  int ControlCount;
};

inline constexpr int DistressControlCount = 44;
extern const DialogControlTemplate DistressTemplate[DistressControlCount];

// The most controls a template holds.
inline constexpr int MaxDialogControls = 64;

// The template of `group`'s dialog. The distress dialog's is DistressTemplate; each of the
// others holds, under its tree, a row of controls for every detail that one of its calls
// reads (DetailsReadBy over its catalogue rows), in the order the details are checked.
// Laid out on the first call.
const DialogTemplate& CallDialogTemplate(CallGroup group);

// The control of `dialog` numbered `id`, or nullptr. IDC_STATIC finds nothing.
const DialogControlTemplate* FindTemplateControl(const DialogTemplate& dialog, int id);

// The text of the symbol line before the first pick, and the three steps under the tree.
inline constexpr char SymbolLineTemplateText[] = "Symbols";
inline constexpr char StepsText[] =
    "Step 1: Fill in message details\nStep2: Select Message Type from Tree\nStep3: Press Call Button";

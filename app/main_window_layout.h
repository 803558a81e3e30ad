// The main window "Dashboard" for any toolkit: its title and size, its control numbers and
// the layout table from which a front end builds its controls, in this order, and the two
// controls of the UTC clock that follow them.
#pragma once

inline constexpr char MainWindowTitle[] =
    "KOVRA DSC Modulation Generator : Recommendation ITU - R M.493 - 16 (12 / 2023)";
inline constexpr int MainWindowOuterWidth = 645;
inline constexpr int MainWindowOuterHeight = 302;
// What the outer size leaves inside a standard frame.
inline constexpr int MainWindowClientWidth = 629;
inline constexpr int MainWindowClientHeight = 263;

inline constexpr int IDC_LEVEL_LABEL = 1073;
inline constexpr int IDC_LEVEL = 1075;
inline constexpr int IDC_MOD_M493 = 2000;
inline constexpr int IDC_MOD_1300 = 2001;
inline constexpr int IDC_MOD_1700 = 2002;
inline constexpr int IDC_MOD_2100 = 2003;
inline constexpr int IDC_MOD_DOTTING = 2004;
inline constexpr int IDC_GROUP_LABEL = 2006;  // both group labels
inline constexpr int IDC_GRP_DISTRESS = 4132;
inline constexpr int IDC_GRP_URGENCY_SAFETY = 4133;
inline constexpr int IDC_GRP_ROUTINE = 4134;
inline constexpr int IDC_GRP_AUTO_VHF = 4135;
inline constexpr int IDC_UTC_LABEL = 4137;
inline constexpr int IDT_CLOCK = 1025;
inline constexpr int ClockIntervalMs = 1000;

inline constexpr int LevelMinimum = 0;
inline constexpr int LevelMaximum = 127;
inline constexpr int LevelStartPosition = 33;

enum class MainWindowControlKind { Separator, Label, ModulationButton, CallGroupButton, Slider };

struct MainWindowControlRow {
  MainWindowControlKind Kind;
  const char* Caption;  // nullptr for none
  int Id;
  const char* Name;  // nullptr for the separators
  int X, Y, Width, Height;  // pixels; a separator's width is the client width less its margins
};

// Left and right of each separator.
inline constexpr int MainWindowSeparatorMargin = 10;

inline constexpr int MainWindowLayoutRows = 16;
extern const MainWindowControlRow MainWindowLayout[MainWindowLayoutRows];

// The UTC clock: the label "UTC" over a bordered display, in pixels of the client area.
struct PixelRect {
  int X, Y, Width, Height;
};
inline constexpr char UtcLabelCaption[] = "UTC";
inline constexpr PixelRect UtcLabelRect{400, 143, 200, 20};
inline constexpr PixelRect ClockDisplayRect{400, 170, 200, 56};
inline constexpr char ClockFontFamily[] = "Segoe UI";
inline constexpr int ClockFontPixels = 40;

// The main window "Dashboard": five modulation buttons, the output level slider, four
// call-group buttons of which "Distress" opens the distress call dialog, and the UTC
// clock. It opens the sound card when first shown, plays the test signals, clears its
// modulation buttons when a buffer has finished and restores the level when it goes.
// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>

class QWidget;

inline constexpr char MainWindowTitle[] =
    "KOVRA DSC Modulation Generator : Recommendation ITU - R M.493 - 16 (12 / 2023)";
// What an outer size of 645 x 302 leaves inside a standard frame.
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
inline constexpr int IDT_CLOCK = 1025;
inline constexpr int ClockIntervalMs = 1000;

inline constexpr int LevelMinimum = 0;
inline constexpr int LevelMaximum = 127;
inline constexpr int LevelStartPosition = 33;

// Builds the main window with its controls and the clock, registers it as the owner of
// the audio output's completion notice, and gives it; it is not shown yet. The start-up
// step runs when it is first shown; deleting it runs the clean-up step. One at a time.
QWidget* CreateMainWindow();

// The main window while it exists, else nullptr.
QWidget* TheMainWindow();

// The output level of a slider position 0 to 127: position * 65535 / 127 in 32-bit
// arithmetic, truncated, of which the low 16 bits.
std::uint16_t LevelFromPosition(int position);

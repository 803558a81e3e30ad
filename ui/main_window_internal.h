// The main window's layout table, for the tests that check the built window against it.
// The window builds its controls from these rows in this order; the UTC clock adds its
// two after them (utc_clock.h).
#pragma once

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

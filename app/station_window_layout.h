// The Station window for any toolkit: its title and size, the button of the main window that
// opens it, its control numbers and the layout table from which a front end builds its
// controls, in this order, and the columns of its two lists.
#pragma once

#include "station/station.h"

inline constexpr char StationWindowTitle[] = "Station";
inline constexpr int StationWindowClientWidth = 900;
inline constexpr int StationWindowClientHeight = 666;

// Beside the call-group buttons of the main window: it opens the Station window.
inline constexpr int IDC_STATION = 4140;

inline constexpr int IDC_STATION_INPUT_LABEL = 5001;
inline constexpr int IDC_STATION_INPUT = 5002;  // the inputs, the default first
inline constexpr int IDC_STATION_METER_LABEL = 5003;
inline constexpr int IDC_STATION_METER = 5004;   // the input's level, MeterFloorDbfs to 0 dBFS
inline constexpr int IDC_STATION_STATUS = 5005;  // the input's and the output's state
inline constexpr int IDC_STATION_SELF_ID_LABEL = 5006;
inline constexpr int IDC_STATION_SELF_ID = 5007;
inline constexpr int IDC_STATION_ROLE = 5008;  // "Ship station", "Coast station"
inline constexpr int IDC_STATION_POSITION_LABEL = 5009;
inline constexpr int IDC_STATION_POSITION = 5010;  // "54 30 N 010 15 E", empty for none
inline constexpr int IDC_STATION_ACK_POLLING = 5011;
inline constexpr int IDC_STATION_ACK_POSITION = 5012;
inline constexpr int IDC_STATION_ACK_TEST = 5013;
inline constexpr int IDC_STATION_APPLY = 5014;
inline constexpr int IDC_STATION_CALLS_LABEL = 5015;
inline constexpr int IDC_STATION_COPY = 5016;
inline constexpr int IDC_STATION_EXPORT_CSV = 5017;
inline constexpr int IDC_STATION_EXPORT_JSON = 5018;
inline constexpr int IDC_STATION_CALLS = 5019;   // the received calls, newest first
inline constexpr int IDC_STATION_RECORD = 5020;  // the selected call's full record
inline constexpr int IDC_STATION_PROCEDURES_LABEL = 5021;
inline constexpr int IDC_STATION_PROCEDURES = 5022;
inline constexpr int IDC_STATION_ABLE = 5023;  // the option buttons, of the selected procedure
inline constexpr int IDC_STATION_ABLE_WITH_CHANGE = 5024;
inline constexpr int IDC_STATION_UNABLE = 5025;
inline constexpr int IDC_STATION_RESEND = 5026;
inline constexpr int IDC_STATION_PAUSE = 5027;
inline constexpr int IDC_STATION_CANCEL = 5028;
inline constexpr int IDC_STATION_END = 5029;
inline constexpr int IDC_STATION_REASON_LABEL = 5030;
inline constexpr int IDC_STATION_REASON = 5031;  // "unable to comply"'s reasons
inline constexpr int IDC_STATION_CHANNEL_LABEL = 5032;
inline constexpr int IDC_STATION_CHANNEL = 5033;  // the channel "able with a change" proposes
inline constexpr int IDC_STATION_ALARM = 5034;    // the alarms sounding, with their reasons
inline constexpr int IDC_STATION_SILENCE = 5035;
inline constexpr int IDC_STATION_ACTIVATE = 5036;
inline constexpr int IDC_STATION_HOLD = 5037;

enum class StationControlKind {
  Label,
  Status,      // a label the window writes (the input's state, the alarms)
  InputList,   // a drop-down list
  RoleList,    // a drop-down list
  ReasonList,  // a drop-down list
  Meter,
  Edit,
  Check,
  Button,
  OptionButton,  // a button for Option of the selected procedure
  CallList,       // a table with StationCallColumns
  ProcedureList,  // a table with StationProcedureColumns
  Record,         // read-only text of several lines
};

struct StationControlRow {
  StationControlKind Kind;
  const char* Caption;  // nullptr for none
  int Id;
  const char* Name;
  int X, Y, Width, Height;  // pixels of the client area
  ProcedureOption Option;   // OptionButton: its option; 0 otherwise
};

inline constexpr int StationLayoutRows = 37;
extern const StationControlRow StationLayout[StationLayoutRows];

// The main window's button that opens the Station window, in its client area.
extern const StationControlRow StationButtonRow;

inline constexpr int StationCallColumnCount = 8;
extern const char* const StationCallColumns[StationCallColumnCount];
inline constexpr int StationProcedureColumnCount = 8;
extern const char* const StationProcedureColumns[StationProcedureColumnCount];

// The role list's entries, in the order of StationRole.
inline constexpr const char* StationRoleCaptions[] = {"Ship station", "Coast station"};

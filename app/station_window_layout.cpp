// The rows of the Station window's layout.
#include "app/station_window_layout.h"

namespace {
using K = StationControlKind;
// Rows that are not an OptionButton carry this zero, so a front end has to look at Kind before it
// uses Option. The plain buttons, such as Apply and Silence, have it too, and only their Id tells
// them apart.
constexpr ProcedureOption NoOption = static_cast<ProcedureOption>(0);
}  // namespace

// This row stays out of StationLayout because its coordinates belong to another window's client
// area: it spans x 330 to 390 and y 216 to 240 there, and it does not count towards
// StationLayoutRows. The values are matched to the fields by position, here and in the table
// below, so a field added or moved among X, Y, Width and Height would shift the numbers without a
// compile error. A const object at namespace scope is local to its source file by default; the
// extern declaration in the included header is what lets other files link to this one and to the
// tables below.
const StationControlRow StationButtonRow{K::Button, "Station", IDC_STATION, "IDC_STATION",
                                         330, 216, 60, 24, NoOption};

// In creation order, which is also the order of the keyboard focus.
const StationControlRow StationLayout[StationLayoutRows] = {
    {K::Label, "Sound input", IDC_STATION_INPUT_LABEL, "IDC_STATION_INPUT_LABEL", 10, 10, 90, 24, NoOption},
    {K::InputList, nullptr, IDC_STATION_INPUT, "IDC_STATION_INPUT", 100, 10, 360, 24, NoOption},
    {K::Label, "Level", IDC_STATION_METER_LABEL, "IDC_STATION_METER_LABEL", 480, 10, 50, 24, NoOption},
    {K::Meter, nullptr, IDC_STATION_METER, "IDC_STATION_METER", 530, 12, 360, 20, NoOption},
    {K::Status, nullptr, IDC_STATION_STATUS, "IDC_STATION_STATUS", 10, 38, 880, 22, NoOption},
    {K::Label, "Self ID", IDC_STATION_SELF_ID_LABEL, "IDC_STATION_SELF_ID_LABEL", 10, 66, 60, 24, NoOption},
    {K::Edit, nullptr, IDC_STATION_SELF_ID, "IDC_STATION_SELF_ID", 70, 66, 100, 24, NoOption},
    {K::RoleList, nullptr, IDC_STATION_ROLE, "IDC_STATION_ROLE", 180, 66, 130, 24, NoOption},
    {K::Label, "Position", IDC_STATION_POSITION_LABEL, "IDC_STATION_POSITION_LABEL", 320, 66, 60, 24, NoOption},
    {K::Edit, nullptr, IDC_STATION_POSITION, "IDC_STATION_POSITION", 380, 66, 160, 24, NoOption},
    {K::Check, "Acknowledge polling", IDC_STATION_ACK_POLLING, "IDC_STATION_ACK_POLLING", 70, 94, 160, 24, NoOption},
    {K::Check, "Acknowledge position requests", IDC_STATION_ACK_POSITION, "IDC_STATION_ACK_POSITION", 230, 94, 220, 24, NoOption},
    {K::Check, "Acknowledge test calls", IDC_STATION_ACK_TEST, "IDC_STATION_ACK_TEST", 450, 94, 180, 24, NoOption},
    {K::Button, "Apply", IDC_STATION_APPLY, "IDC_STATION_APPLY", 810, 80, 80, 26, NoOption},
    {K::Label, "Received calls", IDC_STATION_CALLS_LABEL, "IDC_STATION_CALLS_LABEL", 10, 126, 200, 20, NoOption},
    {K::Button, "Copy", IDC_STATION_COPY, "IDC_STATION_COPY", 580, 122, 90, 24, NoOption},
    {K::Button, "Export CSV", IDC_STATION_EXPORT_CSV, "IDC_STATION_EXPORT_CSV", 675, 122, 100, 24, NoOption},
    {K::Button, "Export JSON", IDC_STATION_EXPORT_JSON, "IDC_STATION_EXPORT_JSON", 780, 122, 110, 24, NoOption},
    {K::CallList, nullptr, IDC_STATION_CALLS, "IDC_STATION_CALLS", 10, 150, 880, 180, NoOption},
    {K::Record, nullptr, IDC_STATION_RECORD, "IDC_STATION_RECORD", 10, 336, 880, 90, NoOption},
    {K::Label, "Procedures", IDC_STATION_PROCEDURES_LABEL, "IDC_STATION_PROCEDURES_LABEL", 10, 432, 200, 20, NoOption},
    {K::ProcedureList, nullptr, IDC_STATION_PROCEDURES, "IDC_STATION_PROCEDURES", 10, 454, 880, 110, NoOption},
    {K::OptionButton, "Able to comply", IDC_STATION_ABLE, "IDC_STATION_ABLE", 10, 570, 130, 26, OptionAble},
    {K::OptionButton, "Able with a change of channel or mode", IDC_STATION_ABLE_WITH_CHANGE, "IDC_STATION_ABLE_WITH_CHANGE", 145, 570, 250, 26, OptionAbleWithChange},
    {K::OptionButton, "Unable to comply", IDC_STATION_UNABLE, "IDC_STATION_UNABLE", 400, 570, 130, 26, OptionUnable},
    {K::OptionButton, "Resend", IDC_STATION_RESEND, "IDC_STATION_RESEND", 535, 570, 80, 26, OptionResend},
    {K::OptionButton, "Pause", IDC_STATION_PAUSE, "IDC_STATION_PAUSE", 620, 570, 70, 26, OptionPause},
    {K::OptionButton, "Cancel the alert", IDC_STATION_CANCEL, "IDC_STATION_CANCEL", 695, 570, 110, 26, OptionCancel},
    {K::OptionButton, "End", IDC_STATION_END, "IDC_STATION_END", 810, 570, 80, 26, OptionEnd},
    {K::Label, "Reason", IDC_STATION_REASON_LABEL, "IDC_STATION_REASON_LABEL", 10, 602, 60, 24, NoOption},
    {K::ReasonList, nullptr, IDC_STATION_REASON, "IDC_STATION_REASON", 70, 602, 330, 24, NoOption},
    {K::Label, "Channel", IDC_STATION_CHANNEL_LABEL, "IDC_STATION_CHANNEL_LABEL", 410, 602, 60, 24, NoOption},
    {K::Edit, nullptr, IDC_STATION_CHANNEL, "IDC_STATION_CHANNEL", 470, 602, 60, 24, NoOption},
    {K::OptionButton, "Make active", IDC_STATION_ACTIVATE, "IDC_STATION_ACTIVATE", 695, 602, 110, 26, OptionActivate},
    {K::OptionButton, "Put on hold", IDC_STATION_HOLD, "IDC_STATION_HOLD", 810, 602, 80, 26, OptionHold},
    {K::Status, nullptr, IDC_STATION_ALARM, "IDC_STATION_ALARM", 10, 634, 790, 24, NoOption},
    {K::Button, "Silence", IDC_STATION_SILENCE, "IDC_STATION_SILENCE", 810, 632, 80, 26, NoOption},
};

// The position in the array is the column's number, from 0 for Time to 7 for Level, so code that
// fills the cells must keep to this order. The size comes from the header: a ninth heading would
// not compile, but a missing one would leave a null pointer at the end without an error. Change
// the count and the headings together.
const char* const StationCallColumns[StationCallColumnCount] = {
    "Time", "From", "To", "Call", "Channel", "Position", "SNR", "Level"};
// The same rules hold here, with a count of its own: both lists happen to have eight columns, but
// either may grow alone. Column numbers do not carry over from one list to the other: Call is
// column 3 among the received calls and column 4 here.
const char* const StationProcedureColumns[StationProcedureColumnCount] = {
    "No.", "Kind", "Stage", "State", "Call", "Peer", "Elapsed", "Reason"};

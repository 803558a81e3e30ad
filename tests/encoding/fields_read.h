// Which call reads which field of the message details, one row per field, written from
// the call layouts: the composer test changes a field and looks for the calls that change,
// the validation test breaks it and looks for the calls that refuse.
#pragma once

#include "encoding/message_details.h"
#include "encoding/utc_time.h"
#include "tests/encoding/call_test_support.h"

struct FieldRow {
  const char* Name;
  // Gives the field another value that a call reading it must show.
  void (*Change)(MessageDetails& details, UtcTime& utc);
  // Gives the field a value that is refused; nullptr where every value is sent.
  void (*Break)(MessageDetails& details);
  const char* Refusal;  // the refusal of Break; nullptr where it depends on the call
  // Call types 1 to 37 in order, x where the call reads the field. Grouped as: distress |
  // all ships | individual urgency and safety | position | test | routine individual |
  // group | automatic VHF.
  const char* ReadBy;
};

// What every row starts from: the defaults with a working channel, so that a second
// channel may be given.
inline MessageDetails FieldBase() {
  MessageDetails d = DefaultDetails();
  CopyField(d.Channel, "16");
  return d;
}

inline const FieldRow FieldRows[] = {
    {"SelfId", [](MessageDetails& d, UtcTime&) { CopyField(d.SelfId, "111111111"); },
     [](MessageDetails& d) { CopyField(d.SelfId, "12345678a"); }, "Self ID must be nine digits",
     "xxxxxxxxxxxxx" "xxxx" "xxxx" "xx" "xx" "xxxxx" "x" "xxxxxx"},
    {"DistressId", [](MessageDetails& d, UtcTime&) { CopyField(d.DistressId, "222222222"); },
     [](MessageDetails& d) { CopyField(d.DistressId, "98765432Z"); },
     "Distress ID must be nine digits",
     ".xx.xxxxxxxxx" "...." "...." ".." ".." "....." "." "......"},
    {"Mmsi", [](MessageDetails& d, UtcTime&) { CopyField(d.Mmsi, "333333333"); },
     [](MessageDetails& d) { CopyField(d.Mmsi, "13579246"); }, "MMSI must be nine digits",
     "....xxx..xxx." "...." "...." ".." ".." "....." "." "......"},
    {"Area", [](MessageDetails& d, UtcTime&) { CopyField(d.AreaHeight, "5"); },
     [](MessageDetails& d) { CopyField(d.AreaHeight, "-1"); },
     "Height (Delta Phi) must not hold a sign",
     ".......x....." "...." "...." ".." ".." "....." "." "......"},
    {"AreaHemisphere", [](MessageDetails& d, UtcTime&) { d.AreaNorth = 1, d.AreaSouth = 0; },
     nullptr, nullptr, ".......x....." "...." "...." ".." ".." "....." "." "......"},
    {"NatureIndex",
     [](MessageDetails& d, UtcTime&) {
       d.NatureIndex = 5;
       CopyField(d.NatureText, NatureOfDistress[5].Caption);
     },
     [](MessageDetails& d) { d.NatureIndex = 12; },
     "Nature must be one of the twelve natures of distress",
     "xx.xx..xxx..x" "...." "...." ".." ".." "....." "." "......"},
    {"Position", [](MessageDetails& d, UtcTime&) { CopyField(d.LonMin, "30"); },
     [](MessageDetails& d) { CopyField(d.LonMin, "-9"); },
     "Longitude minutes must not hold a sign",
     "xxxxxxxxxxxxx" "...." "...." ".x" ".." "....." "." "......"},
    {"UtcTime", [](MessageDetails&, UtcTime& utc) { utc = UtcTime{0, 5, 0}; }, nullptr, nullptr,
     "xxxxxxxxxxxxx" "...." "...." ".x" ".." "....." "." "......"},
    {"CalledId", [](MessageDetails& d, UtcTime&) { CopyField(d.CalledId, "444444444"); },
     [](MessageDetails& d) { CopyField(d.CalledId, "23456789"); }, "Called ID must be nine digits",
     "............." "...." "xxxx" "xx" "xx" "xxxxx" "." ".x.x.x"},
    {"GroupId", [](MessageDetails& d, UtcTime&) { CopyField(d.GroupId, "055555555"); },
     [](MessageDetails& d) { CopyField(d.GroupId, "003456789"); },
     "Group ID must be nine digits, 0 and then 1 to 9",
     "............." "...." "...." ".." ".." "....." "x" "......"},
    {"CoastId", [](MessageDetails& d, UtcTime&) { CopyField(d.CoastId, "006666666"); },
     [](MessageDetails& d) { CopyField(d.CoastId, "023456789"); },
     "Coast station ID must be nine digits beginning with 00",
     "............." "...." "...." ".." ".." "....." "." "x.x.x."},
    {"Channel", [](MessageDetails& d, UtcTime&) { CopyField(d.Channel, "72"); },
     [](MessageDetails& d) { CopyField(d.Channel, "29"); },
     "Channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those",
     "............." "xxxx" "xxxx" ".." ".." "xxx.." "x" "xxxxx."},
    {"TxChannel", [](MessageDetails& d, UtcTime&) { CopyField(d.TxChannel, "18"); },
     [](MessageDetails& d) { CopyField(d.TxChannel, "29"); },
     "Second channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those",
     "............." "xxxx" "xxxx" ".." ".." "xxx.." "x" "......"},
    {"Mode", [](MessageDetails& d, UtcTime&) { d.Mode = ModeDuplexTelephony; },
     [](MessageDetails& d) { d.Mode = 103; }, nullptr,
     "............." "xx.." "xx.." ".." ".." "xx..." "x" "xxx..."},
    {"Category", [](MessageDetails& d, UtcTime&) { d.Category = CategoryUrgency; },
     [](MessageDetails& d) { d.Category = 100; }, "Category must be safety or urgency",
     "............." "...." "..xx" ".." ".." "....." "." "......"},
    {"Reason", [](MessageDetails& d, UtcTime&) { d.Reason = 105; },
     [](MessageDetails& d) { d.Reason = 110; }, "Reason must be 100 to 109",
     "............." "...." "...x" ".." ".." "..x.." "." "...x.."},
    {"Refuse", [](MessageDetails& d, UtcTime&) { d.Refuse = 1; }, nullptr, nullptr,
     "............." "...." "...." ".x" ".." "....." "." "......"},
    {"Number", [](MessageDetails& d, UtcTime&) { CopyField(d.Number, "5"); },
     [](MessageDetails& d) { CopyField(d.Number, ""); }, "Telephone number must be 1 to 16 digits",
     "............." "...." "...." ".." ".." "....." "." "xxxxxx"},
    {"Duration", [](MessageDetails& d, UtcTime&) { CopyField(d.DurationMinutes, "07"); },
     [](MessageDetails& d) { CopyField(d.DurationMinutes, "60"); },
     "Duration minutes must be 0 to 59",
     "............." "...." "...." ".." ".." "....." "." ".....x"},
};

// The call catalogue: every VHF call the program sends, a row per call type, with its
// group, captions, name, format specifier, the fields it sends in their order and its
// end-of-sequence character. The composer, the refusal of details, the command line's
// names and help, the dialog trees and the decoder all read this one table.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"
#include "encoding/symbol_vocabulary.h"

enum class CallType : std::int32_t {
  None = 0,
  // Distress
  AlertDistressRt = 1,
  AckDistressRt = 2,
  AckDistressEpirb = 3,
  AckSelfCancel = 4,
  RelayIndividualRt = 5,
  RelayMobIndividual = 6,
  RelayMobGroup = 7,
  RelayGeographicArea = 8,
  RelayAllShips = 9,
  RelayAckIndividualRt = 10,
  RelayAckMobGroup = 11,
  RelayAckMobIndividual = 12,
  RelayAckAllShips = 13,
  // Urgency and safety
  AllShipsUrgency = 14,
  AllShipsSafety = 15,
  MedicalTransports = 16,
  NeutralCraft = 17,
  IndividualUrgency = 18,
  IndividualSafety = 19,
  UrgencySafetyAck = 20,
  UrgencySafetyUnable = 21,
  PositionRequest = 22,
  PositionReply = 23,
  TestCall = 24,
  TestAck = 25,
  // Routine group and individual
  RoutineIndividual = 26,
  RoutineAck = 27,
  RoutineUnable = 28,
  Polling = 29,
  PollingAck = 30,
  RoutineGroup = 31,
  // Automatic VHF
  AutoVhfRequest = 32,
  AutoVhfAck = 33,
  AutoVhfStartOfCall = 34,
  AutoVhfUnable = 35,
  AutoVhfEndOfCallRequest = 36,
  AutoVhfEndOfCallAck = 37,
};

inline constexpr int CallTypeCount = 37;
inline constexpr int DistressCallTypeCount = 13;

// The main window's four call-group buttons, each opening the dialog of its calls.
enum class CallGroup : std::int32_t { Distress, UrgencySafety, Routine, AutoVhf };
inline constexpr int CallGroupCount = 4;

struct CallGroupInfo {
  const char* Name;      // "Urgency and Safety"
  const char* TreeRoot;  // the root of its dialog's call-type tree
};

extern const CallGroupInfo CallGroups[CallGroupCount];

// What stands in one place of a call, from the address after the format specifiers up to
// the end-of-sequence character. Each takes a fixed number of symbols except Number.
enum class CallField : std::uint8_t {
  End = 0,           // no more fields
  Symbol,            // the row's fixed symbol
  SelfId,            // 5: the own identity
  DistressId,        // 5: the ship in distress
  SelfAsDistressId,  // 5: the own identity in the place of the distress identity
  Mmsi,              // 5: the called station or group of a distress relay
  Area,              // 5: the geographic area
  CalledId,          // 5: the called station
  GroupId,           // 5: the called group
  CoastId,           // 5: the coast station
  Nature,            // 1: the chosen nature of distress
  Position,          // 5: the distress position; UnknownPosition five times when unknown
  Time,              // 2: hour and minute of the call's UTC time; UnknownTime twice, no position
  Mode,              // 1: the chosen first telecommand
  Category,          // 1: the chosen category of an acknowledgement
  Reason,            // 1: the reason for "unable to comply"
  Channels,          // 6: working channel and second channel, NoInformation each when none
  Channel,           // 3: working channel alone, NoInformation when none
  NoChannel,         // 6: NoInformation six times, where a call has no channel
  ReplyPosition,     // 6: the position and NoInformation, or NoInformation six times when refused
  ReplyTime,         // 2: the time of the position, or UnknownTime twice when refused or unknown
  Number,            // 2 to 9: odd/even indicator and the telephone number's digits
  Duration,          // 3: hours, minutes, seconds
};

// The symbols a field takes; Number takes at most this many.
constexpr int CallFieldWidth(CallField field) {
  switch (field) {
    case CallField::End:
      return 0;
    case CallField::Symbol:
    case CallField::Nature:
    case CallField::Mode:
    case CallField::Category:
    case CallField::Reason:
      return 1;
    case CallField::Time:
    case CallField::ReplyTime:
      return 2;
    case CallField::Channel:
    case CallField::Duration:
      return 3;
    case CallField::SelfId:
    case CallField::DistressId:
    case CallField::SelfAsDistressId:
    case CallField::Mmsi:
    case CallField::Area:
    case CallField::CalledId:
    case CallField::GroupId:
    case CallField::CoastId:
    case CallField::Position:
      return 5;
    case CallField::Channels:
    case CallField::NoChannel:
    case CallField::ReplyPosition:
      return 6;
    case CallField::Number:
      return 9;
  }
  return 0;
}

struct CallPart {
  CallField Field;
  DscSymbol Symbol;  // for CallField::Symbol
};

inline constexpr int MaxCallParts = 10;
// What the composer's result holds.
inline constexpr int MaxCallSymbols = 32;

// The modes a call's Mode field may take, as a set.
inline constexpr std::uint8_t AllowsTelephony = 1;
inline constexpr std::uint8_t AllowsDuplex = 2;
inline constexpr std::uint8_t AllowsData = 4;

// Whether a Mode field that allows the set `modes` may send the first telecommand `mode`:
// ModeTelephony, ModeDuplexTelephony and ModeData each where its Allows... bit is in the set.
bool AllowsMode(std::uint8_t modes, std::int32_t mode);

struct CallCatalogueRow {
  CallType Type;
  const char* Enumerator;    // "AlertDistressRt"
  CallGroup Group;
  const char* GroupCaption;  // the branch of its group's tree: "A1-4.1 ALERT"
  const char* Caption;       // the leaf: "Distress (RT)"
  DscSymbol Format;          // sent twice, first
  CallPart Parts[MaxCallParts];  // in the order sent; CallField::End after the last
  DscSymbol Eos;             // then EOS, ECC, EOS, EOS close the call
  std::uint8_t Modes;        // for a Mode field: the Allows... set
};

// Row v - 1 is call type v.
extern const CallCatalogueRow CallCatalogue[CallTypeCount];

// The row of `type`, or nullptr for a value outside 1 to CallTypeCount.
const CallCatalogueRow* FindCall(CallType type);

// The details a call reads, as a set of these.
enum DetailFlag : std::uint32_t {
  ReadsSelfId = 1u << 0,
  ReadsDistressId = 1u << 1,
  ReadsMmsi = 1u << 2,
  ReadsNature = 1u << 3,
  ReadsPosition = 1u << 4,
  ReadsArea = 1u << 5,
  ReadsCalledId = 1u << 6,
  ReadsGroupId = 1u << 7,
  ReadsCoastId = 1u << 8,
  ReadsMode = 1u << 9,
  ReadsCategory = 1u << 10,
  ReadsReason = 1u << 11,
  ReadsChannel = 1u << 12,
  ReadsTxChannel = 1u << 13,
  ReadsRefuse = 1u << 14,
  ReadsNumber = 1u << 15,
  ReadsDuration = 1u << 16,
  ReadsUtcTime = 1u << 17,  // the call carries a time
};

// Which details `row` reads: the Reads... flag of every field that one of its parts sends
// (DetailsFields, details_fields.h), and ReadsUtcTime where a part sends the time.
std::uint32_t DetailsReadBy(const CallCatalogueRow& row);

// The symbols of `row` before its EOS that lie outside a Number field, format specifiers
// included; `number` says whether it has one.
constexpr int FixedSymbols(const CallCatalogueRow& row, bool& number) {
  int fixed = 2;
  number = false;
  for (const CallPart& part : row.Parts) {
    if (part.Field == CallField::Number) {
      number = true;
    } else {
      fixed += CallFieldWidth(part.Field);
    }
  }
  return fixed;
}

// Where a call of `row` has its EOS, as a set of symbol indices: one, or one for each width
// its Number field may take (2 to CallFieldWidth(CallField::Number)).
constexpr std::uint64_t EosPlaces(const CallCatalogueRow& row) {
  bool number = false;
  const int fixed = FixedSymbols(row, number);
  if (!number) return 1ull << fixed;
  std::uint64_t places = 0;
  for (int w = 2; w <= CallFieldWidth(CallField::Number); ++w) places |= 1ull << (fixed + w);
  return places;
}

// The most symbols a call of `row` can have, format specifiers to the last EOS.
constexpr int MaxCallLength(const CallCatalogueRow& row) {
  int length = 2 + 4;  // the format specifiers; EOS, ECC, EOS, EOS
  for (const CallPart& part : row.Parts) length += CallFieldWidth(part.Field);
  return length;
}

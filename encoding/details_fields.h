// The table of the message details' fields, a row per member of MessageDetails that the
// operator sets: where it is in the record and how large, its label, its check, and which
// parts of a call send it. The validation, the composer's reading sets, the dialogs and the
// command line's option rows all read this one table; a new field is a row here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"

// A field of MessageDetails, as a control shows it and an option sets it.
enum class DetailsField : std::uint8_t {
  None,
  SelfId,
  CalledId,
  GroupId,
  CoastId,
  DistressId,
  Mmsi,
  Nature,  // NatureText and NatureIndex
  LatDeg,
  LatMin,
  LatNorth,  // a flag of a pair: setting it clears the other
  LatSouth,
  LonDeg,
  LonMin,
  LonWest,
  LonEast,
  AreaLat,
  AreaNorth,
  AreaSouth,
  AreaLon,
  AreaWest,
  AreaEast,
  AreaHeight,
  AreaWidth,
  Refuse,
  Mode,
  Category,
  Reason,
  Channel,
  TxChannel,
  Number,
  DurationHours,
  DurationMinutes,
  DurationSeconds,
};

// How a field is held.
enum class FieldKind : std::uint8_t {
  Text,    // a zero-terminated text at Offset of Size bytes
  Flag,    // Value, one of the pair with Partner: 1 for the one set, 0 for the other
  Choice,  // Value, a symbol taken from a list: a mode, a category, a reason
  Check,   // Value, 1 or 0
  Nature,  // the caption (a text at Offset) and its index into NatureOfDistress (Value)
};

// What the validation refuses in a field, when a call that reads the field is picked.
enum class FieldCheck : std::uint8_t {
  None,           // every value is sent
  Identity,       // not nine digits
  GroupIdentity,  // not nine digits beginning with one 0 and then 1 to 9
  CoastIdentity,  // not nine digits beginning with 00
  Nature,         // an index outside NatureOfDistress
  Degrees,        // a sign; by the text-to-number rule above Max
  Minutes,        // as Degrees; and other than 00 where Partner, the degrees, is at its Max
  Unsigned,       // a sign
  Mode,           // a mode the call does not allow (its catalogue row's Modes)
  Category,       // neither CategorySafety nor CategoryUrgency
  Reason,         // outside FirstReason to LastReason
  Channel,        // a text that is neither empty nor a channel (ChannelNumber)
  SecondChannel,  // as Channel; and given while Partner, the working channel, is empty
  Number,         // not a telephone number (NumberIsValid)
  WholeUpTo,      // anything but digits; above Max
};

struct DetailsFieldRow {
  DetailsField Field;
  FieldKind Kind;
  std::size_t Offset = 0;                         // Text and Nature: of the text in MessageDetails
  int Size = 0;                                   // of that text, its terminator included
  std::int32_t MessageDetails::*Value = nullptr;  // Flag, Choice, Check, Nature
  // As the dialogs label the field's line ("Latitude"), and the field's part of that line
  // ("degrees"; nullptr where the field is the whole line). A refusal names the field by
  // both: "Latitude degrees must not hold a sign".
  const char* Label;
  const char* Part = nullptr;
  FieldCheck Check = FieldCheck::None;
  int Max = 0;  // Degrees, Minutes and WholeUpTo
  // Flag: the other flag of its pair; Minutes: its degrees; SecondChannel: the channel.
  DetailsField Partner = DetailsField::None;
  std::uint32_t Reads;   // the DetailFlag of the calls that read it
  std::uint32_t SentIn;  // the CallFieldSet of the parts of a call that send it
};

// A set of CallField, a bit per enumerator.
constexpr std::uint32_t CallFieldBit(CallField field) {
  return std::uint32_t{1} << static_cast<int>(field);
}
template <typename... Fields>
constexpr std::uint32_t CallFieldSet(Fields... fields) {
  return (CallFieldBit(fields) | ...);
}

// The parts of a call that send the time; it is no field of the record but the UTC time
// of the pick.
inline constexpr std::uint32_t UtcTimeSentIn = CallFieldSet(CallField::Time, CallField::ReplyTime);

namespace details_fields_rows {

using F = DetailsField;
using K = FieldKind;
using C = FieldCheck;
using P = CallField;

constexpr std::uint32_t PositionParts = CallFieldSet(P::Position, P::ReplyPosition);
constexpr std::uint32_t AreaParts = CallFieldSet(P::Area);
constexpr std::uint32_t DurationParts = CallFieldSet(P::Duration);

// The offset and the size of a text member, named once.
#define KOVRA_TEXT(member) \
  .Offset = offsetof(MessageDetails, member), .Size = sizeof(MessageDetails::member)

// Row v - 1 is field v, in the order the validation checks the fields, so that the first
// refusal of a pick names the topmost refused field of a dialog.
inline constexpr DetailsFieldRow Rows[] = {
    {.Field = F::SelfId, .Kind = K::Text, KOVRA_TEXT(SelfId), .Label = "Self ID",
     .Check = C::Identity, .Reads = ReadsSelfId, .SentIn = CallFieldSet(P::SelfId, P::SelfAsDistressId)},
    {.Field = F::CalledId, .Kind = K::Text, KOVRA_TEXT(CalledId), .Label = "Called ID",
     .Check = C::Identity, .Reads = ReadsCalledId, .SentIn = CallFieldSet(P::CalledId)},
    {.Field = F::GroupId, .Kind = K::Text, KOVRA_TEXT(GroupId), .Label = "Group ID",
     .Check = C::GroupIdentity, .Reads = ReadsGroupId, .SentIn = CallFieldSet(P::GroupId)},
    {.Field = F::CoastId, .Kind = K::Text, KOVRA_TEXT(CoastId), .Label = "Coast station ID",
     .Check = C::CoastIdentity, .Reads = ReadsCoastId, .SentIn = CallFieldSet(P::CoastId)},
    {.Field = F::DistressId, .Kind = K::Text, KOVRA_TEXT(DistressId), .Label = "Distress ID",
     .Check = C::Identity, .Reads = ReadsDistressId, .SentIn = CallFieldSet(P::DistressId)},
    {.Field = F::Mmsi, .Kind = K::Text, KOVRA_TEXT(Mmsi), .Label = "MMSI", .Check = C::Identity,
     .Reads = ReadsMmsi, .SentIn = CallFieldSet(P::Mmsi)},
    {.Field = F::Nature, .Kind = K::Nature, KOVRA_TEXT(NatureText),
     .Value = &MessageDetails::NatureIndex, .Label = "Nature", .Check = C::Nature,
     .Reads = ReadsNature, .SentIn = CallFieldSet(P::Nature)},
    {.Field = F::LatDeg, .Kind = K::Text, KOVRA_TEXT(LatDeg), .Label = "Latitude",
     .Part = "degrees", .Check = C::Degrees, .Max = 90, .Reads = ReadsPosition,
     .SentIn = PositionParts},
    {.Field = F::LatMin, .Kind = K::Text, KOVRA_TEXT(LatMin), .Label = "Latitude",
     .Part = "minutes", .Check = C::Minutes, .Max = 59, .Partner = F::LatDeg, .Reads = ReadsPosition,
     .SentIn = PositionParts},
    {.Field = F::LatNorth, .Kind = K::Flag, .Value = &MessageDetails::LatNorth,
     .Label = "Latitude", .Partner = F::LatSouth, .Reads = ReadsPosition, .SentIn = PositionParts},
    {.Field = F::LatSouth, .Kind = K::Flag, .Value = &MessageDetails::LatSouth,
     .Label = "Latitude", .Partner = F::LatNorth, .Reads = ReadsPosition, .SentIn = PositionParts},
    {.Field = F::LonDeg, .Kind = K::Text, KOVRA_TEXT(LonDeg), .Label = "Longitude",
     .Part = "degrees", .Check = C::Degrees, .Max = 180, .Reads = ReadsPosition,
     .SentIn = PositionParts},
    {.Field = F::LonMin, .Kind = K::Text, KOVRA_TEXT(LonMin), .Label = "Longitude",
     .Part = "minutes", .Check = C::Minutes, .Max = 59, .Partner = F::LonDeg, .Reads = ReadsPosition,
     .SentIn = PositionParts},
    {.Field = F::LonWest, .Kind = K::Flag, .Value = &MessageDetails::LonWest,
     .Label = "Longitude", .Partner = F::LonEast, .Reads = ReadsPosition, .SentIn = PositionParts},
    {.Field = F::LonEast, .Kind = K::Flag, .Value = &MessageDetails::LonEast,
     .Label = "Longitude", .Partner = F::LonWest, .Reads = ReadsPosition, .SentIn = PositionParts},
    {.Field = F::AreaLat, .Kind = K::Text, KOVRA_TEXT(AreaLat), .Label = "NW Corner Lat",
     .Check = C::Degrees, .Max = 90, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaNorth, .Kind = K::Flag, .Value = &MessageDetails::AreaNorth,
     .Label = "NW Corner Lat", .Partner = F::AreaSouth, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaSouth, .Kind = K::Flag, .Value = &MessageDetails::AreaSouth,
     .Label = "NW Corner Lat", .Partner = F::AreaNorth, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaLon, .Kind = K::Text, KOVRA_TEXT(AreaLon), .Label = "NW Corner Lon",
     .Check = C::Degrees, .Max = 180, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaWest, .Kind = K::Flag, .Value = &MessageDetails::AreaWest,
     .Label = "NW Corner Lon", .Partner = F::AreaEast, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaEast, .Kind = K::Flag, .Value = &MessageDetails::AreaEast,
     .Label = "NW Corner Lon", .Partner = F::AreaWest, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaHeight, .Kind = K::Text, KOVRA_TEXT(AreaHeight),
     .Label = "Height (Delta Phi)", .Check = C::Unsigned, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::AreaWidth, .Kind = K::Text, KOVRA_TEXT(AreaWidth), .Label = "Width (Delta Phi)",
     .Check = C::Unsigned, .Reads = ReadsArea, .SentIn = AreaParts},
    {.Field = F::Refuse, .Kind = K::Check, .Value = &MessageDetails::Refuse,
     .Label = "Refuse position", .Reads = ReadsRefuse,
     .SentIn = CallFieldSet(P::ReplyPosition, P::ReplyTime)},
    {.Field = F::Mode, .Kind = K::Choice, .Value = &MessageDetails::Mode, .Label = "Mode",
     .Check = C::Mode, .Reads = ReadsMode, .SentIn = CallFieldSet(P::Mode)},
    {.Field = F::Category, .Kind = K::Choice, .Value = &MessageDetails::Category,
     .Label = "Category", .Check = C::Category, .Reads = ReadsCategory,
     .SentIn = CallFieldSet(P::Category)},
    {.Field = F::Reason, .Kind = K::Choice, .Value = &MessageDetails::Reason, .Label = "Reason",
     .Check = C::Reason, .Reads = ReadsReason, .SentIn = CallFieldSet(P::Reason)},
    {.Field = F::Channel, .Kind = K::Text, KOVRA_TEXT(Channel), .Label = "Channel",
     .Check = C::Channel, .Reads = ReadsChannel, .SentIn = CallFieldSet(P::Channels, P::Channel)},
    {.Field = F::TxChannel, .Kind = K::Text, KOVRA_TEXT(TxChannel), .Label = "Second channel",
     .Check = C::SecondChannel, .Partner = F::Channel, .Reads = ReadsTxChannel,
     .SentIn = CallFieldSet(P::Channels)},
    {.Field = F::Number, .Kind = K::Text, KOVRA_TEXT(Number), .Label = "Telephone number",
     .Check = C::Number, .Reads = ReadsNumber, .SentIn = CallFieldSet(P::Number)},
    {.Field = F::DurationHours, .Kind = K::Text, KOVRA_TEXT(DurationHours), .Label = "Duration",
     .Part = "hours", .Check = C::WholeUpTo, .Max = 99, .Reads = ReadsDuration,
     .SentIn = DurationParts},
    {.Field = F::DurationMinutes, .Kind = K::Text, KOVRA_TEXT(DurationMinutes),
     .Label = "Duration", .Part = "minutes", .Check = C::WholeUpTo, .Max = 59,
     .Reads = ReadsDuration, .SentIn = DurationParts},
    {.Field = F::DurationSeconds, .Kind = K::Text, KOVRA_TEXT(DurationSeconds),
     .Label = "Duration", .Part = "seconds", .Check = C::WholeUpTo, .Max = 59,
     .Reads = ReadsDuration, .SentIn = DurationParts},
};

#undef KOVRA_TEXT

}  // namespace details_fields_rows

inline constexpr int DetailsFieldCount = sizeof details_fields_rows::Rows / sizeof details_fields_rows::Rows[0];
inline constexpr const DetailsFieldRow (&DetailsFields)[DetailsFieldCount] = details_fields_rows::Rows;

// Whether `field` has a row: any but None. (Compared as numbers, not as pointers, which
// GCC's undefined-behaviour sanitizer cannot compare at compile time.)
constexpr bool HasDetailsRow(DetailsField field) {
  return static_cast<int>(field) >= 1 && static_cast<int>(field) <= DetailsFieldCount;
}

// The row of `field`, or nullptr for None.
constexpr const DetailsFieldRow* FindDetailsField(DetailsField field) {
  return HasDetailsRow(field) ? &DetailsFields[static_cast<int>(field) - 1] : nullptr;
}

// The Reads... flag of the calls that read `field`; 0 for None.
constexpr std::uint32_t DetailsFieldReadBy(DetailsField field) {
  return HasDetailsRow(field) ? FindDetailsField(field)->Reads : 0;
}

// A set of DetailsField, a bit per enumerator.
constexpr std::uint64_t DetailsFieldBit(DetailsField field) {
  return std::uint64_t{1} << static_cast<int>(field);
}
template <typename... Fields>
constexpr std::uint64_t DetailsFieldSet(Fields... fields) {
  return (DetailsFieldBit(fields) | ...);
}

// The Reads... flags of the fields in `fields`, a DetailsFieldSet.
constexpr std::uint32_t DetailsFieldSetReadBy(std::uint64_t fields) {
  std::uint32_t reads = 0;
  for (const DetailsFieldRow& row : DetailsFields) {
    if ((fields & DetailsFieldBit(row.Field)) != 0) reads |= row.Reads;
  }
  return reads;
}

// The characters an operator can type into a text field: its size less the terminator.
constexpr int TypedLimit(DetailsField field) {
  if (!HasDetailsRow(field)) return 0;
  const DetailsFieldRow& row = *FindDetailsField(field);
  return row.Kind == FieldKind::Text ? row.Size - 1 : 0;
}

// The text of a Text or Nature row in `details`.
inline char* FieldText(MessageDetails& details, const DetailsFieldRow& row) {
  return reinterpret_cast<char*>(&details) + row.Offset;
}
inline const char* FieldText(const MessageDetails& details, const DetailsFieldRow& row) {
  return reinterpret_cast<const char*>(&details) + row.Offset;
}

namespace details_fields_rows {

// Row v - 1 is field v; a flag's partner is the other flag of its pair; a text holds at
// least one character; the fields of one detail stand together and are sent in the same
// parts of a call.
constexpr bool RowsAreSound() {
  for (int v = 1; v <= DetailsFieldCount; ++v) {
    const DetailsFieldRow& row = Rows[v - 1];
    if (static_cast<int>(row.Field) != v || row.Label == nullptr || row.Reads == 0) return false;
    const bool text = row.Kind == K::Text || row.Kind == K::Nature;
    if (text != (row.Size > 1) || (row.Kind != K::Text) != (row.Value != nullptr)) return false;
    if (row.Kind == K::Flag && FindDetailsField(row.Partner)->Partner != row.Field) return false;
    for (const DetailsFieldRow& other : Rows) {
      if (other.Reads == row.Reads && other.SentIn != row.SentIn) return false;
    }
    for (int w = v; w < DetailsFieldCount; ++w) {
      if (Rows[w].Reads == row.Reads && Rows[w - 1].Reads != row.Reads) return false;
    }
  }
  return true;
}
static_assert(RowsAreSound());

}  // namespace details_fields_rows

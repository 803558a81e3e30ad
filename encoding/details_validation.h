// Which message details the program refuses to put on air. The field encoders code any
// text; an identity that is not nine digits or a number with a sign would give symbols
// that stand for no digits, or no symbol at all. The dialogs and the command line both ask
// here before composing, and compose nothing when a field is refused.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"

// Checks the fields that `type` reads (its catalogue row says which), in the dialogs'
// order. Gives nullptr when they may be composed, otherwise a short text naming the field
// as the dialogs label it, such as "Self ID must be nine digits".
//
// Identities: the own, distress, MMSI and called station identities must be nine digits
// and nothing more (a tenth character would not be sent);
// a group identity nine digits beginning with one 0 and then a digit 1 to 9; a coast
// station identity nine digits beginning with 00.
//
// Positions: latitude degrees 0 to 90, longitude degrees 0 to 180, minutes 0 to 59, and
// minutes 00 at 90 and at 180 degrees; a position of all nines (PositionIsUnknown) is
// "no position information" and passes. An area's corner: latitude 0 to 90, longitude 0
// to 180; its height and width are two digits, 0 to 99.
const char* CheckDetailsForCall(CallType type, const MessageDetails& details);

// What a refusal is about, for a front end that names its own inputs (the command line's
// options): the identity, half of the position, or the other detail refused.
enum class RefusedDetail : std::uint8_t {
  None,
  CallType,
  SelfId,
  CalledId,
  GroupId,
  CoastId,
  DistressId,
  Mmsi,
  Nature,
  Latitude,
  Longitude,
  Area,
  Mode,
  Category,
  Reason,
  Channel,
  TxChannel,
  Number,
  Duration,
};

struct DetailsRefusal {
  const char* Text = nullptr;  // as CheckDetailsForCall gives it; nullptr: none
  RefusedDetail Detail = RefusedDetail::None;
};

// CheckDetailsForCall, and what the refusal is about.
DetailsRefusal CheckDetails(CallType type, const MessageDetails& details);

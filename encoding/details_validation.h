// Which message details the program refuses to put on air. The field encoders code any
// text; an identity that is not nine digits or a number with a sign would give symbols
// that stand for no digits, or no symbol at all. The dialogs and the command line both ask
// here before composing, and compose nothing when a field is refused.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/details_fields.h"
#include "encoding/message_details.h"

// Checks the fields that `type` reads (its catalogue row says which) by their rows in
// DetailsFields, in that table's order; the fields of one detail (the four texts of a
// position) are all checked for a sign before any for its value. Gives nullptr when they
// may be composed, otherwise a short text naming the field as the dialogs label it, such
// as "Self ID must be nine digits".
// What each check refuses is said at FieldCheck. A position of all nines
// (PositionIsUnknown) is "no position information" and passes.
const char* CheckDetailsForCall(CallType type, const MessageDetails& details);

// A refusal, and the field it is about, for a front end that names its own inputs (the
// command line's options).
struct DetailsRefusal {
  const char* Text = nullptr;  // as CheckDetailsForCall gives it; nullptr: none
  DetailsField Field = DetailsField::None;  // None for a call type outside the catalogue
};

// CheckDetailsForCall, and what the refusal is about.
DetailsRefusal CheckDetails(CallType type, const MessageDetails& details);

// Which message details the program refuses to put on air. The field encoders code any
// text; an identity that is not nine digits or a number with a sign would give symbols
// that stand for no digits, or no symbol at all. The dialog and the command line both ask
// here before composing, and compose nothing when a field is refused.
#pragma once

#include "encoding/call_composer.h"
#include "encoding/message_details.h"

// Checks the fields that `type` reads, in the dialog's order. Gives nullptr when they
// may be composed, otherwise a short text naming the field as the dialog labels it,
// such as "Self ID must be nine digits".
const char* CheckDetailsForCall(CallType type, const MessageDetails& details);

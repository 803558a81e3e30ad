// The records decode, listen and station print for a received call (app/call_records.h), as
// the command line's --format picks one.
#pragma once

#include <string>

#include "app/call_records.h"
#include "cli/cli_options.h"

// The record of `call` in `format`; for a damaged or undecodable frame nothing unless
// `reportDamaged` (--damaged).
std::string CallRecord(const DecodedCall& call, RecordFormat format, const CallPlace& place,
                       bool reportDamaged);

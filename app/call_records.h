// The records of a received call that the command line prints and the desktop's station lists:
// a line a person reads, the symbols as `symbols` prints them, one JSON object, the NMEA
// sentence a marine instrument gives, and the columns of a list of calls. Each record is one
// or more whole lines, made from the call alone. A damaged or undecodable frame (RecordKind)
// is shown as what it is, never as a call, and has no NMEA.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decoding/call_parser.h"

// Where a call began in the input, in the input's own terms.
struct CallPlace {
  double OffsetS;       // seconds from the input's first sample to the dot pattern's start
  std::int64_t Sample;  // that instant as a sample index at the input's own rate
};

// "120 120 0 36 ...": the numbers in decimal, single blanks between them, and a newline;
// symbol i as "?" where bit i of `doubtful` is set.
std::string SymbolLine(const DscSymbol* symbols, int count, std::uint32_t doubtful = 0);

// A call: "Test call from 003669901 to 003669928, safety, acknowledgement requested".
// A damaged frame: "Damaged frame (not a call): " and the line of its likeliest reading, each
// digit of a doubtful symbol as '?' and a word of one as its name and '?' ("category ?"),
// then "; 1 of 25 symbols in doubt"; where no call type fits that reading, the frame line
// below with the doubtful symbols as '?'. An undecodable frame: "Undecodable frame (not a
// call): format 120, fits no call type, symbols 120 120 ...". Each with a newline.
std::string CallText(const DecodedCall& call);

// One JSON object on one line: the call type's name and caption, the fields, the symbols,
// where the call began, its level and SNR, how many symbols the RX copy or the ECC decided.
// Keys in a fixed order, each always there (null when the call carries no such field), the
// last three "damaged" and "undecodable" (false for a call) and "doubtful_symbols", the
// indices of a damaged frame's doubtful symbols ([] for the others).
std::string CallJson(const DecodedCall& call, const CallPlace& place);

// The $CDDSC sentence, ended by CR LF; nothing for a damaged or undecodable frame.
std::string CallNmea(const DecodedCall& call);

// The two upper-case hex digits of an NMEA checksum: the XOR of every character of `body`,
// the text between '$' and '*'.
std::string NmeaChecksum(std::string_view body);

// `text` as the inside of a JSON string: quotes, backslashes and control characters escaped,
// everything else as it is.
std::string JsonEscaped(std::string_view text);

// The columns of a list of received calls: every digit of a doubtful symbol as '?', as the
// text line shows it. Empty where the call carries no such field.
struct CallColumns {
  std::string Caption;   // "Test call"; "Damaged frame", "Undecodable frame" for those
  std::string From;      // the caller's identity
  std::string To;        // the station or group called, "area 1234567890", or "all ships"
  std::string Channel;   // "06", "06/08" with a second channel
  std::string Position;  // "34°00'S 018°00'E", "unknown", "declined"
};
CallColumns CallColumnsOf(const DecodedCall& call);

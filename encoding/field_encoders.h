// The field encoders: each turns one part of the message details into DSC symbols and
// writes them into a span of the caller's array. None keeps state, changes the record
// or reports an error; which texts they may be given is decided by details_validation.h.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"
#include "encoding/message_details.h"
#include "encoding/utc_time.h"

// The text-to-number rule of the numeric fields: leading white space is skipped, one
// optional sign is taken, then decimal digits up to the first non-digit; no digits give 0.
// "5" gives 5, "" gives 0, "1a" gives 1, "-5" gives -5. Saturates far beyond any field.
long TextToNumber(const char* text);

// 0 north-east, 1 north-west, 2 south-east, 3 south-west. Only the north and the east
// flag are consulted: a clear north flag means south, a clear east flag means west.
int QuadrantDigit(std::int32_t north, std::int32_t east);

// Five symbols from ten characters taken two by two: (c[2i] - '0') * 10 + (c[2i+1] - '0'),
// modulo 256. Reads exactly ten bytes of `text`.
void PackDigitPairs(const char* text, DscSymbol* out);

// Five symbols from a nine-digit identity: four digit pairs, then the ninth digit times
// ten. Reads the first nine bytes of a field of at least nine; a tenth character is unused.
void EncodeIdentity(const char* identity, DscSymbol* out);

// Five symbols of the distress position: quadrant, latitude and longitude as the text
// "%d%02d%02d%03d%02d" packed into digit pairs.
void EncodePosition(const MessageDetails& details, DscSymbol* out);

// Five symbols of the geographic area: quadrant, corner latitude and longitude, height
// and width as "%d%02d%03d%02d%02d" packed into digit pairs.
void EncodeArea(const MessageDetails& details, DscSymbol* out);

// Two symbols, the hour and the minute of `time`.
void EncodeUtcTime(const UtcTime& time, DscSymbol* out);

// The channel number M H T U of a channel text of one to four digits that make a VHF channel
// number (IsVhfChannelNumber, symbol_vocabulary.h); -1 for any other text, also empty.
int ChannelNumber(const char* text);

// Three symbols of one channel element: VhfChannel, M H, T U of a valid channel text;
// NoInformation three times for an empty text.
void EncodeChannel(const char* text, DscSymbol* out);

// The telephone number of one to sixteen digits: OddNumber for an odd count of digits,
// EvenNumber for an even one, then the digits two a symbol, an odd count led by a 0. Writes
// and gives 1 + (count + 1) / 2 symbols; the text must be checked first (NumberIsValid).
int EncodeNumber(const char* digits, DscSymbol* out);

// Whether `digits` is a telephone number the program sends: 1 to 16 digits.
bool NumberIsValid(const char* digits);

// Three symbols of a call's duration: hours, minutes and seconds by the text-to-number
// rule.
void EncodeDuration(const MessageDetails& details, DscSymbol* out);

// The error-check character: the exclusive OR of `count` symbols, 0 for none.
std::uint8_t ComputeEcc(const DscSymbol* symbols, std::int32_t count);

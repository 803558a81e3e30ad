// The field encoders: identities, position, area, time, channels, telephone number and
// duration into symbols, and the ECC.
#include "encoding/field_encoders.h"

#include <cstdio>

namespace {

constexpr long NumberLimit = 1000000000L;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of one character taken as a decimal digit, whatever it is.
int DigitValue(char c) { return static_cast<int>(static_cast<unsigned char>(c)) - '0'; }

void PackFormatted(const char* format, int a, long b, long c, long d, long e,
                   DscSymbol* out) {
  // Ten characters and the terminator. The field sizes keep every value within its
  // width, so the text always has exactly ten characters.
  char text[11] = {};
  // The casts match the %d conversions, which read int and not long. A width in the format is a
  // minimum filled with zeros, so a typed "5" takes its two places as "05" and the digits after it
  // keep theirs.
  std::snprintf(text, sizeof text, format, a, static_cast<int>(b), static_cast<int>(c),
                static_cast<int>(d), static_cast<int>(e));
  PackDigitPairs(text, out);
}

}  // namespace

long TextToNumber(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  // Only one sign is taken: in "+-5" the minus stops the digit loop at once and the result is 0.
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  long value = 0;
  for (; IsDigit(*p); ++p) {
    if (value < NumberLimit) value = value * 10 + (*p - '0');
  }
  return negative ? -value : value;
}

int QuadrantDigit(std::int32_t north, std::int32_t east) {
  return (north ? 0 : 2) + (east ? 0 : 1);
}

void PackDigitPairs(const char* text, DscSymbol* out) {
  for (int i = 0; i < 5; ++i) {
    // Characters that are no digits are computed all the same: a space counts as 32 - 48 = -16, so
    // "1 " gives 10 - 16 = -6, stored as 250, above MaxDscSymbol.
    out[i] = static_cast<DscSymbol>(DigitValue(text[2 * i]) * 10 + DigitValue(text[2 * i + 1]));
  }
}

void EncodeIdentity(const char* identity, DscSymbol* out) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<DscSymbol>(DigitValue(identity[2 * i]) * 10 +
                                    DigitValue(identity[2 * i + 1]));
  }
  // The ninth digit is the tens of the last symbol, with 0 as units: "123456789" gives 12 34 56 78
  // 90.
  out[4] = static_cast<DscSymbol>(DigitValue(identity[8]) * 10);
}

void EncodePosition(const MessageDetails& d, DscSymbol* out) {
  // 34 00 south, 018 00 east becomes "2340001800", so the symbols are 23 40 00 18 00; the quadrant
  // digit shifts every later pair by one place.
  PackFormatted("%d%02d%02d%03d%02d", QuadrantDigit(d.LatNorth, d.LonEast),
                TextToNumber(d.LatDeg), TextToNumber(d.LatMin), TextToNumber(d.LonDeg),
                TextToNumber(d.LonMin), out);
}

void EncodeArea(const MessageDetails& d, DscSymbol* out) {
  PackFormatted("%d%02d%03d%02d%02d", QuadrantDigit(d.AreaNorth, d.AreaEast),
                TextToNumber(d.AreaLat), TextToNumber(d.AreaLon), TextToNumber(d.AreaHeight),
                TextToNumber(d.AreaWidth), out);
}

void EncodeUtcTime(const UtcTime& time, DscSymbol* out) {
  out[0] = static_cast<DscSymbol>(time.Hour);
  out[1] = static_cast<DscSymbol>(time.Minute);
}

int ChannelNumber(const char* text) {
  int value = 0;
  int digits = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // A fifth digit is refused before it is added, so the value stays at 9999 or below. Leading
    // zeros count as digits but not in the value: "06" and "6" are the same channel.
    if (!IsDigit(*p) || ++digits > 4) return -1;
    value = value * 10 + (*p - '0');
  }
  return digits > 0 && IsVhfChannelNumber(value) ? value : -1;
}

void EncodeChannel(const char* text, DscSymbol* out) {
  const int number = ChannelNumber(text);
  // A text that is no channel is coded like an empty one, without an error; CheckDetails is what
  // tells the two apart.
  if (number < 0) {
    out[0] = out[1] = out[2] = NoInformation;
    return;
  }
  out[0] = VhfChannel;
  out[1] = static_cast<DscSymbol>(number / 100);  // M H
  out[2] = static_cast<DscSymbol>(number % 100);  // T U
}

bool NumberIsValid(const char* digits) {
  int count = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (!IsDigit(*p)) return false;
    ++count;
  }
  // The upper bound matters because EncodeNumber stops after MaxNumberDigits and would drop
  // further digits unnoticed.
  return count >= 1 && count <= MaxNumberDigits;
}

int EncodeNumber(const char* digits, DscSymbol* out) {
  int count = 0;
  while (count < MaxNumberDigits && IsDigit(digits[count])) ++count;
  const bool odd = count % 2 != 0;
  out[0] = odd ? OddNumber : EvenNumber;
  int written = 1;
  // An odd count takes a leading 0 into its first pair.
  int i = odd ? -1 : 0;
  // Starting at -1 pairs the added 0 with the first digit: "12345" gives OddNumber, 01 23 45. In
  // both cases the last pair ends at digits[count - 1]. Sixteen digits need nine places in `out`.
  for (; i < count; i += 2) {
    const int high = i < 0 ? 0 : digits[i] - '0';
    out[written++] = static_cast<DscSymbol>(high * 10 + (digits[i + 1] - '0'));
  }
  return written;
}

void EncodeDuration(const MessageDetails& d, DscSymbol* out) {
  // An empty text counts as 0, so it is sent like "00".
  out[0] = static_cast<DscSymbol>(TextToNumber(d.DurationHours));
  out[1] = static_cast<DscSymbol>(TextToNumber(d.DurationMinutes));
  out[2] = static_cast<DscSymbol>(TextToNumber(d.DurationSeconds));
}

std::uint8_t ComputeEcc(const DscSymbol* symbols, std::int32_t count) {
  std::uint8_t ecc = 0;
  // Symbols up to 127 keep the result within 127, so it can itself be sent as a symbol; 12 and 34
  // give 46.
  for (std::int32_t i = 0; i < count; ++i) ecc = static_cast<std::uint8_t>(ecc ^ symbols[i]);
  return ecc;
}

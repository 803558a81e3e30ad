// A received call as values: its symbols read back through the call catalogue into its call
// type and fields, with how it was received. The parser needs no signal, so it serves any
// source of symbols as well as the receiver.
#pragma once

#include <cstdint>

#include "encoding/call_catalogue.h"
#include "encoding/dsc_symbol.h"

inline constexpr int IdentityTextSize = 10;  // nine digits and the terminator

struct DecodedPosition {
  bool Present;  // the call carries a position
  bool Known;    // not the unknown position 99 99 99 99 99, nor a declined reply
  bool Declined;  // a position reply that declines: no information in the position's place
  int Quadrant;  // 0 NE, 1 NW, 2 SE, 3 SW
  int LatitudeDegrees, LatitudeMinutes;
  int LongitudeDegrees, LongitudeMinutes;
};

struct DecodedTime {
  bool Present;  // the call carries a time
  bool Known;    // not 88 88
  int Hour, Minute;
};

struct DecodedDuration {
  bool Present;
  int Hours, Minutes, Seconds;
};

// What a record of the receiver is. Only a Call is ever acted on; the other two are shown
// when asked, as what was heard.
enum class RecordKind : std::uint8_t {
  Call,         // every symbol sure, and a catalogue row fits
  Damaged,      // a frame received with errors: the likeliest reading, the doubtful symbols
                // marked in DoubtfulSymbols
  Undecodable,  // a frame whose symbols are sure and whose ECC checks, but which fits no row
};

struct DecodedCall {
  RecordKind Kind;  // Call from ParseCall
  // Bit i set: symbol i (of Symbols) is in doubt. Only in a Damaged record.
  std::uint32_t DoubtfulSymbols;
  static_assert(MaxCallSymbols <= 32, "a bit of DoubtfulSymbols per symbol");

  // The symbols, format specifier to the last EOS; the two trailing EOS as the EOS, whatever
  // stood in their slots.
  DscSymbol Symbols[MaxCallSymbols];
  std::int32_t Count;

  // The catalogue row whose format, fixed symbols, field values and EOS fit; None when no
  // row fits, and then only Format and Eos below are filled.
  CallType Type;
  DscSymbol Format;
  DscSymbol Category;           // the category before the own identity; 0 when none
  DscSymbol FirstTelecommand;   // the first command character after the own identity; 0 none
  DscSymbol SecondTelecommand;  // the second; 0 when none
  DscSymbol Nature;             // the nature of distress; 0 when none
  DscSymbol Eos;
  char SelfId[IdentityTextSize];
  char DistressId[IdentityTextSize];   // the ship in distress; empty when none
  CallField AddressField;              // CalledId, GroupId, CoastId or Mmsi; End when none
  char Address[IdentityTextSize];      // the station or group called; empty when none
  char Area[11];                       // the ten digits of a geographic area; empty when none
  DecodedPosition Position;
  DecodedTime Time;
  char Channel[5];    // the first channel element as channel text; empty when none
  char TxChannel[5];  // the second; empty when none
  char Number[17];    // the telephone number's digits; empty when none
  DecodedDuration Duration;

  // How the call was received; zero from ParseCall.
  std::int32_t RxCopiesUsed;   // symbols whose decision differs from their DX copy's alone
  std::int32_t EccRepairs;     // symbols the ECC decided against their own copies' best
  std::int32_t TrailingEos;    // how many of the two trailing DX EOS slots held the EOS
  std::int64_t FirstSample;    // input sample index where the dot pattern began
  std::int64_t EndSample;      // input sample index just after the last position read
  double LevelDbfs;            // the call's power, 0 dB for a full-scale sine
  double SnrDb;                // estimated, in 3 kHz
  double Doubt;                // the chance that the frame is not the one sent, as judged
};

// A run of a call's symbols: Width symbols from index At; Width 0 for none.
struct SymbolSpan {
  std::int32_t At;
  std::int32_t Width;
};

// Where each field of a DecodedCall stands among the symbols of a call of its row. The format
// specifiers are symbols 0 and 1, the EOS Count - 4.
struct CallLayout {
  SymbolSpan Category, FirstTelecommand, SecondTelecommand, Nature;  // a symbol each
  SymbolSpan SelfId, DistressId;
  CallField AddressField;  // as DecodedCall's; End when none
  SymbolSpan Address, Area;
  SymbolSpan Position;  // five symbols; six in a position reply, the sixth NoInformation
  SymbolSpan Time;
  SymbolSpan Channel, TxChannel;  // a channel element each
  SymbolSpan Number;              // the odd/even indicator first
  SymbolSpan Duration;
};

// The layout of a call of `type` that has `count` symbols, format specifier to the last EOS;
// false, with every span empty, for CallType::None or a count the row cannot have.
bool LayOutCall(CallType type, std::int32_t count, CallLayout& layout);

// Reads `count` symbols, format specifier to the last EOS, into a call. A row fits where its
// fixed symbols, its EOS and every field's value are what the composer can send (a position
// on the globe or the unknown one, a time of day or 88 88, a VHF channel, ...). Where several
// rows fit, the one that fixes more symbols wins (a self-cancel over a distress
// acknowledgement); the ECC is not checked here.
DecodedCall ParseCall(const DscSymbol* symbols, std::int32_t count);

// Whether `symbols` end a call at index `eos`: an EOS character there and the ECC after it,
// the XOR of symbols 1 to eos.
bool EccMatches(const DscSymbol* symbols, std::int32_t eos);

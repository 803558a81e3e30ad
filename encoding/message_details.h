// The message details of a call exactly as the operator typed them. A front end keeps the
// record of each dialog and writes it field by field; the composer only reads the record it
// is handed.
#pragma once

#include <cstdint>

#include "encoding/symbol_vocabulary.h"

// Every text is zero-terminated; each size includes the terminator.
// Each flag pair (LatNorth/LatSouth, ...) holds exactly one 1.
struct MessageDetails {
  char SelfId[11];
  char DistressId[11];
  char Mmsi[11];
  char NatureText[32];
  char LatDeg[3];
  char LatMin[3];
  std::int32_t LatNorth;
  std::int32_t LatSouth;
  char LonDeg[4];
  char LonMin[3];
  std::int32_t LonWest;
  std::int32_t LonEast;
  char AreaLat[3];
  char AreaLon[4];
  std::int32_t AreaNorth;
  std::int32_t AreaSouth;
  std::int32_t AreaWest;
  std::int32_t AreaEast;
  char AreaHeight[3];
  char AreaWidth[3];
  std::int32_t NatureIndex;  // 0 to NatureOfDistressCount - 1

  // The urgency and safety, routine and automatic VHF calls.
  char CalledId[11];        // the called station of an individual call
  char GroupId[11];         // the called group: 0, then a digit 1 to 9
  char CoastId[11];         // the coast station of an automatic VHF call: 00 first
  char Channel[5];          // working channel, 1 to 4 digits; empty: no information
  char TxChannel[5];        // second channel element; empty: no information
  std::int32_t Mode;        // first telecommand: ModeTelephony, ModeDuplexTelephony or ModeData
  std::int32_t Category;    // of an urgency or safety acknowledgement: CategorySafety or
                            // CategoryUrgency
  std::int32_t Reason;      // of "unable to comply": FirstReason to LastReason
  std::int32_t Refuse;      // 1: a position reply that declines
  char Number[17];          // telephone number, 1 to 16 digits
  char DurationHours[3];    // duration of an automatic VHF call
  char DurationMinutes[3];
  char DurationSeconds[3];
};

inline constexpr int MaxNumberDigits = 16;

inline constexpr int DefaultNatureIndex = 7;  // "Undesignated distress"

// Whether the position says "no position information": every digit of it nine, typed as
// 99 99 (latitude) and 999 99 (longitude); the hemispheres do not matter. A call then
// sends the position as 99 99 99 99 99 and its time as 88 88.
bool PositionIsUnknown(const MessageDetails& details);

// Writes the built-in defaults into every field of `details`.
void ResetMessageDetails(MessageDetails& details);

// Copies `text` into a field of `size` bytes, keeping at most size - 1 characters.
void CopyField(char* field, int size, const char* text);

template <int N>
void CopyField(char (&field)[N], const char* text) {
  CopyField(field, N, text);
}

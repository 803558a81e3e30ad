// The message details of a distress-related call exactly as the operator typed them,
// and the table of the twelve natures of distress. One record lives for the whole run;
// the dialog writes it field by field, the composer only reads it.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"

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
};

struct NatureOfDistressEntry {
  const char* Caption;
  DscSymbol Symbol;
};

inline constexpr int NatureOfDistressCount = 12;
inline constexpr int DefaultNatureIndex = 7;  // "Undesignated distress"

// In the order of the dialog's list, so a list position is a NatureIndex.
extern const NatureOfDistressEntry NatureOfDistress[NatureOfDistressCount];

// The program's one record. All texts empty and all flags 0 until the first reset.
MessageDetails& TheMessageDetails();

// Writes the built-in defaults into every field of `details`.
void ResetMessageDetails(MessageDetails& details);

// Copies `text` into a field of `size` bytes, keeping at most size - 1 characters.
void CopyField(char* field, int size, const char* text);

template <int N>
void CopyField(char (&field)[N], const char* text) {
  CopyField(field, N, text);
}

// The search for a call's phasing in hard bit decisions at every bit position, by the phasing
// rule below. It only proposes where a call may begin; the call reader decides with soft
// metrics, by the same rule.
#pragma once

#include <cstdint>

#include "encoding/transmit_sequence.h"

inline constexpr int SearchTimings = 8;  // bit timings, a fifth of a bit's samples apart
inline constexpr int PhasingCodeHistory = 256;  // bits, a power of two above 160

// The phasing rule: two DX and one RX, two RX and one DX, or three RX phasing characters in
// their right positions make a call's phasing.
constexpr bool PhasingRuleHolds(int dx, int rx) {
  return (dx >= 2 && rx >= 1) || (rx >= 2 && dx >= 1) || rx >= 3;
}

struct PhasingSearch {
  std::uint16_t Word[SearchTimings];  // the last ten bits of each timing, the newest lowest
  std::int64_t Bits[SearchTimings];   // bits taken by each timing
  std::int32_t Found[SearchTimings];  // phasing characters among each timing's last 160 bits
  // Per timing and bit: which phasing character the ten bits ending there are; 0 none,
  // 1 DX, 2 + k the RX character of position 2k + 1.
  std::uint8_t Code[SearchTimings][PhasingCodeHistory];
};

void InitPhasingSearch(PhasingSearch& search);

// Takes the next hard bit (1 for the lower tone) of timing `timing` and says whether the
// last sixteen positions of that timing hold a phasing sequence ending with this bit.
bool PushPhasingBit(PhasingSearch& search, int timing, int bit);

// The phasing character that ten bits (the first received highest) make: 0 none, 1 DX,
// 2 + k the RX character of position 2k + 1. For tests of the table.
int PhasingCode(std::uint16_t word);

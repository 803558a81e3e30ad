// The 10-bit DSC codewords and the bit stream of a call: the modem's dot pattern followed by
// the codeword of every position of the transmit sequence, as they go on air.
#pragma once

#include <array>
#include <cstdint>

#include "encoding/dsc_symbol.h"
#include "encoding/modem.h"
#include "encoding/transmit_sequence.h"

inline constexpr int BitStreamCapacity = 1024;
inline constexpr int CodewordBits = 10;
// Enough for the codewords of 100 positions behind the dot pattern.
inline constexpr int MaxBitStreamPositions =
    (BitStreamCapacity - VhfModem.DotPatternBits) / CodewordBits;

struct BitStream {
  std::uint8_t Bits[BitStreamCapacity];  // one bit per byte, 0 or 1; Bits[0] first
  std::int32_t Count;                    // valid bits; bytes beyond keep an older stream
};

using Codeword = std::array<std::uint8_t, CodewordBits>;

// Row s: seven information bits of s, least significant first, then the number of 0 bits
// among them as three bits, most significant first.
constexpr std::array<Codeword, MaxDscSymbol + 1> MakeCodewordTable() {
  std::array<Codeword, MaxDscSymbol + 1> table{};
  for (int s = 0; s <= MaxDscSymbol; ++s) {
    int zeros = 0;
    for (int b = 0; b < 7; ++b) {
      const int bit = (s >> b) & 1;
      table[s][b] = static_cast<std::uint8_t>(bit);
      zeros += 1 - bit;
    }
    table[s][7] = static_cast<std::uint8_t>((zeros >> 2) & 1);
    table[s][8] = static_cast<std::uint8_t>((zeros >> 1) & 1);
    table[s][9] = static_cast<std::uint8_t>(zeros & 1);
  }
  return table;
}

inline constexpr std::array<Codeword, MaxDscSymbol + 1> CodewordTable = MakeCodewordTable();

// Makes `stream` from `sequence` with VhfModem's dot pattern and returns its Count,
// VhfModem.DotPatternBits + CodewordBits * Length. A sequence
// holding a symbol above 127, or longer than fits the stream, is refused: `stream` is
// left as it was and the result is -1. Bits from Count on keep what `stream` held.
std::int32_t BuildBitStream(const TransmitSequence& sequence, BitStream& stream);

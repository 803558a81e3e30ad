// The phasing rule over a table of the ten-bit words of the nine phasing characters.
#include "decoding/phasing_search.h"

#include <array>

#include "encoding/bit_stream.h"

namespace {

constexpr DscSymbol DxPhasing = 125;
constexpr DscSymbol FirstRxPhasing = 111;  // position 1; one less at each RX position after
constexpr int RxPhasingCount = 8;

constexpr std::uint16_t WordOf(DscSymbol s) {
  std::uint16_t w = 0;
  for (int b = 0; b < CodewordBits; ++b) {
    w = static_cast<std::uint16_t>((w << 1) | CodewordTable[s][b]);
  }
  return w;
}

constexpr std::array<std::uint8_t, 1024> MakeCodes() {
  std::array<std::uint8_t, 1024> codes{};
  codes[WordOf(DxPhasing)] = 1;
  for (int k = 0; k < RxPhasingCount; ++k) {
    codes[WordOf(static_cast<DscSymbol>(FirstRxPhasing - k))] = static_cast<std::uint8_t>(2 + k);
  }
  return codes;
}

constexpr std::array<std::uint8_t, 1024> Codes = MakeCodes();

}  // namespace

void InitPhasingSearch(PhasingSearch& search) { search = PhasingSearch{}; }

int PhasingCode(std::uint16_t word) { return Codes[word & 1023]; }

bool PushPhasingBit(PhasingSearch& search, int timing, int bit) {
  const auto word = static_cast<std::uint16_t>(((search.Word[timing] << 1) | (bit & 1)) & 1023);
  search.Word[timing] = word;
  const std::int64_t now = search.Bits[timing]++;
  std::uint8_t* code = search.Code[timing];
  constexpr int Span = CodewordBits * PhasingPositions;
  const std::uint8_t found = Codes[word];
  code[now & (PhasingCodeHistory - 1)] = found;
  search.Found[timing] += (found != 0) - (now >= Span && code[(now - Span) & (PhasingCodeHistory - 1)] != 0);
  // Fewer than three characters of any kind cannot make a phasing sequence.
  if (now < Span - 1 || search.Found[timing] < 3) return false;

  // Position q of the sixteen ends 10 * (15 - q) bits before this one.
  int dx = 0, rx = 0;
  for (int q = 0; q < PhasingPositions; ++q) {
    const int c = code[(now - CodewordBits * (PhasingPositions - 1 - q)) & (PhasingCodeHistory - 1)];
    if (c == 0) continue;
    if (q % 2 == 0) {
      dx += q <= 10 && c == 1;  // DX positions 12 and 14 carry the call
    } else {
      rx += c == 2 + q / 2;
    }
  }
  return (dx >= 2 && rx >= 1) || (rx >= 2 && dx >= 1) || rx >= 3;
}

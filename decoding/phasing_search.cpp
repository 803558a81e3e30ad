// The phasing rule over a table of the ten-bit words of the nine phasing characters.
#include "decoding/phasing_search.h"

#include <array>

#include "encoding/bit_stream.h"

namespace {

// The code of the phasing character a phasing position holds: 1 DX, 2 + k the RX character of
// position 2k + 1.
constexpr std::uint8_t CodeOf(int position) {
  return static_cast<std::uint8_t>(position % 2 == 0 ? 1 : 2 + position / 2);
}

constexpr std::uint16_t WordOf(DscSymbol s) {
  std::uint16_t w = 0;
  for (int b = 0; b < CodewordBits; ++b) {
    w = static_cast<std::uint16_t>((w << 1) | CodewordTable[s][b]);
  }
  return w;
}

constexpr std::array<std::uint8_t, 1024> MakeCodes() {
  std::array<std::uint8_t, 1024> codes{};
  for (int q = 0; q < PhasingPositions; ++q) {
    if (IsPhasingPosition(q)) codes[WordOf(PhasingSymbol(q))] = CodeOf(q);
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
    // The DX positions from CallStartPosition on carry the call.
    if (IsPhasingPosition(q) && c == CodeOf(q)) (q % 2 == 0 ? dx : rx) += 1;
  }
  return PhasingRuleHolds(dx, rx);
}

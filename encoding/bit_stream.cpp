// The one current bit stream and how a transmit sequence becomes it.
#include "encoding/bit_stream.h"

namespace {
BitStream theBitStream{};
}  // namespace

BitStream& TheCurrentBitStream() { return theBitStream; }

std::int32_t BuildBitStream(const TransmitSequence& sequence) {
  const std::int32_t length = sequence.Length;
  if (length < 0 || length > MaxBitStreamPositions) return -1;
  for (std::int32_t i = 0; i < length; ++i) {
    if (sequence.Symbols[i] > MaxDscSymbol) return -1;
  }
  // The dot pattern: 1, 0, 1, 0, ...
  for (int j = 0; j < DotPatternBits; ++j) {
    theBitStream.Bits[j] = static_cast<std::uint8_t>((j + 1) & 1);
  }
  for (std::int32_t i = 0; i < length; ++i) {
    const Codeword& row = CodewordTable[sequence.Symbols[i]];
    std::uint8_t* out = theBitStream.Bits + DotPatternBits + CodewordBits * i;
    for (int b = 0; b < CodewordBits; ++b) out[b] = row[b];
  }
  theBitStream.Count = DotPatternBits + CodewordBits * length;
  return theBitStream.Count;
}

// How a transmit sequence becomes a bit stream.
#include "encoding/bit_stream.h"

// Checks the length and every symbol before the first write, so a refusal cannot leave a
// half-built stream, then writes the dots and copies one table row per position.
std::int32_t BuildBitStream(const TransmitSequence& sequence, BitStream& stream) {
  const std::int32_t length = sequence.Length;
  if (length < 0 || length > MaxBitStreamPositions) return -1;
  for (std::int32_t i = 0; i < length; ++i) {
    if (sequence.Symbols[i] > MaxDscSymbol) return -1;
  }
  // The dot pattern: 1, 0, 1, 0, ...
  const int dots = VhfModem.DotPatternBits;
  for (int j = 0; j < dots; ++j) {
    stream.Bits[j] = static_cast<std::uint8_t>((j + 1) & 1);
  }
  for (std::int32_t i = 0; i < length; ++i) {
    const Codeword& row = CodewordTable[sequence.Symbols[i]];
    // Codewords lie back to back behind the dots: position 2 fills dots + 20 to dots + 29.
    std::uint8_t* out = stream.Bits + dots + CodewordBits * i;
    for (int b = 0; b < CodewordBits; ++b) out[b] = row[b];
  }
  stream.Count = dots + CodewordBits * length;
  return stream.Count;
}

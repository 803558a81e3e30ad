// Phasing and DX/RX time diversity into a transmit sequence.
#include "encoding/transmit_sequence.h"

namespace {

constexpr DscSymbol DxPhasing = 125;
// RX phasing symbols in the order they go out: positions 1, 3, ... 11, then 13 and 15.
constexpr DscSymbol RxPhasing[8] = {111, 110, 109, 108, 107, 106, 105, 104};

}  // namespace

std::int32_t BuildTransmitSequence(const DscSymbol* symbols, std::int32_t count,
                                   TransmitSequence& sequence) {
  const std::int32_t n =
      count < 0 ? 0 : (count > MaxSequencedSymbols ? MaxSequencedSymbols : count);
  const std::int32_t length = 12 + 2 * n;
  DscSymbol* out = sequence.Symbols;

  for (int k = 0; k < 6; ++k) {
    out[2 * k] = DxPhasing;
    out[2 * k + 1] = RxPhasing[k];
  }
  for (std::int32_t k = 0; k < n; ++k) out[12 + 2 * k] = symbols[k];
  // The last two RX phasing symbols stand where the RX stream has not begun yet; a call
  // of fewer than two symbols ends before them.
  if (13 < length) out[13] = RxPhasing[6];
  if (15 < length) out[15] = RxPhasing[7];
  for (std::int32_t k = 0; k + 3 <= n; ++k) out[17 + 2 * k] = symbols[k];

  sequence.Length = length;
  return length;
}

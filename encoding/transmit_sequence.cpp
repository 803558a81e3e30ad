// Phasing and DX/RX time diversity into a transmit sequence.
#include "encoding/transmit_sequence.h"

std::int32_t BuildTransmitSequence(const DscSymbol* symbols, std::int32_t count,
                                   TransmitSequence& sequence) {
  const std::int32_t n =
      count < 0 ? 0 : (count > MaxSequencedSymbols ? MaxSequencedSymbols : count);
  const std::int32_t length = DxPosition(n);
  DscSymbol* out = sequence.Symbols;

  for (int p = 0; p < CallStartPosition; ++p) out[p] = PhasingSymbol(p);
  for (std::int32_t k = 0; k < n; ++k) out[DxPosition(k)] = symbols[k];
  // A call of fewer than two symbols ends before the last RX phasing symbols.
  for (int p = CallStartPosition; p < PhasingPositions && p < length; ++p) {
    if (IsPhasingPosition(p)) out[p] = PhasingSymbol(p);
  }
  // The RX copies stop where the sequence ends: the last two symbols, a call's repeated
  // EOS, go out in DX alone.
  for (std::int32_t k = 0; RxPosition(k) < length; ++k) out[RxPosition(k)] = symbols[k];

  sequence.Length = length;
  return length;
}

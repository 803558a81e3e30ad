// The on-air order of a call: six DX/RX phasing pairs, then every call symbol twice,
// in its DX position and again in the RX position five positions later.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"

inline constexpr int TransmitSequenceCapacity = 128;
inline constexpr int MaxSequencedSymbols = 37;  // 86 positions

struct TransmitSequence {
  DscSymbol Symbols[TransmitSequenceCapacity];  // even positions DX, odd positions RX
  std::int32_t Length;  // 12 + 2n for n symbols; positions beyond keep an older call
};

// Lays out `count` symbols into `sequence` and returns its Length. Only the first 37
// symbols are placed; fewer than 14 are laid out by the same rule, reading no symbol
// beyond the last one given, and a negative count counts as 0. Positions from Length on
// keep what `sequence` held.
std::int32_t BuildTransmitSequence(const DscSymbol* symbols, std::int32_t count,
                                   TransmitSequence& sequence);

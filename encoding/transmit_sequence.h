// The on-air order of a call: the frame's layout, and the phasing and DX/RX time diversity
// laid out into a transmit sequence.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"
#include "encoding/symbol_vocabulary.h"

// The frame, position by position, even positions DX and odd ones RX: sixteen positions of
// phasing, into which the call's symbols begin at CallStartPosition, each in its DX position
// and again RxDelayPositions later. The phasing symbols stand at every position before the
// call and at the RX positions beside its first two DX symbols, where the RX stream has not
// begun yet.
inline constexpr int PhasingPositions = 16;
inline constexpr int CallStartPosition = 12;
inline constexpr int RxDelayPositions = 5;
// Positions that hold a phasing symbol: all before the call, and every other one after.
inline constexpr int PhasingSymbolPositions =
    CallStartPosition + (PhasingPositions - CallStartPosition) / 2;

// Where symbol k of a call stands in its DX and in its RX copy.
constexpr int DxPosition(int k) { return CallStartPosition + 2 * k; }
constexpr int RxPosition(int k) { return DxPosition(k) + RxDelayPositions; }

// Whether `position` holds a phasing symbol.
constexpr bool IsPhasingPosition(int position) {
  return position >= 0 && position < PhasingPositions &&
         (position < CallStartPosition || position % 2 == 1);
}

// The phasing symbol of a phasing position: DxPhasing at a DX one; FirstRxPhasing at
// position 1 and one less at each RX position after.
constexpr DscSymbol PhasingSymbol(int position) {
  return position % 2 == 0 ? DxPhasing : static_cast<DscSymbol>(FirstRxPhasing - position / 2);
}

inline constexpr int TransmitSequenceCapacity = 128;
inline constexpr int MaxSequencedSymbols = 37;  // 86 positions

struct TransmitSequence {
  DscSymbol Symbols[TransmitSequenceCapacity];  // even positions DX, odd positions RX
  std::int32_t Length;  // DxPosition(n) for n symbols; positions beyond keep an older call
};

// Lays out `count` symbols into `sequence` and returns its Length. Only the first 37
// symbols are placed; fewer than 14 are laid out by the same rule, reading no symbol
// beyond the last one given, and a negative count counts as 0. Positions from Length on
// keep what `sequence` held.
std::int32_t BuildTransmitSequence(const DscSymbol* symbols, std::int32_t count,
                                   TransmitSequence& sequence);

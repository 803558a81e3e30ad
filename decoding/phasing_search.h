// The search for a call's preamble: at every bit timing, the soft bits of the last dot
// pattern and phasing's worth of bits correlated with what a call sends there. It only
// proposes where a call may begin; the call reader decides.
#pragma once

#include <cstdint>

#include "decoding/tone_front_end.h"
#include "encoding/bit_stream.h"
#include "encoding/transmit_sequence.h"

inline constexpr int SearchTimings = 10;  // bit timings, a tenth of a bit apart
inline constexpr int SearchStride = BitSamples / SearchTimings;  // samples between them
// The dot pattern and the sixteen phasing positions.
inline constexpr int PreambleBits = ReceiverModem.DotPatternBits + CodewordBits * PhasingPositions;

// The score, in standard deviations of what noise gives, from which a preamble is proposed;
// every SearchCoarse-th timing is scored, and where one comes from SearchNear its
// neighbours too.
inline constexpr float SearchThreshold = 4.5f;
inline constexpr float SearchNear = SearchThreshold - 1.5f;
inline constexpr int SearchCoarse = 5;
static_assert(BitSamples % SearchTimings == 0 && SearchTimings % SearchCoarse == 0);
// A proposal waits this many samples for a better score nearby. A call's preamble scores
// about half as much two, four and six positions beside it, where its DX phasing characters
// meet and its RX ones, a symbol apart, differ in a bit or two.
inline constexpr int SearchHold = 8 * CodewordBits * BitSamples;

struct PhasingSearch {
  // Per timing, its last PreambleBits soft bits twice over, the oldest first from Next: the
  // window is one run of memory wherever it starts.
  float Soft[SearchTimings][2 * PreambleBits];
  std::int32_t Next[SearchTimings];  // where the next soft bit goes, modulo PreambleBits
  std::int64_t Bits[SearchTimings];  // soft bits taken by each timing
  double Power[SearchTimings];       // the sum of the squares of each timing's window
  std::int32_t NearLeft;             // timings still to score after one that came near
  float PeakScore;                   // the best score not yet proposed, or 0
  std::int64_t PeakEnd;              // the sample after its last bit window
};

void InitPhasingSearch(PhasingSearch& search);

// The soft bit of a window from its tones' energies: +1 all in the one tone, -1 all in the
// zero tone; the same at any level.
inline float SoftBit(float oneEnergy, float zeroEnergy) {
  const float sum = oneEnergy + zeroEnergy;
  return sum > 0.0f ? (oneEnergy - zeroEnergy) / sum : 0.0f;
}

// Takes the soft bits of the front end's windows that end at sample `next`, then every
// SearchStride-th, up to its newest, in turn to the timings from `timing`; leaves `next` and
// `timing` at the first window not taken. Gives the sample after the last bit of a preamble
// whose score peaked from SearchThreshold and stayed unbeaten for SearchHold samples, and
// stops there; or -1 when all are taken. `next` must lie within the front end's history.
std::int64_t PushSearchWindows(PhasingSearch& search, const ToneFrontEnd& fe, std::int64_t& next,
                               int& timing);

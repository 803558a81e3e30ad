// The preamble's pattern as weights, and the correlation over each timing's window.
#include "decoding/phasing_search.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// What a call sends at each bit of the window, the oldest first: +1 for a one, -1 for a
// zero, 0 where nothing is known (the format specifier in the DX positions from
// CallStartPosition on).
constexpr std::array<float, PreambleBits> MakePattern() {
  std::array<float, PreambleBits> p{};
  constexpr int dots = ReceiverModem.DotPatternBits;
  for (int b = 0; b < dots; ++b) p[b] = b % 2 == 0 ? 1.0f : -1.0f;
  for (int q = 0; q < PhasingPositions; ++q) {
    if (!IsPhasingPosition(q)) continue;
    for (int b = 0; b < CodewordBits; ++b) {
      p[dots + CodewordBits * q + b] = CodewordTable[PhasingSymbol(q)][b] ? 1.0f : -1.0f;
    }
  }
  return p;
}
constexpr std::array<float, PreambleBits> Pattern = MakePattern();

struct Weights {
  std::array<float, PreambleBits> W;  // the pattern less its mean over the known bits
  float Scale;                        // sqrt(PreambleBits / sum W^2)
};

// Less the mean, a steady tone scores nothing.
Weights MakeWeights() {
  Weights w{};
  double sum = 0.0;
  int known = 0;
  for (float p : Pattern) {
    sum += p;
    known += p != 0.0f;
  }
  const double mean = sum / known;
  double energy = 0.0;
  for (int i = 0; i < PreambleBits; ++i) {
    if (Pattern[i] == 0.0f) continue;
    w.W[i] = static_cast<float>(Pattern[i] - mean);
    energy += static_cast<double>(w.W[i]) * w.W[i];
  }
  w.Scale = static_cast<float>(std::sqrt(PreambleBits / energy));
  return w;
}
const Weights PreambleWeights = MakeWeights();

// The correlation of `window` with the weights.
float Correlation(const float* window) {
  // In twenty lanes, five vectors of four each in its own register, so that the sum needs no
  // reordering that the compiler would not make on its own, and the additions overlap.
  typedef float Lanes __attribute__((vector_size(16)));
  constexpr int Width = sizeof(Lanes) / sizeof(float);
  constexpr int Step = 5 * Width;
  static_assert(PreambleBits % Step == 0);
  const auto load = [](const float* at) {
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  Lanes a = {}, b = {}, c = {}, d = {}, e = {};
  const float* w = PreambleWeights.W.data();
  for (int i = 0; i < PreambleBits; i += Step) {
    a += load(w + i) * load(window + i);
    b += load(w + i + Width) * load(window + i + Width);
    c += load(w + i + 2 * Width) * load(window + i + 2 * Width);
    d += load(w + i + 3 * Width) * load(window + i + 3 * Width);
    e += load(w + i + 4 * Width) * load(window + i + 4 * Width);
  }
  const Lanes sum = a + b + c + d + e;
  float dot = 0.0f;
  for (int k = 0; k < Width; ++k) dot += sum[k];
  return dot;
}

// Scores the window of `timing`, whose last bit window ended just before `after`, and keeps
// it as the peak when it is one. Gives whether it scored from SearchNear.
bool Consider(PhasingSearch& search, int timing, std::int64_t after) {
  if (search.Bits[timing] < PreambleBits) return false;
  const double power = search.Power[timing];
  const double dot = Correlation(search.Soft[timing] + search.Next[timing]) * PreambleWeights.Scale;
  // Below, as nearly all windows are, without the root and the division.
  if (dot <= 0.0 || dot * dot < SearchNear * SearchNear * power) return false;
  if (dot * dot >= SearchThreshold * SearchThreshold * power) {
    const auto score = static_cast<float>(dot / std::sqrt(power));
    if (score > search.PeakScore) {
      search.PeakScore = score;
      search.PeakEnd = after;
    }
  }
  return true;
}

// Takes the soft bit of timing `timing` whose window ends just before sample `after`. Gives
// the sample after the last bit of a preamble whose score peaked from SearchThreshold and
// stayed unbeaten for SearchHold samples, or -1.
[[gnu::always_inline]] inline std::int64_t PushSearchBit(PhasingSearch& search, int timing, float soft,
                                                         std::int64_t after) {
  std::int64_t proposed = -1;
  if (search.PeakScore > 0.0f && after - search.PeakEnd >= SearchHold) {
    proposed = search.PeakEnd;
    search.PeakScore = 0.0f;
  }
  float* history = search.Soft[timing];
  const std::int32_t slot = search.Next[timing];
  // The bit it replaces leaves the power; in double, the sum's rounding stays far below a
  // bit's square however long it runs.
  const float old = history[slot];
  search.Power[timing] += static_cast<double>(soft) * soft - static_cast<double>(old) * old;
  history[slot] = history[slot + PreambleBits] = soft;
  search.Next[timing] = slot + 1 == PreambleBits ? 0 : slot + 1;
  ++search.Bits[timing];
  // Every SearchCoarse-th timing is scored; where one comes near the threshold, so are the
  // timings just before it, whose windows are still in place, and those just after it.
  // Over the few samples between them a preamble's score changes by a few hundredths.
  if (timing % SearchCoarse == 0) {
    if (Consider(search, timing, after)) {
      for (int j = 1; j < SearchCoarse; ++j) {
        Consider(search, (timing - j + SearchTimings) % SearchTimings, after - j * SearchStride);
      }
      search.NearLeft = SearchCoarse - 1;
    }
  } else if (search.NearLeft > 0) {
    --search.NearLeft;
    Consider(search, timing, after);
  }
  return proposed;
}

}  // namespace

void InitPhasingSearch(PhasingSearch& search) { search = PhasingSearch{}; }

std::int64_t PushSearchWindows(PhasingSearch& search, const ToneFrontEnd& fe, std::int64_t& next,
                               int& timing) {
  std::int64_t end = next, proposed = -1;
  int t = timing;
  for (; end < fe.Count && proposed < 0; end += SearchStride) {
    const float soft = SoftBit(WindowEnergy(fe, 0, end), WindowEnergy(fe, 1, end));
    proposed = PushSearchBit(search, t, soft, end + 1);
    t = t + 1 == SearchTimings ? 0 : t + 1;
  }
  next = end;
  timing = t;
  return proposed;
}

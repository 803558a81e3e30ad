// The input resampler: half-band decimators by two while the rate stays at or above twice
// the receiver's, or half-band interpolators by two while it stays at or below half of it,
// each stopping at three times or a third of it; then one polyphase stage by the exact ratio
// of the two rates where they still differ. The receiver reads only its tones' band, so the
// filters keep just that band flat and stop only its images and what would fold below
// CleanHz; short filters follow. Plain C++ with the compiler's vector types and the
// program's own sine, the same taps and samples on every platform.
#include "cli/input_resampler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

#include "encoding/modem.h"
#include "synthesis/sine.h"

namespace {

constexpr double PassHz = 3400.0;     // flat to here: the tones and their sidebands
constexpr double CleanHz = 12000.0;   // no alias lands below this when the rate falls
constexpr double StopBandDb = 80.0;   // far below a 16-bit input's own noise
constexpr double StopBandGain = 1e-4;  // the same as a gain
constexpr std::int64_t MaxPhases = 1024;  // more phases are interpolated from these
constexpr double Pi = 3.141592653589793;

using V4 = float __attribute__((vector_size(16)));

V4 Load(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// The lanes of x and y (numbered on from x's) that the list names, as a vector of x's type.
#if defined(__clang__)
#define KOVRA_SHUFFLE(x, y, ...) __builtin_shufflevector(x, y, __VA_ARGS__)
#else
using Lanes = std::int32_t __attribute__((vector_size(16)));
#define KOVRA_SHUFFLE(x, y, ...) __builtin_shuffle(x, y, Lanes{__VA_ARGS__})
#endif

// The even and the odd ones of the eight values in a and b.
void Split(V4 a, V4 b, V4& even, V4& odd) {
  even = KOVRA_SHUFFLE(a, b, 0, 2, 4, 6);
  odd = KOVRA_SHUFFLE(a, b, 1, 3, 5, 7);
}

// The even and the odd samples of the eight at `p`.
void Split(const float* p, V4& even, V4& odd) { Split(Load(p), Load(p + 4), even, odd); }

// The eight samples at `p`, even ones from `even` and odd ones from `odd`.
void Interleave(V4 even, V4 odd, float* p) {
  Store(p, KOVRA_SHUFFLE(even, odd, 0, 4, 1, 5));
  Store(p + 4, KOVRA_SHUFFLE(even, odd, 2, 6, 3, 7));
}

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Kaiser's window at `t` in [-1, 1] for `db` of stop band, and the span in samples between
// its ends that a transition `width` (in cycles per sample) needs at that attenuation.
double Kaiser(double t, double db) {
  const double beta = 0.1102 * (db - 8.7);
  return t * t >= 1.0 ? 0.0 : BesselI0(beta * std::sqrt(1.0 - t * t)) / BesselI0(beta);
}

double KaiserSpan(double width, double db) { return (db - 7.95) / (2.285 * 2.0 * Pi * width); }

double Sinc(double x) { return x == 0.0 ? 1.0 : Sine(Pi * x) / (Pi * x); }

// A buffer that keeps its storage: Count samples in use, its front dropped by moving the
// rest down, and nothing written twice when it grows.
struct Buffer {
  std::vector<float> Store;
  std::size_t Count = 0;
  float* Grow(std::size_t n) {  // room for n more, at the pointer given
    if (Count + n > Store.size()) Store.resize(2 * (Count + n));
    Count += n;
    return Store.data() + Count - n;
  }
  void Drop(std::size_t n) {
    std::memmove(Store.data(), Store.data() + n, (Count - n) * sizeof(float));
    Count -= n;
  }
};

// Halves the rate: y[m] = x[2m - c]/2 + sum_q h_q (x[2m - c - 2q - 1] + x[2m - c + 2q + 1]),
// c = 2 Q - 1 input samples late. The input is kept split into its even and odd samples, so
// that four outputs at a time take four neighbours of each.
struct HalfBand {
  std::vector<float> Taps;  // h_q, q < Q
  Buffer Even, Odd;         // from the same pair of input samples; Even may hold one more
  Buffer Out;               // the last half-band stage's; the others write into the next
};

// y[j] = o[j]/2 + sum_t taps[t] (e[j + t + 1] + e[j - t]), j < n, eight at a time in two
// sums of four, so that each add waits less for the one before; with the number of taps
// known (Q > 0), the loop over them unrolls and they stay in registers. With `yOdd`, an
// even n of them come out split as the next stage takes them: y[2i] in y[i], y[2i + 1] in
// yOdd[i].
template <int Q, bool Splits>
void FilterHalfBand(const float* e, const float* o, const float* taps, int q, float* y,
                    float* yOdd, std::size_t n) {
  const auto put = [&](std::size_t j, float v) {
    if constexpr (!Splits) {
      y[j] = v;
    } else {
      // Two stores: GCC 12 with UBSan's checks of shifts got a store through either pointer
      // chosen by the parity wrong.
      if (j % 2 == 0) {
        y[j / 2] = v;
      } else {
        yOdd[j / 2] = v;
      }
    }
  };
  std::size_t j = 0;
  if constexpr (Q > 0) {
    q = Q;
    // The taps in every lane, held in registers: the compiler does not unroll on its own.
    V4 tap[Q];
    for (int t = 0; t < Q; ++t) tap[t] = V4{} + taps[t];
    for (; j + 8 <= n; j += 8) {
      V4 a = Load(o + j) * 0.5f;
      V4 b = Load(o + j + 4) * 0.5f;
#pragma GCC unroll 16
      for (int t = 0; t < Q; ++t) {
        a += (Load(e + j + t + 1) + Load(e + j - t)) * tap[t];
        b += (Load(e + j + t + 5) + Load(e + j + 4 - t)) * tap[t];
      }
      if constexpr (!Splits) {
        Store(y + j, a);
        Store(y + j + 4, b);
      } else {
        V4 even, odd;
        Split(a, b, even, odd);
        Store(y + j / 2, even);
        Store(yOdd + j / 2, odd);
      }
    }
  }
  for (; j + 4 <= n; j += 4) {
    V4 acc = Load(o + j) * 0.5f;
    for (int t = 0; t < q; ++t) acc += (Load(e + j + t + 1) + Load(e + j - t)) * taps[t];
    for (int lane = 0; lane < 4; ++lane) put(j + static_cast<std::size_t>(lane), acc[lane]);
  }
  for (; j < n; ++j) {
    float acc = o[j] * 0.5f;
    for (int t = 0; t < q; ++t) acc += (e[j + t + 1] + e[j - t]) * taps[t];
    put(j, acc);
  }
}

constexpr int MaxHalfBandTaps = 9;
using HalfBandFilter = void (*)(const float*, const float*, const float*, int, float*, float*,
                                std::size_t);
template <bool Splits, int... Q>
constexpr std::array<HalfBandFilter, sizeof...(Q)> HalfBandTable(std::integer_sequence<int, Q...>) {
  return {FilterHalfBand<Q, Splits>...};
}
// By the number of taps (0 for any number), into one buffer and split.
constexpr std::array<HalfBandFilter, MaxHalfBandTaps> HalfBandFilters[2] = {
    HalfBandTable<false>(std::make_integer_sequence<int, MaxHalfBandTaps>{}),
    HalfBandTable<true>(std::make_integer_sequence<int, MaxHalfBandTaps>{})};

// h_q for `q` taps a side, windowed for `db`.
std::vector<double> HalfBandTaps(int q, double db) {
  std::vector<double> taps(static_cast<std::size_t>(q));
  for (int i = 0; i < q; ++i) {
    const double offset = 2 * i + 1;
    taps[static_cast<std::size_t>(i)] = 0.5 * Sinc(offset / 2) * Kaiser(offset / (2.0 * q), db);
  }
  return taps;
}

// Whether the response stays within StopBandGain from `stop` to half the rate (in cycles
// per sample), looked at from `stop` up, where a filter too short fails first. A half-band
// filter's pass band is its stop band mirrored, so it is as flat as it stops.
bool Stops(const std::vector<double>& taps, double stop) {
  constexpr int Points = 512;
  for (int i = 0; i <= Points; ++i) {
    const double f = stop + (0.5 - stop) * i / Points;
    double h = 0.5;
    for (std::size_t q = 0; q < taps.size(); ++q) {
      h += 2.0 * taps[q] * Sine(2.0 * Pi * f * static_cast<double>(2 * q + 1) + Pi / 2);
    }
    if (std::abs(h) > StopBandGain) return false;
  }
  return true;
}

// The shortest half-band filter measured to stop StopBandDb from `stop` (in cycles per
// sample) up: Kaiser's estimate misses by a few decibels at these lengths.
std::vector<double> HalfBandFor(double stop) {
  for (int q = 2;; ++q) {
    for (const double db : {StopBandDb, StopBandDb + 5, StopBandDb + 10, StopBandDb + 15}) {
      std::vector<double> t = HalfBandTaps(q, db);
      if (Stops(t, stop)) return t;
    }
  }
}

HalfBand MakeHalfBand(double inRateHz) {
  // Only what folds below CleanHz must be stopped: stop band from half the rate less it.
  const std::vector<double> taps = HalfBandFor((inRateHz / 2 - CleanHz) / inRateHz);
  HalfBand h;
  h.Taps.assign(taps.begin(), taps.end());
  // The history before the input: 2Q - 1 silent pairs.
  const std::size_t pairs = 2 * taps.size() - 1;
  std::memset(h.Even.Grow(pairs), 0, pairs * sizeof(float));
  std::memset(h.Odd.Grow(pairs), 0, pairs * sizeof(float));
  return h;
}

int DelayOf(const HalfBand& h) { return 2 * static_cast<int>(h.Taps.size()) - 1; }

// A 16-bit little-endian sample at full scale 1.0.
float Short(const unsigned char* b) {
  return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | b[1] << 8))) *
         (1.0f / 32768.0f);
}

// Splits `count` samples (floats, or 16-bit little-endian integers converted on the way)
// into the even and odd ones after those held.
template <typename Sample>
void Take(HalfBand& h, const Sample* x, std::size_t count) {
  constexpr bool shorts = std::is_same_v<Sample, unsigned char>;
  constexpr std::size_t size = shorts ? 2 : 1;  // of one sample in x's elements
  const auto at = [&](std::size_t j) {
    if constexpr (shorts) {
      return Short(x + 2 * j);
    } else {
      return x[j];
    }
  };
  std::size_t i = 0;
  if (count > 0 && h.Even.Count > h.Odd.Count) *h.Odd.Grow(1) = at(i++);
  const std::size_t pairs = (count - i) / 2;
  float* e = h.Even.Grow(pairs);
  float* o = h.Odd.Grow(pairs);
  // Four pairs from pair k on.
  const auto four = [&](std::size_t k) {
    V4 even, odd;
    if constexpr (shorts) {
      // Four pairs as four 32-bit integers: the even sample in the low half of each.
      using Pairs = std::int32_t __attribute__((vector_size(16)));
      Pairs p;
      std::memcpy(&p, x + size * (i + 2 * k), sizeof p);
      if constexpr (std::endian::native != std::endian::little) {
        for (int lane = 0; lane < 4; ++lane) {
          const unsigned char* b = x + size * (i + 2 * k + 2 * lane);
          p[lane] = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) |
                                              static_cast<std::uint32_t>(b[1]) << 8 |
                                              static_cast<std::uint32_t>(b[2]) << 16 |
                                              static_cast<std::uint32_t>(b[3]) << 24);
        }
      }
      even = __builtin_convertvector((p << 16) >> 16, V4) * (1.0f / 32768.0f);
      odd = __builtin_convertvector(p >> 16, V4) * (1.0f / 32768.0f);
    } else {
      Split(x + i + 2 * k, even, odd);
    }
    Store(e + k, even);
    Store(o + k, odd);
  };
  std::size_t k = 0;
  if constexpr (shorts) {
    // Read straight from the file's pages, which the processor's own prefetch does not
    // fetch across: two pages ahead, once a cache line (16 pairs).
    for (; k + 16 <= pairs; k += 16) {
      __builtin_prefetch(x + size * (i + 2 * k) + 8192);
      four(k);
      four(k + 4);
      four(k + 8);
      four(k + 12);
    }
  }
  for (; k + 4 <= pairs; k += 4) four(k);
  for (; k < pairs; ++k) {
    e[k] = at(i + 2 * k);
    o[k] = at(i + 2 * k + 1);
  }
  if ((count - i) % 2 != 0) *h.Even.Grow(1) = at(count - 1);
}

// Filters what Take has split; into `next`'s even and odd samples where it is given, else
// into Out. Into `next`, an even number of outputs at a time, so that its two halves stay
// as long as each other: an odd one waits for the next call.
void Run(HalfBand& h, HalfBand* next) {
  // Output s takes e[s - Q + 1 .. s + Q] and o[s], from s = Q - 1.
  const auto q = static_cast<std::ptrdiff_t>(h.Taps.size());
  const auto first = q - 1;
  const auto last = static_cast<std::ptrdiff_t>(h.Even.Count) - 1 - q;
  h.Out.Count = 0;
  if (last < first) return;
  auto n = static_cast<std::size_t>(last - first + 1);
  if (next != nullptr) n -= n % 2;
  if (n == 0) return;
  float* y = next != nullptr ? next->Even.Grow(n / 2) : h.Out.Grow(n);
  float* yOdd = next != nullptr ? next->Odd.Grow(n / 2) : nullptr;
  const float* e = h.Even.Store.data() + first;
  const float* o = h.Odd.Store.data() + first;
  const auto filter = HalfBandFilters[next != nullptr][q < MaxHalfBandTaps ? q : 0];
  filter(e, o, h.Taps.data(), static_cast<int>(q), y, yOdd, n);
  h.Even.Drop(n);
  h.Odd.Drop(n);
}

// Doubles the rate with the same kind of filter: input m gives y[2m] = x[m - Q] and
// y[2m + 1] = sum_q 2 h_q (x[m - Q - q] + x[m - Q + 1 + q]), Q input samples late.
struct Doubler {
  std::vector<float> Taps;  // 2 h_q
  Buffer In;                // from 2Q - 1 samples before the next input
  Buffer Out;
};

Doubler MakeDoubler(double inRateHz) {
  // The images of the band are stopped: at twice the rate, from the rate less the band.
  const std::vector<double> taps = HalfBandFor((inRateHz - PassHz) / (2 * inRateHz));
  Doubler d;
  for (const double t : taps) d.Taps.push_back(static_cast<float>(2 * t));
  const std::size_t history = 2 * taps.size() - 1;
  std::memset(d.In.Grow(history), 0, history * sizeof(float));
  return d;
}

void Run(Doubler& d, const float* x, std::size_t count) {
  std::memcpy(d.In.Grow(count), x, count * sizeof(float));
  const int q = static_cast<int>(d.Taps.size());
  const std::size_t n = d.In.Count - static_cast<std::size_t>(2 * q - 1);
  d.Out.Count = 0;
  float* y = d.Out.Grow(2 * n);
  const float* c = d.In.Store.data() + q - 1;  // x[m - Q] of the first new input
  const float* taps = d.Taps.data();
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    V4 acc = {};
    for (int t = 0; t < q; ++t) acc += (Load(c + j - t) + Load(c + j + 1 + t)) * taps[t];
    Interleave(Load(c + j), acc, y + 2 * j);
  }
  for (; j < n; ++j) {
    float acc = 0.0f;
    for (int t = 0; t < q; ++t) acc += (c[j - t] + c[j + 1 + t]) * taps[t];
    y[2 * j] = c[j];
    y[2 * j + 1] = acc;
  }
  d.In.Drop(n);
}

// By Up/Down: output j is the input at time j Down / Up (in input samples) less K/2, from
// the K inputs around it weighted by a windowed sinc at that fraction of a sample. The
// fraction is exact; with more than MaxPhases phases, the taps are interpolated between the
// two nearest of MaxPhases.
struct Polyphase {
  std::int64_t Up, Down;
  std::size_t Step;          // Down / Up
  std::int64_t StepFraction;  // Down % Up
  std::int64_t Phases;    // rows of Taps, less one
  int Width;              // taps per row, a multiple of 4, the first Width - K zero
  int K;
  std::vector<float> Taps;  // (Phases + 1) rows, each in the order of the input
  Buffer In;                // from Width - 1 samples before the next output's newest
  std::size_t Newest;       // index in In of the next output's newest input
  std::int64_t Fraction;    // of the next output's time past In[Newest], in 1/Up
  Buffer Out;
};

Polyphase MakePolyphase(double inRateHz, double outRateHz, std::int64_t up, std::int64_t down) {
  // Rising, the images of the band are stopped; falling, whatever folds below CleanHz (or
  // into the band, when the output's rate is low).
  const double stopHz =
      inRateHz < outRateHz ? inRateHz - PassHz : outRateHz - std::min(CleanHz, outRateHz / 2);
  const double cutoff = (PassHz + stopHz) / 2 / inRateHz;  // cycles per input sample
  Polyphase p;
  p.Up = up;
  p.Down = down;
  p.Step = static_cast<std::size_t>(down / up);
  p.StepFraction = down % up;
  p.Phases = std::min(up, MaxPhases);
  // K taps, an even number (so that one row is symmetric), within a window K samples wide
  // whose ends weigh nothing. Kaiser's estimate misses by a few decibels at these lengths:
  // the window is made for 10 dB more, which the tests measure.
  constexpr double db = StopBandDb + 10;
  p.K = 2 * static_cast<int>(std::ceil((KaiserSpan((stopHz - PassHz) / inRateHz, db) + 2) / 2));
  p.Width = (p.K + 3) / 4 * 4;
  p.Taps.assign(static_cast<std::size_t>((p.Phases + 1) * p.Width), 0.0f);
  for (std::int64_t row = 0; row <= p.Phases; ++row) {
    const double f = static_cast<double>(row) / static_cast<double>(p.Phases);
    float* taps = p.Taps.data() + row * p.Width;
    double sum = 0.0;
    for (int k = 0; k < p.K; ++k) {  // the weight of In[Newest - k]
      const double t = f + k - p.K / 2.0;
      const double tap = 2 * cutoff * Sinc(2 * cutoff * t) * Kaiser(t / (p.K / 2.0), db);
      taps[p.Width - 1 - k] = static_cast<float>(tap);
      sum += tap;
    }
    for (int k = 0; k < p.Width; ++k) taps[k] = static_cast<float>(taps[k] / sum);
  }
  std::memset(p.In.Grow(static_cast<std::size_t>(p.Width - 1)), 0, (p.Width - 1) * sizeof(float));
  p.Newest = static_cast<std::size_t>(p.Width - 1);
  p.Fraction = 0;
  return p;
}

// The products of taps and samples summed in each lane, in two sums in turn, so that each
// add waits less for the one before; with the width known (W > 0), the loop unrolls.
template <int W>
[[gnu::always_inline]] inline V4 DotLanes(const float* taps, const float* x, int width) {
  if constexpr (W > 0) width = W;
  V4 a = Load(taps) * Load(x);
  V4 b = {};
  int k = 4;
#pragma GCC unroll 8
  for (; k + 8 <= width; k += 8) {
    a += Load(taps + k) * Load(x + k);
    b += Load(taps + k + 4) * Load(x + k + 4);
  }
  if (k < width) a += Load(taps + k) * Load(x + k);
  return a + b;
}

template <int W>
[[gnu::always_inline]] inline float Dot(const float* taps, const float* x, int width) {
  const V4 a = DotLanes<W>(taps, x, width);
  return (a[0] + a[1]) + (a[2] + a[3]);
}

// The four sums of the lanes of a, b, c and d, in that order, as the sums in Dot are made.
V4 SumLanes(V4 a, V4 b, V4 c, V4 d) {
  // (a0 + a1, b0 + b1, c0 + c1, d0 + d1) + (a2 + a3, ...)
  const V4 ab01 = KOVRA_SHUFFLE(a, b, 0, 4, 1, 5), ab23 = KOVRA_SHUFFLE(a, b, 2, 6, 3, 7);
  const V4 cd01 = KOVRA_SHUFFLE(c, d, 0, 4, 1, 5), cd23 = KOVRA_SHUFFLE(c, d, 2, 6, 3, 7);
  const V4 first = KOVRA_SHUFFLE(ab01, cd01, 0, 1, 4, 5) + KOVRA_SHUFFLE(ab01, cd01, 2, 3, 6, 7);
  const V4 second = KOVRA_SHUFFLE(ab23, cd23, 0, 1, 4, 5) + KOVRA_SHUFFLE(ab23, cd23, 2, 3, 6, 7);
  return first + second;
}

// Outputs while their newest input is in, from `newest` and `fraction` on; gives how many.
template <int W>
std::size_t FilterPolyphase(Polyphase& p, const float* in, std::size_t end, float* out) {
  const float* taps = p.Taps.data();
  const std::size_t step = p.Step;
  const std::int64_t up = p.Up, stepFraction = p.StepFraction, phases = p.Phases;
  const int width = p.Width;
  std::size_t newest = p.Newest, made = 0;
  std::int64_t fraction = p.Fraction;
  const auto next = [&] {
    newest += step;
    fraction += stepFraction;
    if (fraction >= up) {
      fraction -= up;
      ++newest;
    }
  };
  // Decimating by a whole number, one row, held in registers, four outputs at a time.
  if constexpr (W > 0) {
    if (up == 1) {
      V4 row[W / 4];
      for (int k = 0; k < W / 4; ++k) row[k] = Load(taps + 4 * k);
      while (newest + 3 * step < end) {
        V4 lanes[4];
#pragma GCC unroll 4
        for (V4& l : lanes) {
          const float* x = in + newest + 1 - width;
          V4 a = row[0] * Load(x), b = {};
#pragma GCC unroll 8
          for (int k = 1; k + 1 < W / 4; k += 2) {
            a += row[k] * Load(x + 4 * k);
            b += row[k + 1] * Load(x + 4 * k + 4);
          }
          if constexpr (W / 4 % 2 == 0) a += row[W / 4 - 1] * Load(x + W - 4);
          l = a + b;
          newest += step;
        }
        Store(out + made, SumLanes(lanes[0], lanes[1], lanes[2], lanes[3]));
        made += 4;
      }
    }
  }
  // With a row for every phase, four outputs at a time: their sums of lanes are added in
  // one go. The fourth output's newest input is at most 3 (step + 1) past the first's.
  if (phases == up) {
    while (newest + 3 * (step + 1) < end) {
      V4 lanes[4];
#pragma GCC unroll 4
      for (V4& l : lanes) {
        l = DotLanes<W>(taps + fraction * width, in + newest + 1 - width, width);
        next();
      }
      Store(out + made, SumLanes(lanes[0], lanes[1], lanes[2], lanes[3]));
      made += 4;
    }
  }
  for (; newest < end; ++made) {
    const float* window = in + newest + 1 - width;
    if (phases == up) {
      out[made] = Dot<W>(taps + fraction * width, window, width);
    } else {
      const std::int64_t at = fraction * phases;
      const std::int64_t row = at / up;
      const auto a = static_cast<float>(static_cast<double>(at % up) / static_cast<double>(up));
      const float y0 = Dot<W>(taps + row * width, window, width);
      const float y1 = Dot<W>(taps + (row + 1) * width, window, width);
      out[made] = y0 + a * (y1 - y0);
    }
    next();
  }
  p.Newest = newest;
  p.Fraction = fraction;
  return made;
}

constexpr int MaxPolyphaseWidth = 48;
using PolyphaseFilter = std::size_t (*)(Polyphase&, const float*, std::size_t, float*);
template <int... W>
constexpr std::array<PolyphaseFilter, sizeof...(W)> PolyphaseTable(std::integer_sequence<int, W...>) {
  return {FilterPolyphase<4 * W>...};
}
constexpr auto PolyphaseFilters =
    PolyphaseTable(std::make_integer_sequence<int, MaxPolyphaseWidth / 4 + 1>{});

void Run(Polyphase& p, const float* x, std::size_t count) {
  std::memcpy(p.In.Grow(count), x, count * sizeof(float));
  p.Out.Count = 0;
  float* out = p.Out.Grow(static_cast<std::size_t>(
      static_cast<double>(count) * static_cast<double>(p.Up) / static_cast<double>(p.Down) + 2));
  const std::size_t end = p.In.Count;
  const int w = p.Width <= MaxPolyphaseWidth ? p.Width / 4 : 0;
  p.Out.Count = PolyphaseFilters[static_cast<std::size_t>(w)](p, p.In.Store.data(), end, out);
  // The next output's window starts at Newest + 1 - Width.
  const std::size_t drop = std::min(p.Newest + 1 - static_cast<std::size_t>(p.Width), end);
  p.In.Drop(drop);
  p.Newest -= drop;
}

struct Stages {
  std::vector<HalfBand> Halves;
  std::vector<Doubler> Doublers;
  bool HasPolyphase;
  Polyphase Last;
  std::vector<float> Floats;  // 16-bit samples converted for a first stage that is no half-band
};

}  // namespace

bool InitInputResampler(InputResampler& r, int inputRateHz, std::string& problem) {
  r = InputResampler{nullptr, 1.0, 0.0, {}};
  const int outRate = ProgramSampleFormat.RateHz;
  if (inputRateHz == outRate) return true;
  if (inputRateHz <= 2 * static_cast<int>(PassHz)) {
    problem = "cannot resample " + std::to_string(inputRateHz) + " samples per second";
    return false;
  }
  r.Ratio = static_cast<double>(outRate) / inputRateHz;
  auto* s = new Stages{};
  int rate = inputRateHz;
  // At three times the receiver's rate, one polyphase stage by three takes fewer taps an
  // output than a half-band stage and one by 3/2 after it (288 kHz: a third less time).
  while (rate % 2 == 0 && rate / 2 >= outRate && rate != 3 * outRate) {
    s->Halves.push_back(MakeHalfBand(rate));
    r.DelayS += DelayOf(s->Halves.back()) / static_cast<double>(rate);
    rate /= 2;
  }
  // Likewise rising: from a third of the receiver's rate, one polyphase stage by three.
  while (2 * rate <= outRate && 3 * rate != outRate) {
    s->Doublers.push_back(MakeDoubler(rate));
    r.DelayS += static_cast<double>(s->Doublers.back().Taps.size()) / rate;
    rate *= 2;
  }
  s->HasPolyphase = rate != outRate;
  if (s->HasPolyphase) {
    const int g = std::gcd(rate, outRate);
    s->Last = MakePolyphase(rate, outRate, outRate / g, rate / g);
    r.DelayS += s->Last.K / 2.0 / rate;
  }
  r.Stages = s;
  return true;
}

namespace {

// The stages after the first half-band stage has taken its input, or all of them when
// there is none (`x` and `n` the input then).
const std::vector<float>& RunStages(InputResampler& r, Stages* s, const float* x,
                                    std::size_t n) {
  for (std::size_t k = 0; k < s->Halves.size(); ++k) {
    HalfBand* next = k + 1 < s->Halves.size() ? &s->Halves[k + 1] : nullptr;
    Run(s->Halves[k], next);
  }
  if (!s->Halves.empty()) {
    x = s->Halves.back().Out.Store.data();
    n = s->Halves.back().Out.Count;
  }
  for (Doubler& d : s->Doublers) {
    Run(d, x, n);
    x = d.Out.Store.data();
    n = d.Out.Count;
  }
  if (s->HasPolyphase) {
    Run(s->Last, x, n);
    x = s->Last.Out.Store.data();
    n = s->Last.Out.Count;
  }
  r.Out.assign(x, x + n);
  return r.Out;
}

}  // namespace

const std::vector<float>& ResampleInput(InputResampler& r, const float* samples,
                                        std::int32_t count) {
  if (r.Stages == nullptr) {
    r.Out.assign(samples, samples + count);
    return r.Out;
  }
  auto* s = static_cast<Stages*>(r.Stages);
  const auto n = static_cast<std::size_t>(count);
  if (!s->Halves.empty()) Take(s->Halves.front(), samples, n);
  return RunStages(r, s, samples, n);
}

const std::vector<float>& ResampleShorts(InputResampler& r, const unsigned char* samples,
                                         std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  auto* s = static_cast<Stages*>(r.Stages);
  if (s == nullptr || s->Halves.empty()) {
    std::vector<float>& floats = s == nullptr ? r.Out : s->Floats;
    floats.resize(n);
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      using Shorts = std::int16_t __attribute__((vector_size(16)));
      using Floats = float __attribute__((vector_size(32)));
      for (; i + 8 <= n; i += 8) {
        Shorts v;
        std::memcpy(&v, samples + 2 * i, sizeof v);
        const Floats f = __builtin_convertvector(v, Floats) * (1.0f / 32768.0f);
        std::memcpy(floats.data() + i, &f, sizeof f);
      }
    }
    for (; i < n; ++i) floats[i] = Short(samples + 2 * i);
    return s == nullptr ? r.Out : RunStages(r, s, floats.data(), n);
  }
  // Converted as the first half-band stage splits them, with no pass of their own.
  Take(s->Halves.front(), samples, n);
  return RunStages(r, s, nullptr, 0);
}

void FreeInputResampler(InputResampler& r) {
  delete static_cast<Stages*>(r.Stages);
  r.Stages = nullptr;
}

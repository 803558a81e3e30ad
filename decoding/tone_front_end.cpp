// The low-pass and the decimation, the running correlators, and the bit correlations read
// back from the history. The loops over samples are written for the compiler's vector types:
// four input samples at a time, and both parts of a correlation at once.
#include "decoding/tone_front_end.h"

#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double ToneHz[2] = {ReceiverModem.OneToneHz(), ReceiverModem.ZeroToneHz()};

}  // namespace

void InitToneFrontEnd(ToneFrontEnd& fe) {
  for (int i = 0; i < OscillatorTable; ++i) {
    const int n = (i - BitSamples + OscillatorPeriod) % OscillatorPeriod;
    for (int t = 0; t < 2; ++t) {
      // Reduced to one period before the sine, so the table is exact to rounding.
      const double turns = std::fmod(ToneHz[t] * n, ReceiverRateHz) / ReceiverRateHz;
      fe.Osc[i][2 * t] = std::cos(TwoPi * turns);
      fe.Osc[i][2 * t + 1] = -std::sin(TwoPi * turns);
    }
  }
  fe.BlockerIn = fe.BlockerOut = 0.0;
  for (float& v : fe.LowPassIn) v = 0.0f;
  for (auto& section : fe.LowPassOut) section[0] = section[1] = 0.0;
  for (double& s : fe.Sum) s = 0.0;
  for (double& r : fe.Recent) r = 0.0;
  fe.Count = 0;
  fe.Phase = 0;
  fe.Skip = 0;
  for (auto& z : fe.Z) z[0] = z[1] = z[2] = z[3] = 0.0f;
}

namespace {

// The DC blocker's pole: a first-order high-pass whose corner, at 38 Hz, lies far below the
// tones.
const double BlockerPole = std::exp(-TwoPi * 38.0 / ReceiverRateHz);

// A fourth-order Butterworth low-pass at LowPassHz as two second-order sections (bilinear),
// at SampleRateHz: before the decimation, whose images it takes down with the noise.
struct Section {
  double B0, B1, B2, A1, A2;
};

// The same filter with its poles' mirror images -p added as zeros and as poles: the
// denominator D(z) D(-z) is one in z^-2, so that an output kept is an FIR over the input
// and a recursion over the outputs kept alone, and the outputs dropped are never formed.
static_assert(ReceiverDecimation == 2, "the mirror images take the rate down by two");

using Quad = float __attribute__((vector_size(16)));
using Pair = double __attribute__((vector_size(16)));
using QuadMask = std::int32_t __attribute__((vector_size(16)));

struct LowPassFilter {
  Section S[2];
  // B(z) D(-z), from z^0, in each of four lanes: in float, its rounding lies 150 dB down.
  Quad Fir[LowPassTaps];
  double Pole[2][2];  // per section D(z) D(-z) = 1 + Pole[0] z^-2 + Pole[1] z^-4
};

const LowPassFilter& Filter() {
  static const LowPassFilter filter = [] {
    LowPassFilter f{};
    const double q[2] = {0.5411961001461970, 1.3065629648763766};
    const double k = std::tan(TwoPi / 2.0 * LowPassHz / SampleRateHz);
    double fir[LowPassTaps] = {1.0};
    int degree = 0;
    const auto multiply = [&](double c0, double c1, double c2) {
      for (int i = degree + 2; i >= 0; --i) {
        fir[i] = c0 * fir[i] + (i >= 1 ? c1 * fir[i - 1] : 0.0) + (i >= 2 ? c2 * fir[i - 2] : 0.0);
      }
      degree += 2;
    };
    for (int i = 0; i < 2; ++i) {
      Section& s = f.S[i];
      const double norm = 1.0 / (1.0 + k / q[i] + k * k);
      s.B0 = k * k * norm;
      s.B1 = 2.0 * s.B0;
      s.B2 = s.B0;
      s.A1 = 2.0 * (k * k - 1.0) * norm;
      s.A2 = (1.0 - k / q[i] + k * k) * norm;
      multiply(s.B0, s.B1, s.B2);
      multiply(1.0, -s.A1, s.A2);
      f.Pole[i][0] = 2.0 * s.A2 - s.A1 * s.A1;
      f.Pole[i][1] = s.A2 * s.A2;
    }
    for (int i = 0; i < LowPassTaps; ++i) f.Fir[i] = Quad{} + static_cast<float>(fir[i]);
    return f;
  }();
  return filter;
}

// The phase of the front end's filters at `hz`, in radians.
double Phase(double hz) {
  const auto arg = [](double w, double c0, double c1, double c2) {
    // c0 + c1 e^{-jw} + c2 e^{-2jw}
    return std::atan2(-c1 * std::sin(w) - c2 * std::sin(2.0 * w),
                      c0 + c1 * std::cos(w) + c2 * std::cos(2.0 * w));
  };
  const double input = TwoPi * hz / SampleRateHz, own = TwoPi * hz / ReceiverRateHz;
  double phase = 0.0;
  for (const Section& s : Filter().S) {
    phase += arg(input, s.B0, s.B1, s.B2) - arg(input, 1.0, s.A1, s.A2);
  }
  phase += arg(own, 1.0, -1.0, 0.0) - arg(own, 1.0, -BlockerPole, 0.0);
  return phase;
}

Quad LoadQuad(const float* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Four samples scaled to full scale 1.0: a float that is no number as silence, one beyond
// full scale as full scale (either would stay in the running sums for good).
Quad Scaled(const std::int16_t* x, float scale) {
  using Shorts = std::int16_t __attribute__((vector_size(8)));
  Shorts s;
  std::memcpy(&s, x, sizeof s);
  return __builtin_convertvector(s, Quad) * scale;
}

Quad Scaled(const float* x, float scale) {
  const Quad v = LoadQuad(x);
  const Quad one = {1.0f, 1.0f, 1.0f, 1.0f};
#if defined(__SSE__)
  const Quad clamped = _mm_min_ps(_mm_max_ps(v * scale, -one), one);
#else
  const Quad f = v * scale;
  const Quad clamped = f > one ? one : (f < -one ? -one : f);
#endif
  // Finite: below the exponent of infinity, the sign left out (a cast between vectors of
  // one size keeps the bits).
  const QuadMask finite = (reinterpret_cast<QuadMask>(v) & 0x7fffffff) < 0x7f800000;
  return reinterpret_cast<Quad>(reinterpret_cast<QuadMask>(clamped) & finite);
}

// The eight samples from `p` as p[0], p[2], p[4], p[6] in `even` and p[1], p[3], p[5], p[7]
// in `odd`.
void Split(const float* p, Quad& even, Quad& odd) {
  const Quad a = LoadQuad(p), b = LoadQuad(p + 4);
#if defined(__clang__)
  even = __builtin_shufflevector(a, b, 0, 2, 4, 6);
  odd = __builtin_shufflevector(a, b, 1, 3, 5, 7);
#else
  even = __builtin_shuffle(a, b, QuadMask{0, 2, 4, 6});
  odd = __builtin_shuffle(a, b, QuadMask{1, 3, 5, 7});
#endif
}

// The low-pass's FIR part at v[0], v[2], v[4] and v[6], from v[-9] to v[6].
[[gnu::always_inline]] inline Quad Fir4(const float* v, const Quad* c) {
  Quad x0, x1, x2, x3, x4, x5, x6, x7, x8, x9;  // xj: v[-j], v[2 - j], v[4 - j], v[6 - j]
  Split(v - 1, x1, x0);
  Split(v - 3, x3, x2);
  Split(v - 5, x5, x4);
  Split(v - 7, x7, x6);
  Split(v - 9, x9, x8);
  // Summed in a tree: as one chain of additions, each output would wait for its taps.
  const Quad a = (c[0] * x0 + c[1] * x1) + (c[2] * x2 + c[3] * x3);
  const Quad b = (c[4] * x4 + c[5] * x5) + (c[6] * x6 + c[7] * x7);
  return (a + b) + c[8] * x8;
}

// The same at v[0] alone, in the same order, so that it does not matter where a block ends.
float Fir1(const float* v, const Quad* q) {
  float c[LowPassTaps];
  for (int j = 0; j < LowPassTaps; ++j) c[j] = q[j][0];
  return ((c[0] * v[0] + c[1] * v[-1]) + (c[2] * v[-2] + c[3] * v[-3])) +
         ((c[4] * v[-4] + c[5] * v[-5]) + (c[6] * v[-6] + c[7] * v[-7])) + c[8] * v[-8];
}

// Input samples scaled and low-passed a block at a time.
constexpr int PushBlock = 512;
static_assert(PushBlock % 4 == 0);

// The state lives in locals through the block, so that the running sums stay in registers.
template <typename Sample>
void Push(ToneFrontEnd& fe, const Sample* x, std::int32_t count, float scale) {
  const LowPassFilter& lp = Filter();
  const double p00 = lp.Pole[0][0], p01 = lp.Pole[0][1], p10 = lp.Pole[1][0], p11 = lp.Pole[1][1];
  double t1 = fe.LowPassOut[0][0], t2 = fe.LowPassOut[0][1];
  double y1 = fe.LowPassOut[1][0], y2 = fe.LowPassOut[1][1];
  const double pole = BlockerPole;
  double in = fe.BlockerIn, out = fe.BlockerOut;
  Pair one = {fe.Sum[0], fe.Sum[1]}, zero = {fe.Sum[2], fe.Sum[3]};
  std::int64_t n = fe.Count;
  int k = fe.Phase;
  int skip = fe.Skip;
  // The input behind the low-pass's history; Fir4 reads one sample more than the taps.
  constexpr int Past = LowPassTaps;
  float v[Past + PushBlock];
  std::memcpy(v, fe.LowPassIn, sizeof fe.LowPassIn);
  float fir[PushBlock / ReceiverDecimation + 1];
  for (std::int32_t done = 0; done < count;) {
    const int len = count - done < PushBlock ? count - done : PushBlock;
    int i = 0;
    for (; i + 4 <= len; i += 4) {
      const Quad q = Scaled(x + done + i, scale);
      std::memcpy(v + Past + i, &q, sizeof q);
    }
    for (; i < len; ++i) {
      Sample one4[4] = {x[done + i]};
      v[Past + i] = Scaled(one4, scale)[0];
    }
    // The FIR part at the outputs kept, apart from the recursions, so that it overlaps.
    int kept = 0;
    i = skip;
    for (; i + 7 <= len; i += 8, kept += 4) {
      const Quad q = Fir4(v + Past + i, lp.Fir);
      std::memcpy(fir + kept, &q, sizeof q);
    }
    for (; i < len; i += ReceiverDecimation) fir[kept++] = Fir1(v + Past + i, lp.Fir);
    skip = i - len;
    for (int m = 0; m < kept; ++m) {
      // Each recursion waits only for its last output's product.
      const double t = (fir[m] - p01 * t2) - p00 * t1;
      t2 = t1;
      t1 = t;
      const double y = (t - p11 * y2) - p10 * y1;
      y2 = y1;
      y1 = y;
      const double blocked = (y - in) + pole * out;
      in = y;
      out = blocked;
      // The sample in, the one a bit earlier out, each at its tones' phase.
      const Pair b = {blocked, blocked};
      const double old = fe.Recent[(n - BitSamples) & (RecentSamples - 1)];
      const Pair a = {old, old};
      const double* now = fe.Osc[k + BitSamples];
      const double* then = fe.Osc[k];
      one += b * LoadPair(now) - a * LoadPair(then);
      zero += b * LoadPair(now + 2) - a * LoadPair(then + 2);
      const Quad z = {static_cast<float>(one[0]), static_cast<float>(one[1]),
                      static_cast<float>(zero[0]), static_cast<float>(zero[1])};
      std::memcpy(fe.Z[n & (CorrelatorHistory - 1)], &z, sizeof z);
      fe.Recent[n & (RecentSamples - 1)] = blocked;
      k = k + 1 == OscillatorPeriod ? 0 : k + 1;
      ++n;
    }
    std::memmove(v, v + len, sizeof fe.LowPassIn);
    done += len;
  }
  std::memcpy(fe.LowPassIn, v, sizeof fe.LowPassIn);
  fe.LowPassOut[0][0] = t1;
  fe.LowPassOut[0][1] = t2;
  fe.LowPassOut[1][0] = y1;
  fe.LowPassOut[1][1] = y2;
  fe.BlockerIn = in;
  fe.BlockerOut = out;
  fe.Sum[0] = one[0];
  fe.Sum[1] = one[1];
  fe.Sum[2] = zero[0];
  fe.Sum[3] = zero[1];
  fe.Count = n;
  fe.Phase = k;
  fe.Skip = skip;
}

}  // namespace

void PushSamples(ToneFrontEnd& fe, const std::int16_t* samples, std::int32_t count, float scale) {
  Push(fe, samples, count, scale);
}

void PushSamples(ToneFrontEnd& fe, const float* samples, std::int32_t count, float scale) {
  Push(fe, samples, count, scale);
}

namespace {

// The power gains at `hz` of the low-pass (at SampleRateHz) and of the DC blocker (at
// ReceiverRateHz).
double LowPassGain(double hz) {
  const auto power = [](double w, double c0, double c1, double c2) {
    // |c0 + c1 e^{-jw} + c2 e^{-2jw}|^2
    const double re = c0 + c1 * std::cos(w) + c2 * std::cos(2.0 * w);
    const double im = -c1 * std::sin(w) - c2 * std::sin(2.0 * w);
    return re * re + im * im;
  };
  const double w = TwoPi * hz / SampleRateHz;
  double gain = 1.0;
  for (const Section& s : Filter().S) gain *= power(w, s.B0, s.B1, s.B2) / power(w, 1.0, s.A1, s.A2);
  return gain;
}

double BlockerGain(double hz) {
  const double w = TwoPi * hz / ReceiverRateHz;
  return (2.0 - 2.0 * std::cos(w)) / (1.0 + BlockerPole * BlockerPole - 2.0 * BlockerPole * std::cos(w));
}

}  // namespace

double NoiseCorrelation(int lag) {
  constexpr int Lags = BitSamples;
  static const std::array<double, Lags> correlation = [] {
    // The spectrum at the receiver's rate: the input's band folded onto it by the decimation.
    constexpr int Points = 4800;
    const auto spectrum = [](double hz) {
      return (LowPassGain(hz) + LowPassGain(hz + ReceiverRateHz)) * BlockerGain(hz);
    };
    const double level = 0.5 * (spectrum(ReceiverModem.OneToneHz()) + spectrum(ReceiverModem.ZeroToneHz()));
    std::array<double, Lags> c{};
    for (int i = 0; i < Points; ++i) {
      const double hz = ReceiverRateHz * (i + 0.5) / Points;
      const double p = spectrum(hz) / (level * Points);
      for (int m = 0; m < Lags; ++m) c[m] += p * std::cos(TwoPi * hz * m / ReceiverRateHz);
    }
    return c;
  }();
  lag = lag < 0 ? -lag : lag;
  return lag < Lags ? correlation[lag] : 0.0;
}

double FrontEndDelay() {
  static const double delay = [] {
    const double hz = 0.5 * (ReceiverModem.OneToneHz() + ReceiverModem.ZeroToneHz());
    constexpr double Step = 10.0;
    const double dPhase = Phase(hz + Step) - Phase(hz - Step);
    return -dPhase / (TwoPi * 2.0 * Step / ReceiverRateHz);
  }();
  return delay;
}

BitCorrelation CorrelateBit(const ToneFrontEnd& fe, double start) {
  // The window sums end at s + BitSamples - 1 and s + BitSamples, s the sample at or before
  // `start`, and are referred to absolute time, where a tone stays put: between them in
  // proportion, then turned by e^{+j w start} to the window's first sample.
  const double whole = std::floor(start), f = start - whole;
  const auto s = static_cast<std::int64_t>(whole);
  const float* z0 = fe.Z[(s + BitSamples - 1) & (CorrelatorHistory - 1)];
  const float* z1 = fe.Z[(s + BitSamples) & (CorrelatorHistory - 1)];
  auto k = static_cast<std::int32_t>(s % OscillatorPeriod);
  if (k < 0) k += OscillatorPeriod;
  BitCorrelation c{};
  for (int t = 0; t < 2; ++t) {
    const double zr = z0[2 * t] + f * (z1[2 * t] - z0[2 * t]);
    const double zi = z0[2 * t + 1] + f * (z1[2 * t + 1] - z0[2 * t + 1]);
    // e^{+j w s} from the table, e^{+j w f} from its series (w f < 0.6: to float's precision).
    const double x = TwoPi * ToneHz[t] / ReceiverRateHz * f, x2 = x * x;
    const double fr = 1.0 - x2 / 2.0 * (1.0 - x2 / 12.0 * (1.0 - x2 / 30.0 * (1.0 - x2 / 56.0)));
    const double fi = x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0 * (1.0 - x2 / 42.0)));
    const double sr = fe.Osc[k + BitSamples][2 * t], si = -fe.Osc[k + BitSamples][2 * t + 1];
    const double cr = sr * fr - si * fi, ci = sr * fi + si * fr;
    c.Re[t] = static_cast<float>(zr * cr - zi * ci);
    c.Im[t] = static_cast<float>(zr * ci + zi * cr);
  }
  return c;
}

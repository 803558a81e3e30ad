// The impairments, one stage after the other, pulled sample by sample so that nothing but
// the caller's output buffer holds the signal: tilt, frequency shift, resampling and emphasis run
// twice, once to measure the call's power and once to write it with the noise.
#include "synthesis/impairments.h"

#include <cmath>

#include "synthesis/fsk_modulator.h"

namespace {

constexpr double MaxBalanceDb = 8.0;

std::uint64_t SplitMix64(std::uint64_t& x) {
  x += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = x;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t NextBits(GaussianSource& g) {
  std::uint64_t* s = g.State;
  const std::uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = RotateLeft(s[3], 45);
  return result;
}

// Uniform in (0, 1]: 53 random bits, never 0, so that its logarithm is finite.
double NextUniform(GaussianSource& g) {
  return (static_cast<double>(NextBits(g) >> 11) + 1.0) * (1.0 / 9007199254740992.0);
}

// Two cascaded first-order sections with their zero (boost) or pole (cut) at `a`, scaled
// to unity gain at the centre: a tilt that any signal can go through.
struct ToneTilt {
  bool Active = false;
  bool Boost = false;
  double A = 0.0;
  double Gain = 1.0;
  double S1 = 0.0, S2 = 0.0;  // the last two inputs (boost) or outputs (cut)

  double Step(double x) {
    if (!Active) return x;
    if (Boost) {
      const double y = Gain * (x - 2.0 * A * S1 + A * A * S2);
      S2 = S1;
      S1 = x;
      return y;
    }
    const double y = Gain * x + 2.0 * A * S1 - A * A * S2;
    S2 = S1;
    S1 = y;
    return y;
  }
};

// |1 - a e^{-jw}|^2 at `hz`.
double SectionPower(double a, double hz) {
  const double c = std::cos(TwoPi * hz / SampleRateHz);
  return 1.0 - 2.0 * a * c + a * a;
}

ToneTilt MakeTilt(double balanceDb) {
  ToneTilt tilt;
  if (!(balanceDb != 0.0)) return tilt;  // also a balance that is no number
  if (balanceDb > MaxBalanceDb) balanceDb = MaxBalanceDb;
  if (balanceDb < -MaxBalanceDb) balanceDb = -MaxBalanceDb;
  const double target = std::fabs(balanceDb);
  // Both sections together give 20 log10(P(zero tone) / P(one tone)), rising with a.
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; ++i) {
    const double a = 0.5 * (lo + hi);
    const double db = 20.0 * std::log10(SectionPower(a, VhfModem.ZeroToneHz()) /
                                        SectionPower(a, VhfModem.OneToneHz()));
    (db < target ? lo : hi) = a;
  }
  tilt.Active = true;
  tilt.Boost = balanceDb > 0.0;
  tilt.A = 0.5 * (lo + hi);
  const double centre = SectionPower(tilt.A, VhfModem.CentreHz);
  tilt.Gain = tilt.Boost ? 1.0 / centre : centre;
  return tilt;
}

// The frequency shift: the analytic signal from a Blackman-windowed Hilbert transformer,
// mixed up by the offset; its real part is delayed by HalfTaps samples.
constexpr int HalfTaps = 255;
constexpr int HistorySize = 1024;  // a power of two above 2 * HalfTaps + 1

struct FrequencyShift {
  bool Active = false;
  double StepRad = 0.0;
  double Taps[HalfTaps + 1] = {};  // Taps[k] for k = 1, 3, ...
  double History[HistorySize] = {};
  std::int64_t Count = 0;

  // Takes input n and gives the shifted output n - HalfTaps.
  double Step(double x) {
    History[Count & (HistorySize - 1)] = x;
    const std::int64_t centre = Count - HalfTaps;
    double hilbert = 0.0;
    for (int k = 1; k <= HalfTaps; k += 2) {
      const double later = History[(centre + k) & (HistorySize - 1)];
      const double earlier = centre - k >= 0 ? History[(centre - k) & (HistorySize - 1)] : 0.0;
      hilbert += Taps[k] * (earlier - later);
    }
    const double real = centre >= 0 ? History[centre & (HistorySize - 1)] : 0.0;
    const double phase = StepRad * static_cast<double>(centre);
    ++Count;
    return real * std::cos(phase) - hilbert * std::sin(phase);
  }
};

void InitShift(FrequencyShift& shift, double offsetHz) {
  if (!(offsetHz != 0.0)) return;
  shift.Active = true;
  shift.StepRad = TwoPi * offsetHz / SampleRateHz;
  const double length = 2.0 * HalfTaps + 1.0;
  for (int k = 1; k <= HalfTaps; k += 2) {
    // Blackman window at offset k from the centre.
    const double x = TwoPi * (HalfTaps + k) / (length - 1.0);
    const double window = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    shift.Taps[k] = 2.0 / (TwoPi / 2.0 * k) * window;
  }
}

// Tilt and shift over the input, giving the impaired samples 0, 1, ... in turn; zeros past
// the input's end.
template <typename Sample>
struct ImpairedSource {
  const Sample* In;
  std::int32_t Count;
  ToneTilt Tilt;
  FrequencyShift Shift;
  std::int64_t Fed = 0;

  double Input(std::int64_t i) const { return i < Count ? static_cast<double>(In[i]) : 0.0; }

  double Next() {
    if (!Shift.Active) return Tilt.Step(Input(Fed++));
    // The shift lags its input by HalfTaps: prime it on the first call.
    while (Shift.Count < HalfTaps) Shift.Step(Tilt.Step(Input(Fed++)));
    return Shift.Step(Tilt.Step(Input(Fed++)));
  }
};

// A first-order section, (1 + s t1) / (1 + s t2) by the bilinear transform, scaled to
// unity gain at VhfModem's centre frequency: t1 = 0 de-emphasises, t2 < t1 pre-emphasises.
struct EmphasisFilter {
  bool Active = false;
  double B0 = 1.0, B1 = 0.0, A1 = 0.0;
  double X1 = 0.0, Y1 = 0.0;

  double Step(double x) {
    if (!Active) return x;
    const double y = B0 * x + B1 * X1 - A1 * Y1;
    X1 = x;
    Y1 = y;
    return y;
  }
};

// Where the pre-emphasis levels off: far above the tones, below the Nyquist frequency.
constexpr double PreEmphasisShelfHz = 16000.0;

EmphasisFilter MakeEmphasis(Emphasis emphasis) {
  EmphasisFilter f;
  if (emphasis != Emphasis::Pre && emphasis != Emphasis::De) return f;
  const double t1 = emphasis == Emphasis::Pre ? EmphasisTimeConstantS : 0.0;
  const double t2 = emphasis == Emphasis::Pre ? 1.0 / (TwoPi * PreEmphasisShelfHz)
                                              : EmphasisTimeConstantS;
  const double k = 2.0 * SampleRateHz;
  f.Active = true;
  f.B0 = (1.0 + k * t1) / (1.0 + k * t2);
  f.B1 = (1.0 - k * t1) / (1.0 + k * t2);
  f.A1 = (1.0 - k * t2) / (1.0 + k * t2);
  // |B0 + B1 e^{-jw}| / |1 + A1 e^{-jw}| at the centre.
  const double c = std::cos(TwoPi * VhfModem.CentreHz / SampleRateHz);
  const double gain = std::sqrt((f.B0 * f.B0 + f.B1 * f.B1 + 2.0 * f.B0 * f.B1 * c) /
                                (1.0 + f.A1 * f.A1 + 2.0 * f.A1 * c));
  f.B0 /= gain;
  f.B1 /= gain;
  return f;
}

// One second-order section, direct form I, a0 = 1.
struct Biquad {
  double B0 = 1.0, B1 = 0.0, B2 = 0.0, A1 = 0.0, A2 = 0.0;
  double X1 = 0.0, X2 = 0.0, Y1 = 0.0, Y2 = 0.0;

  double Step(double x) {
    const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1;
    X1 = x;
    Y2 = Y1;
    Y1 = y;
    return y;
  }
};

// A Butterworth section at `hz` with quality `q`, bilinear and prewarped to `hz`.
Biquad MakeButterworthSection(double hz, double q, bool highPass) {
  const double w = TwoPi * hz / SampleRateHz;
  const double c = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  Biquad b;
  const double side = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
  b.B0 = side / a0;
  b.B1 = (highPass ? -2.0 * side : 2.0 * side) / a0;
  b.B2 = side / a0;
  b.A1 = -2.0 * c / a0;
  b.A2 = (1.0 - alpha) / a0;
  return b;
}

// Fourth-order high-pass at BandPassLowHz and low-pass at BandPassHighHz: each two sections
// whose qualities are those of the fourth-order Butterworth poles.
struct BandPassFilter {
  bool Active = false;
  Biquad Sections[4];

  double Step(double x) {
    if (!Active) return x;
    for (Biquad& s : Sections) x = s.Step(x);
    return x;
  }
};

BandPassFilter MakeBandPass(bool on) {
  BandPassFilter f;
  if (!on) return f;
  constexpr double Q1 = 0.5411961001461970, Q2 = 1.3065629648763766;
  f.Active = true;
  f.Sections[0] = MakeButterworthSection(BandPassLowHz, Q1, true);
  f.Sections[1] = MakeButterworthSection(BandPassLowHz, Q2, true);
  f.Sections[2] = MakeButterworthSection(BandPassHighHz, Q1, false);
  f.Sections[3] = MakeButterworthSection(BandPassHighHz, Q2, false);
  return f;
}

double CubicAt(const double* y, double mu) {
  // Lagrange through y[-1], y[0], y[1], y[2] at 0 <= mu < 1.
  const double cm1 = -mu * (mu - 1.0) * (mu - 2.0) / 6.0;
  const double c0 = (mu + 1.0) * (mu - 1.0) * (mu - 2.0) / 2.0;
  const double c1 = -(mu + 1.0) * mu * (mu - 2.0) / 2.0;
  const double c2 = (mu + 1.0) * mu * (mu - 1.0) / 6.0;
  return cm1 * y[0] + c0 * y[1] + c1 * y[2] + c2 * y[3];
}

double RateFactor(const Impairments& im) { return 1.0 + im.RateErrorPpm * 1e-6; }

std::int32_t CallLength(std::int32_t count, const Impairments& im) {
  if (count <= 0) return 0;
  const double factor = RateFactor(im);
  if (factor == 1.0) return count;
  return static_cast<std::int32_t>(std::floor(static_cast<double>(count - 1) / factor)) + 1;
}

std::int32_t Seconds(double s) {
  return s > 0.0 ? static_cast<std::int32_t>(std::lround(s * SampleRateHz)) : 0;
}

// Runs the call's stages and hands each output sample to `sink`.
template <typename Sample, typename Sink>
void RunCall(const Sample* in, std::int32_t count, const Impairments& im, Sink&& sink) {
  ImpairedSource<Sample> source{in, count, MakeTilt(im.ToneBalanceDb), {}};
  InitShift(source.Shift, im.FrequencyOffsetHz);
  EmphasisFilter emphasis = MakeEmphasis(im.CallEmphasis);
  const std::int32_t length = CallLength(count, im);
  const double factor = RateFactor(im);
  if (factor == 1.0) {
    for (std::int32_t m = 0; m < length; ++m) sink(m, emphasis.Step(source.Next()));
    return;
  }
  // window[0..3] hold the impaired samples base - 1 to base + 2.
  double window[4] = {0.0, source.Next(), source.Next(), source.Next()};
  std::int64_t base = 0;
  for (std::int32_t m = 0; m < length; ++m) {
    const double t = static_cast<double>(m) * factor;
    const auto i = static_cast<std::int64_t>(std::floor(t));
    while (base < i) {
      window[0] = window[1];
      window[1] = window[2];
      window[2] = window[3];
      window[3] = source.Next();
      ++base;
    }
    sink(m, emphasis.Step(CubicAt(window, t - static_cast<double>(i))));
  }
}

template <typename Sample, typename Store>
std::int32_t Apply(const Sample* in, std::int32_t count, const Impairments& im,
                   std::int32_t capacity, Store&& store) {
  const std::int32_t total = ImpairedLength(count, im);
  if (total > capacity || total < 0) return -1;
  const std::int32_t lead = Seconds(im.LeadS);
  const std::int32_t length = CallLength(count, im);

  double sigma = 0.0;
  const bool noisy = !std::isinf(im.SnrDb) && !std::isnan(im.SnrDb);
  if (noisy && length > 0) {
    double energy = 0.0;
    RunCall(in, count, im, [&](std::int32_t, double v) { energy += v * v; });
    sigma = NoiseSigmaForSnr(energy / length, im.SnrDb);
  }
  GaussianSource noise = MakeGaussianSource(im.Seed);
  BandPassFilter bandPass = MakeBandPass(im.BandPass);
  const auto write = [&](std::int32_t i, double v) {
    if (noisy) v += sigma * NextGaussian(noise);
    store(i, bandPass.Step(v) + im.DcOffset);
  };
  for (std::int32_t i = 0; i < lead; ++i) write(i, 0.0);
  RunCall(in, count, im, [&](std::int32_t m, double v) { write(lead + m, v); });
  for (std::int32_t i = lead + length; i < total; ++i) write(i, 0.0);
  return total;
}

}  // namespace

GaussianSource MakeGaussianSource(std::uint64_t seed) {
  GaussianSource g{};
  std::uint64_t x = seed;
  for (std::uint64_t& s : g.State) s = SplitMix64(x);
  return g;
}

double NextGaussian(GaussianSource& g) {
  if (g.HasSpare) {
    g.HasSpare = false;
    return g.Spare;
  }
  const double radius = std::sqrt(-2.0 * std::log(NextUniform(g)));
  const double angle = TwoPi * NextUniform(g);
  g.Spare = radius * std::sin(angle);
  g.HasSpare = true;
  return radius * std::cos(angle);
}

double NoiseSigmaForSnr(double signalPower, double snrDb) {
  // Noise of variance s^2 at the sample rate puts s^2 * 3000 / 24000 into 3 kHz.
  const double inBand = SnrBandwidthHz / (SampleRateHz / 2.0);
  return std::sqrt(signalPower / std::pow(10.0, snrDb / 10.0) / inBand);
}

std::int32_t ImpairedLength(std::int32_t count, const Impairments& im) {
  const std::int64_t total = static_cast<std::int64_t>(Seconds(im.LeadS)) +
                             CallLength(count, im) + Seconds(im.TailS);
  return total > INT32_MAX ? -1 : static_cast<std::int32_t>(total);
}

std::int32_t ApplyImpairments(const double* in, std::int32_t count, const Impairments& im,
                              double* out, std::int32_t capacity) {
  return Apply(in, count, im, capacity, [out](std::int32_t i, double v) { out[i] = v; });
}

std::int32_t ApplyImpairments(const std::int16_t* in, std::int32_t count,
                              const Impairments& im, std::int16_t* out,
                              std::int32_t capacity, std::int32_t* clipped) {
  std::int32_t clamped = 0;
  const std::int32_t written = Apply(in, count, im, capacity, [&](std::int32_t i, double v) {
    v = std::round(v);
    if (v > 32767.0 || v < -32768.0 || v != v) {
      v = v != v ? 0.0 : v > 0.0 ? 32767.0 : -32768.0;
      ++clamped;
    }
    out[i] = static_cast<std::int16_t>(v);
  });
  if (clipped != nullptr) *clipped = clamped;
  return written;
}

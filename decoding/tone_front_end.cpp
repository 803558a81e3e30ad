// The oscillator tables and the bit correlations read back from the history.
#include "decoding/tone_front_end.h"

#include <cmath>
#include <type_traits>

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double ToneHz[2] = {ReceiverModem.OneToneHz(), ReceiverModem.ZeroToneHz()};

}  // namespace

void InitToneFrontEnd(ToneFrontEnd& fe) {
  for (int t = 0; t < 2; ++t) {
    for (int n = 0; n < OscillatorPeriod; ++n) {
      // Reduced to one period before the sine, so the table is exact to rounding.
      const double turns = std::fmod(ToneHz[t] * n, SampleRateHz) / SampleRateHz;
      fe.OscRe[t][n] = std::cos(TwoPi * turns);
      fe.OscIm[t][n] = -std::sin(TwoPi * turns);
    }
  }
  fe.BlockerIn = fe.BlockerOut = 0.0;
  for (auto& section : fe.LowPass) section[0] = section[1] = 0.0;
  for (int t = 0; t < 2; ++t) fe.SumRe[t] = fe.SumIm[t] = 0.0;
  for (double& r : fe.Recent) r = 0.0;
  fe.Count = 0;
  fe.Phase = 0;
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < CorrelatorHistory; ++i) fe.ZRe[t][i] = fe.ZIm[t][i] = 0.0f;
  }
}

namespace {

// The DC blocker's pole: a first-order high-pass whose corner lies far below the tones.
constexpr double BlockerPole = 0.995;

// A fourth-order Butterworth low-pass at LowPassHz as two second-order sections (bilinear).
struct Section {
  double B0, B1, B2, A1, A2;
};

struct LowPassFilter {
  Section S[2];
};

const LowPassFilter& Filter() {
  static const LowPassFilter filter = [] {
    LowPassFilter f{};
    const double q[2] = {0.5411961001461970, 1.3065629648763766};
    const double k = std::tan(TwoPi / 2.0 * LowPassHz / SampleRateHz);
    for (int i = 0; i < 2; ++i) {
      const double norm = 1.0 / (1.0 + k / q[i] + k * k);
      f.S[i].B0 = k * k * norm;
      f.S[i].B1 = 2.0 * f.S[i].B0;
      f.S[i].B2 = f.S[i].B0;
      f.S[i].A1 = 2.0 * (k * k - 1.0) * norm;
      f.S[i].A2 = (1.0 - k / q[i] + k * k) * norm;
    }
    return f;
  }();
  return filter;
}

// The phase of the front end's filters at `hz`, in radians.
double Phase(double hz) {
  const double w = TwoPi * hz / SampleRateHz;
  double phase = 0.0;
  const auto arg = [&](double c0, double c1, double c2) {
    // c0 + c1 e^{-jw} + c2 e^{-2jw}
    return std::atan2(-c1 * std::sin(w) - c2 * std::sin(2.0 * w),
                      c0 + c1 * std::cos(w) + c2 * std::cos(2.0 * w));
  };
  for (const Section& s : Filter().S) phase += arg(s.B0, s.B1, s.B2) - arg(1.0, s.A1, s.A2);
  phase += arg(1.0, -1.0, 0.0) - arg(1.0, -BlockerPole, 0.0);
  return phase;
}

// The state lives in locals through the block, so that the running sums stay in registers.
template <typename Sample>
void Push(ToneFrontEnd& fe, const Sample* x, std::int32_t count, float scale) {
  double in = fe.BlockerIn, out = fe.BlockerOut;
  const LowPassFilter& lp = Filter();
  double s00 = fe.LowPass[0][0], s01 = fe.LowPass[0][1], s10 = fe.LowPass[1][0], s11 = fe.LowPass[1][1];
  double re0 = fe.SumRe[0], im0 = fe.SumIm[0], re1 = fe.SumRe[1], im1 = fe.SumIm[1];
  std::int64_t n = fe.Count;
  int k = fe.Phase;
  for (std::int32_t i = 0; i < count; ++i) {
    float f = static_cast<float>(x[i]) * scale;
    if constexpr (std::is_floating_point_v<Sample>) {
      // A sample that is no number counts as silence, one beyond full scale as full scale:
      // either would stay in the running sums for good.
      if (!(std::fabs(f) <= 1.0f)) f = std::isfinite(x[i]) ? std::copysign(1.0f, f) : 0.0f;
    }
    const double v = f;
    const double blocked = v - in + BlockerPole * out;
    in = v;
    out = blocked;
    // Transposed direct form II, section by section.
    const Section& a = lp.S[0];
    const double u = a.B0 * blocked + s00;
    s00 = a.B1 * blocked - a.A1 * u + s01;
    s01 = a.B2 * blocked - a.A2 * u;
    const Section& b = lp.S[1];
    const double y = b.B0 * u + s10;
    s10 = b.B1 * u - b.A1 * y + s11;
    s11 = b.B2 * u - b.A2 * y;
    const double old = fe.Recent[(n - BitSamples) & (RecentSamples - 1)];
    const int kOld = k >= BitSamples ? k - BitSamples : k + OscillatorPeriod - BitSamples;
    re0 += y * fe.OscRe[0][k] - old * fe.OscRe[0][kOld];
    im0 += y * fe.OscIm[0][k] - old * fe.OscIm[0][kOld];
    re1 += y * fe.OscRe[1][k] - old * fe.OscRe[1][kOld];
    im1 += y * fe.OscIm[1][k] - old * fe.OscIm[1][kOld];
    const auto slot = static_cast<std::int32_t>(n & (CorrelatorHistory - 1));
    fe.ZRe[0][slot] = static_cast<float>(re0);
    fe.ZIm[0][slot] = static_cast<float>(im0);
    fe.ZRe[1][slot] = static_cast<float>(re1);
    fe.ZIm[1][slot] = static_cast<float>(im1);
    fe.Recent[n & (RecentSamples - 1)] = y;
    k = k + 1 == OscillatorPeriod ? 0 : k + 1;
    ++n;
  }
  fe.BlockerIn = in;
  fe.BlockerOut = out;
  fe.LowPass[0][0] = s00;
  fe.LowPass[0][1] = s01;
  fe.LowPass[1][0] = s10;
  fe.LowPass[1][1] = s11;
  fe.SumRe[0] = re0;
  fe.SumIm[0] = im0;
  fe.SumRe[1] = re1;
  fe.SumIm[1] = im1;
  fe.Count = n;
  fe.Phase = k;
}

}  // namespace

void PushSamples(ToneFrontEnd& fe, const std::int16_t* samples, std::int32_t count, float scale) {
  Push(fe, samples, count, scale);
}

void PushSamples(ToneFrontEnd& fe, const float* samples, std::int32_t count, float scale) {
  Push(fe, samples, count, scale);
}

double FrontEndDelay() {
  static const double delay = [] {
    const double hz = 0.5 * (ReceiverModem.OneToneHz() + ReceiverModem.ZeroToneHz());
    constexpr double Step = 10.0;
    const double dPhase = Phase(hz + Step) - Phase(hz - Step);
    return -dPhase / (TwoPi * 2.0 * Step / SampleRateHz);
  }();
  return delay;
}

BitCorrelation CorrelateBit(const ToneFrontEnd& fe, std::int64_t start) {
  // The window sum ends at start + BitSamples - 1 and is referred to absolute time;
  // turning it by e^{+j w start} refers it to the window's first sample.
  const auto slot = static_cast<std::int32_t>((start + BitSamples - 1) & (CorrelatorHistory - 1));
  auto k = static_cast<std::int32_t>(start % OscillatorPeriod);
  if (k < 0) k += OscillatorPeriod;
  BitCorrelation c{};
  for (int t = 0; t < 2; ++t) {
    const double zr = fe.ZRe[t][slot], zi = fe.ZIm[t][slot];
    const double cr = fe.OscRe[t][k], ci = -fe.OscIm[t][k];
    c.Re[t] = static_cast<float>(zr * cr - zi * ci);
    c.Im[t] = static_cast<float>(zr * ci + zi * cr);
  }
  return c;
}

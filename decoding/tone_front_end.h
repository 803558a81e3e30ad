// The receiver's front end: a DC blocker and, at every input sample, the correlation of the
// last bit's worth of samples with each of the two tones. A history of these correlations
// lets the call readers place their bit windows anywhere in the recent past to the sample.
#pragma once

#include <cstdint>

inline constexpr double ReceiverRateHz = 48000.0;
inline constexpr int BitSamples = 40;            // at 1200 bit/s
inline constexpr double OneToneHz = 1300.0;      // bit 1, "Y"
inline constexpr double ZeroToneHz = 2100.0;     // bit 0, "B"
inline constexpr int OscillatorPeriod = 480;     // samples after which both tones repeat
inline constexpr int CorrelatorHistory = 16384;  // samples, a power of two

struct ToneFrontEnd {
  // e^{-j w n} of each tone at n modulo OscillatorPeriod; [0] the one tone, [1] the zero tone.
  double OscRe[2][OscillatorPeriod];
  double OscIm[2][OscillatorPeriod];
  double BlockerIn, BlockerOut;  // the DC blocker's last input and output
  double SumRe[2], SumIm[2];     // running window sums
  double Recent[64];             // the last blocked samples
  std::int64_t Count;            // samples taken so far
  std::int32_t Phase;            // Count modulo OscillatorPeriod
  // The window sums sum_{m = n-39}^{n} x[m] e^{-j w m}, at sample n modulo the history.
  float ZRe[2][CorrelatorHistory];
  float ZIm[2][CorrelatorHistory];
};

// Sets `fe` to take its first sample.
void InitToneFrontEnd(ToneFrontEnd& fe);

// Takes one sample (full scale 1.0).
inline void PushSample(ToneFrontEnd& fe, float sample) {
  // A first-order DC blocker; its corner lies far below the tones.
  constexpr double Pole = 0.995;
  const double y = static_cast<double>(sample) - fe.BlockerIn + Pole * fe.BlockerOut;
  fe.BlockerIn = sample;
  fe.BlockerOut = y;
  const std::int64_t n = fe.Count;
  const double old = fe.Recent[(n - BitSamples) & 63];
  const int k = fe.Phase;
  const int kOld = k >= BitSamples ? k - BitSamples : k + OscillatorPeriod - BitSamples;
  const auto slot = static_cast<std::int32_t>(n & (CorrelatorHistory - 1));
  for (int t = 0; t < 2; ++t) {
    fe.SumRe[t] += y * fe.OscRe[t][k] - old * fe.OscRe[t][kOld];
    fe.SumIm[t] += y * fe.OscIm[t][k] - old * fe.OscIm[t][kOld];
    fe.ZRe[t][slot] = static_cast<float>(fe.SumRe[t]);
    fe.ZIm[t][slot] = static_cast<float>(fe.SumIm[t]);
  }
  fe.Recent[n & 63] = y;
  fe.Phase = k + 1 == OscillatorPeriod ? 0 : k + 1;
  fe.Count = n + 1;
}

struct BitCorrelation {
  float Re[2], Im[2];  // sum_k x[s+k] e^{-j w k} over one bit from sample s; [0] one, [1] zero
};

// The correlations of the bit window starting at sample `start`, which must lie within the
// history: Count - CorrelatorHistory + 1 <= start <= Count - BitSamples.
BitCorrelation CorrelateBit(const ToneFrontEnd& fe, std::int64_t start);

// The squared magnitudes of the window ending at the newest sample; [0] one, [1] zero.
inline float NewestEnergy(const ToneFrontEnd& fe, int tone) {
  const auto slot = static_cast<std::int32_t>((fe.Count - 1) & (CorrelatorHistory - 1));
  const float re = fe.ZRe[tone][slot], im = fe.ZIm[tone][slot];
  return re * re + im * im;
}

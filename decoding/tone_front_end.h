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

// Takes `count` samples, scaled by `scale` to full scale 1.0.
void PushSamples(ToneFrontEnd& fe, const std::int16_t* samples, std::int32_t count, float scale);
void PushSamples(ToneFrontEnd& fe, const float* samples, std::int32_t count, float scale);

struct BitCorrelation {
  float Re[2], Im[2];  // sum_k x[s+k] e^{-j w k} over one bit from sample s; [0] one, [1] zero
};

// The correlations of the bit window starting at sample `start`, which must lie within the
// history: Count - CorrelatorHistory + 1 <= start <= Count - BitSamples.
BitCorrelation CorrelateBit(const ToneFrontEnd& fe, std::int64_t start);

// The squared magnitude at tone `tone` ([0] one, [1] zero) of the window ending at sample
// `end`, one of the last CorrelatorHistory samples.
inline float WindowEnergy(const ToneFrontEnd& fe, int tone, std::int64_t end) {
  const auto slot = static_cast<std::int32_t>(end & (CorrelatorHistory - 1));
  const float re = fe.ZRe[tone][slot], im = fe.ZIm[tone][slot];
  return re * re + im * im;
}

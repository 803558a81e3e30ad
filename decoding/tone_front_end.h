// The receiver's front end: a DC blocker and, at every input sample, the correlation of the
// last bit's worth of samples with each of the two tones. A history of these correlations
// lets the call readers place their bit windows anywhere in the recent past to the sample.
#pragma once

#include <bit>
#include <cstdint>
#include <numeric>

#include "encoding/modem.h"

// The band the receiver takes, at SampleRateHz: its sizes below follow from it.
inline constexpr const Modem& ReceiverModem = VhfModem;

inline constexpr int BitSamples = static_cast<int>(ReceiverModem.SamplesPerBit());
static_assert(BitSamples == ReceiverModem.SamplesPerBit(), "a whole number of samples per bit");

// Samples after which a tone of a whole number of hertz repeats.
constexpr int TonePeriod(double hz) {
  return ProgramSampleFormat.RateHz / std::gcd(ProgramSampleFormat.RateHz, static_cast<int>(hz));
}
static_assert(static_cast<int>(ReceiverModem.OneToneHz()) == ReceiverModem.OneToneHz() &&
              static_cast<int>(ReceiverModem.ZeroToneHz()) == ReceiverModem.ZeroToneHz());
// Samples after which both tones repeat.
inline constexpr int OscillatorPeriod =
    std::lcm(TonePeriod(ReceiverModem.OneToneHz()), TonePeriod(ReceiverModem.ZeroToneHz()));
inline constexpr int RecentSamples = std::bit_ceil(static_cast<unsigned>(BitSamples));
inline constexpr int CorrelatorHistory = 16384;  // samples, a power of two

struct ToneFrontEnd {
  // e^{-j w n} of each tone at n modulo OscillatorPeriod; [0] the one tone, [1] the zero tone.
  double OscRe[2][OscillatorPeriod];
  double OscIm[2][OscillatorPeriod];
  double BlockerIn, BlockerOut;  // the DC blocker's last input and output
  double LowPass[2][2];          // the low-pass sections' states
  double SumRe[2], SumIm[2];     // running window sums
  double Recent[RecentSamples];  // the last blocked samples, at n modulo RecentSamples
  std::int64_t Count;            // samples taken so far
  std::int32_t Phase;            // Count modulo OscillatorPeriod
  // The window sums sum_{m = n-BitSamples+1}^{n} x[m] e^{-j w m}, at sample n modulo the
  // history.
  float ZRe[2][CorrelatorHistory];
  float ZIm[2][CorrelatorHistory];
};

// Above the tones the input is cut off, from about this frequency: noise there would only
// come into the bit correlators through their side lobes.
inline constexpr double LowPassHz = 3000.0;

// How much later, in samples, a tone between the two comes out of the front end's filters
// than it went in.
double FrontEndDelay();

// Sets `fe` to take its first sample.
void InitToneFrontEnd(ToneFrontEnd& fe);

// Takes `count` samples, scaled by `scale` to full scale 1.0. A float sample that is not a
// finite number counts as 0, one beyond full scale as full scale.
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

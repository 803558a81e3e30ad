// The receiver's front end: a low-pass that takes the input down to the receiver's own rate,
// a DC blocker and, at every sample of that rate, the correlation of the last bit's worth of
// samples with each of the two tones. A history of these correlations lets the call readers
// place their bit windows anywhere in the recent past, between samples too.
#pragma once

#include <bit>
#include <cstdint>
#include <numeric>

#include "encoding/modem.h"

// The band the receiver takes.
inline constexpr const Modem& ReceiverModem = VhfModem;

// The receiver's own rate. It is fed at SampleRateHz; its front end low-passes the input and
// keeps every ReceiverDecimation-th sample, and from there on (the correlators, the phasing
// search, the call readers) a sample is one at ReceiverRateHz. Its sizes below follow from it.
inline constexpr int ReceiverRateHz = 24000;
inline constexpr int ReceiverDecimation = ProgramSampleFormat.RateHz / ReceiverRateHz;
static_assert(ReceiverDecimation * ReceiverRateHz == ProgramSampleFormat.RateHz);

inline constexpr int BitSamples = static_cast<int>(ReceiverRateHz / ReceiverModem.BitRate);
static_assert(BitSamples == ReceiverRateHz / ReceiverModem.BitRate, "a whole number of samples per bit");

// Samples after which a tone of a whole number of hertz repeats.
constexpr int TonePeriod(double hz) {
  return ReceiverRateHz / std::gcd(ReceiverRateHz, static_cast<int>(hz));
}
static_assert(static_cast<int>(ReceiverModem.OneToneHz()) == ReceiverModem.OneToneHz() &&
              static_cast<int>(ReceiverModem.ZeroToneHz()) == ReceiverModem.ZeroToneHz());
// Samples after which both tones repeat.
inline constexpr int OscillatorPeriod =
    std::lcm(TonePeriod(ReceiverModem.OneToneHz()), TonePeriod(ReceiverModem.ZeroToneHz()));
inline constexpr int RecentSamples = std::bit_ceil(static_cast<unsigned>(BitSamples));
inline constexpr int CorrelatorHistory = 8192;  // samples, a power of two: 0.34 s

// Where sample `n` of the receiver's own lies in its input, at SampleRateHz.
constexpr std::int64_t InputSample(std::int64_t n) { return n * ReceiverDecimation; }

// Per tone ([0] the one tone, [1] the zero tone) a complex value, as {re, im} pairs.
using TonePair = double[4];

// The oscillators from a bit before a period to its end: sample n's phase at
// n mod OscillatorPeriod + BitSamples, a bit earlier's at n mod OscillatorPeriod.
inline constexpr int OscillatorTable = OscillatorPeriod + BitSamples;
// The taps of the low-pass's FIR part.
inline constexpr int LowPassTaps = 9;

struct ToneFrontEnd {
  TonePair Osc[OscillatorTable];  // e^{-j w (i - BitSamples)} of each tone at i
  double BlockerIn, BlockerOut;   // the DC blocker's last input and output
  float LowPassIn[LowPassTaps];   // the low-pass's last inputs, the oldest first
  double LowPassOut[2][2];        // its sections' last two outputs kept, the newest first
  TonePair Sum;                   // the running window sums
  double Recent[RecentSamples];   // the last blocked samples, at n modulo RecentSamples
  std::int64_t Count;             // samples taken so far, at ReceiverRateHz
  std::int32_t Phase;             // Count modulo OscillatorPeriod
  std::int32_t Skip;              // input samples to low-pass before the next one kept
  // The window sums sum_{m = n-BitSamples+1}^{n} x[m] e^{-j w m}, at sample n modulo the
  // history, in the order of TonePair.
  float Z[CorrelatorHistory][4];
};

// Above the tones the input is cut off, from about this frequency: noise there would only
// come into the bit correlators through their side lobes.
inline constexpr double LowPassHz = 3000.0;

// How much later, in samples at ReceiverRateHz, a tone between the two comes out of the front
// end's filters than it went in.
double FrontEndDelay();

// The correlation of the front end's output `lag` samples apart (at ReceiverRateHz, within a
// bit: |lag| < BitSamples) for white noise at its input, in units of the variance of white
// noise at ReceiverRateHz with the same density at the tones: 1 at lag 0 for a front end that
// passed every frequency. The low-pass takes the noise beyond LowPassHz away, so noise
// measured through a window whose side lobes reach there comes out below that level.
double NoiseCorrelation(int lag);

// Sets `fe` to take its first sample.
void InitToneFrontEnd(ToneFrontEnd& fe);

// Takes `count` samples at SampleRateHz, scaled by `scale` to full scale 1.0: input sample
// InputSample(n) becomes sample n. A float sample that is not a finite number counts as 0,
// one beyond full scale as full scale.
void PushSamples(ToneFrontEnd& fe, const std::int16_t* samples, std::int32_t count, float scale);
void PushSamples(ToneFrontEnd& fe, const float* samples, std::int32_t count, float scale);

struct BitCorrelation {
  float Re[2], Im[2];  // sum_k x[s+k] e^{-j w k} over one bit from sample s; [0] one, [1] zero
};

// The correlations of the bit window starting at `start`, a sample or between two, which must
// lie within the history: Count - CorrelatorHistory + 1 <= start <= Count - BitSamples - 1.
BitCorrelation CorrelateBit(const ToneFrontEnd& fe, double start);

// The squared magnitude at tone `tone` ([0] one, [1] zero) of the window ending at sample
// `end`, one of the last CorrelatorHistory samples.
inline float WindowEnergy(const ToneFrontEnd& fe, int tone, std::int64_t end) {
  const float* z = fe.Z[end & (CorrelatorHistory - 1)] + 2 * tone;
  const float re = z[0], im = z[1];
  return re * re + im * im;
}

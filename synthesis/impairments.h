// What a receiver meets between a transmitter and itself: noise, a frequency offset, a bit
// clock off its rate, one tone stronger, a DC offset, noise around the call. Applied to
// rendered samples, deterministically, so that receivers are measured with the same signals.
#pragma once

#include <cstdint>
#include <limits>

// A Gaussian noise source: xoshiro256** seeded through splitmix64, and Box-Muller, so the
// same seed gives the same noise whatever the compiler and its standard library.
struct GaussianSource {
  std::uint64_t State[4];
  double Spare;     // the second value of the last Box-Muller pair
  bool HasSpare;
};

// A source whose sequence depends on `seed` alone.
GaussianSource MakeGaussianSource(std::uint64_t seed);

// The next value of zero mean and unit variance.
double NextGaussian(GaussianSource& source);

inline constexpr double NoNoise = std::numeric_limits<double>::infinity();
// The noise bandwidth in which the SNR is given.
inline constexpr double SnrBandwidthHz = 3000.0;

// An FM radio's audio path: the emphasis time constant, and the band-pass edges.
inline constexpr double EmphasisTimeConstantS = 750e-6;
inline constexpr double BandPassLowHz = 300.0;
inline constexpr double BandPassHighHz = 3000.0;

enum class Emphasis : std::uint8_t {
  None,
  Pre,  // the call rises 6 dB an octave above 212 Hz, as a transmitter's pre-emphasis left in
  De,   // the call falls 6 dB an octave above 212 Hz, as a receiver's de-emphasis of a flat call
};

struct Impairments {
  double SnrDb = NoNoise;          // call power over the noise power in SnrBandwidthHz
  std::uint64_t Seed = 1;          // of the noise
  double FrequencyOffsetHz = 0.0;  // added to every frequency of the call
  double RateErrorPpm = 0.0;       // positive: the transmitter's clock runs fast
  double ToneBalanceDb = 0.0;      // level at the 0 bit's tone over the 1 bit's
  double LeadS = 0.0;              // noise only, before the call
  double TailS = 0.0;              // noise only, after the call
  double DcOffset = 0.0;           // added to every sample, in sample units
  Emphasis CallEmphasis = Emphasis::None;  // of the call, before the noise
  bool BandPass = false;           // BandPassLowHz to BandPassHighHz, after the noise
};

// The noise standard deviation per sample at SampleRateHz that puts a signal of mean
// power `signalPower` (in squared sample units) at `snrDb` in SnrBandwidthHz.
double NoiseSigmaForSnr(double signalPower, double snrDb);

// How many samples ApplyImpairments writes for `count` input samples: the lead, the call
// resampled by the rate error, and the tail.
std::int32_t ImpairedLength(std::int32_t count, const Impairments& impairments);

// Writes the impaired call into `out` (the input untouched, in the same sample units) and
// returns the sample count, ImpairedLength(count, impairments), or -1 without writing when
// that exceeds `capacity`. In order: the tone balance (a second-order tilt at VhfModem's
// tones, unity gain at its centre frequency, within +-8 dB), the frequency offset (analytic
// signal, mixed), the rate error (cubic interpolation of the impaired signal at the
// transmitter's sample instants), the emphasis (first order at EmphasisTimeConstantS,
// bilinear; pre-emphasis levels off again above 16 kHz; unity gain at VhfModem's centre
// frequency), then the lead and tail, the noise against the measured power of the call, the
// band-pass over call and noise alike (fourth-order Butterworth high-pass and low-pass,
// bilinear, -3 dB at the edges), and the DC offset.
// The int16 form rounds and clamps to the 16-bit range, and gives in `clipped`, where one
// is passed, how many of the samples written the clamp changed (0 when nothing is written).
std::int32_t ApplyImpairments(const double* in, std::int32_t count,
                              const Impairments& impairments, double* out,
                              std::int32_t capacity);
std::int32_t ApplyImpairments(const std::int16_t* in, std::int32_t count,
                              const Impairments& impairments, std::int16_t* out,
                              std::int32_t capacity, std::int32_t* clipped = nullptr);

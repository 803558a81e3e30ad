// The signal impairments measured back: the SNR in 3 kHz, the same noise for the same seed,
// the lengths with lead, tail and rate error, the tone balance at both tones, the frequency
// offset and the rate error on a steady tone, an FM radio's emphasis and band-pass on steady
// tones, and the DC offset clamped into 16 bits with the count of the samples clipped.
#include "synthesis/impairments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"

namespace {

std::vector<double> CallSamples(double amplitude) {
  MessageDetails d{};
  ResetMessageDetails(d);
  const PreparedCall call = PrepareCall(CallType::RoutineIndividual, d, UtcTime{12, 34, 0});
  auto buffer = std::make_unique<SampleBuffer>();
  const std::int32_t n = RenderBitStream(call.Bits, amplitude, *buffer);
  return {buffer->Samples, buffer->Samples + n};
}

std::vector<double> Tone(double hz, double seconds, double peak) {
  std::vector<double> out(static_cast<std::size_t>(seconds * SampleRateHz));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = peak * std::sin(TwoPi * hz * static_cast<double>(i) / SampleRateHz);
  return out;
}

std::vector<double> Apply(const std::vector<double>& in, const Impairments& im) {
  const auto n = static_cast<std::int32_t>(in.size());
  std::vector<double> out(static_cast<std::size_t>(ImpairedLength(n, im)));
  EXPECT_EQ(ApplyImpairments(in.data(), n, im, out.data(), static_cast<std::int32_t>(out.size())),
            static_cast<std::int32_t>(out.size()));
  return out;
}

// |sum x[n] e^{-j 2 pi f n / SampleRateHz}| over [from, to) of `x`, divided by half the count: the
// amplitude of a tone at f.
double ToneAmplitude(const std::vector<double>& x, double hz, std::size_t from, std::size_t to) {
  double re = 0.0, im = 0.0;
  for (std::size_t n = from; n < to; ++n) {
    re += x[n] * std::cos(TwoPi * hz * static_cast<double>(n) / SampleRateHz);
    im -= x[n] * std::sin(TwoPi * hz * static_cast<double>(n) / SampleRateHz);
  }
  return std::hypot(re, im) / (0.5 * static_cast<double>(to - from));
}

double Power(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t n = from; n < to; ++n) sum += x[n] * x[n];
  return sum / static_cast<double>(to - from);
}

// The noise's variance over the call's 25 000 samples is known to about sqrt(2 / 25 000),
// 0.9%, or 0.04 dB; four times that holds.
constexpr double SnrToleranceDb = 0.16;

TEST(Impairments, SnrIsMeasuredBackIn3kHz) {
  const std::vector<double> clean = CallSamples(0.5);
  for (double snr : {0.0, 6.0, 20.0}) {
    SCOPED_TRACE(snr);
    Impairments im;
    im.SnrDb = snr;
    im.Seed = 9;
    const std::vector<double> noisy = Apply(clean, im);
    ASSERT_EQ(noisy.size(), clean.size());
    std::vector<double> noise(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) noise[i] = noisy[i] - clean[i];
    const double signal = Power(clean, 0, clean.size());
    const double inBand = Power(noise, 0, noise.size()) * 3000.0 / 24000.0;
    EXPECT_NEAR(10.0 * std::log10(signal / inBand), snr, SnrToleranceDb);
  }
}

TEST(Impairments, SameSeedSameNoise) {
  const std::vector<double> clean = CallSamples(0.5);
  Impairments im;
  im.SnrDb = 3.0;
  im.Seed = 5;
  const std::vector<double> a = Apply(clean, im), b = Apply(clean, im);
  EXPECT_EQ(a, b);
  im.Seed = 6;
  EXPECT_NE(a, Apply(clean, im));
}

// Pinned when the source was written: a change of the generator or of Box-Muller shows here.
TEST(Impairments, GaussianSourceIsPinned) {
  GaussianSource g = MakeGaussianSource(1);
  const double first[4] = {NextGaussian(g), NextGaussian(g), NextGaussian(g), NextGaussian(g)};
  const double pinned[4] = {-0.8327414344656705, -0.10752148995724782, -0.81732098111511187,
                            0.66473296917502955};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(first[i], pinned[i]) << i;
}

TEST(Impairments, LengthsWithLeadTailAndRateError) {
  const std::vector<double> clean(48000, 1000.0);
  const struct {
    const char* Name;
    double LeadS, TailS, Ppm;
    std::int32_t Length;
  } rows[] = {
      {"none", 0.0, 0.0, 0.0, 48000},
      {"lead and tail", 0.5, 0.25, 0.0, 48000 + 24000 + 12000},
      // 47 999 / 1.001 = 47 951.05: samples 0 to 47 951.
      {"fast clock", 0.0, 0.0, 1000.0, 47952},
      // 47 999 / 0.999 = 48 047.05.
      {"slow clock", 0.0, 0.0, -1000.0, 48048},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Impairments im;
    im.LeadS = row.LeadS;
    im.TailS = row.TailS;
    im.RateErrorPpm = row.Ppm;
    EXPECT_EQ(ImpairedLength(48000, im), row.Length);
    EXPECT_EQ(Apply(clean, im).size(), static_cast<std::size_t>(row.Length));
    std::vector<double> small(static_cast<std::size_t>(row.Length - 1));
    EXPECT_EQ(ApplyImpairments(clean.data(), 48000, im, small.data(), row.Length - 1), -1);
  }
}

// The tilt's first ten milliseconds settle; after them each tone keeps its level.
TEST(Impairments, ToneBalanceAtBothTones) {
  for (double balance : {6.0, -6.0, 2.0}) {
    SCOPED_TRACE(balance);
    Impairments im;
    im.ToneBalanceDb = balance;
    double gain[3];
    const double hz[3] = {VhfModem.OneToneHz(), VhfModem.ZeroToneHz(), VhfModem.CentreHz};
    for (int t = 0; t < 3; ++t) {
      const std::vector<double> out = Apply(Tone(hz[t], 1.0, 10000.0), im);
      gain[t] = 20.0 * std::log10(ToneAmplitude(out, hz[t], 480, 48000) / 10000.0);
    }
    EXPECT_NEAR(gain[1] - gain[0], balance, 0.02);
    EXPECT_NEAR(gain[2], 0.0, 0.02);
  }
}

// A steady tone's gain in dB through `im`, measured after the filters' first 0.1 s.
double GainDb(double hz, const Impairments& im) {
  const std::vector<double> out = Apply(Tone(hz, 1.0, 10000.0), im);
  return 20.0 * std::log10(ToneAmplitude(out, hz, 4800, 48000) / 10000.0);
}

// 750 us either way, 0 dB at the centre frequency: against the analog section, which the
// bilinear transform bends by about 0.1 dB at 3 kHz.
TEST(Impairments, EmphasisOfAnFmRadio) {
  const auto analog = [](double hz, bool pre) {
    const double wt = TwoPi * hz * 750e-6;
    const double shelf = hz / 16000.0;
    const double db = 10.0 * std::log10((1.0 + wt * wt) / (1.0 + shelf * shelf));
    return pre ? db : -10.0 * std::log10(1.0 + wt * wt);
  };
  for (const Emphasis e : {Emphasis::Pre, Emphasis::De}) {
    const bool pre = e == Emphasis::Pre;
    SCOPED_TRACE(pre ? "pre" : "de");
    Impairments im;
    im.CallEmphasis = e;
    for (double hz : {300.0, 1300.0, VhfModem.CentreHz, 2100.0, 3000.0}) {
      SCOPED_TRACE(hz);
      EXPECT_NEAR(GainDb(hz, im), analog(hz, pre) - analog(VhfModem.CentreHz, pre), 0.15);
    }
  }
}

// Fourth-order Butterworth both ways, prewarped at its edges: the digital response is the
// analog one at tan(pi f / fs), exactly.
TEST(Impairments, BandPassOfAnFmRadio) {
  const auto warped = [](double hz) { return std::tan(TwoPi / 2.0 * hz / SampleRateHz); };
  const auto expected = [&](double hz) {
    const double low = std::pow(warped(300.0) / warped(hz), 8.0);
    const double high = std::pow(warped(hz) / warped(3000.0), 8.0);
    return -10.0 * std::log10((1.0 + low) * (1.0 + high));
  };
  Impairments im;
  im.BandPass = true;
  for (double hz : {100.0, 300.0, 1300.0, 2100.0, 3000.0, 8000.0}) {
    SCOPED_TRACE(hz);
    EXPECT_NEAR(GainDb(hz, im), expected(hz), 0.02);
  }
  EXPECT_NEAR(GainDb(300.0, im), -3.01, 0.02);
  EXPECT_LT(GainDb(100.0, im), -35.0);
}

// The SNR is that of the call as emphasised: the noise is measured against it.
TEST(Impairments, SnrOfAnEmphasisedCall) {
  const std::vector<double> clean = CallSamples(0.5);
  for (const Emphasis e : {Emphasis::Pre, Emphasis::De}) {
    Impairments im;
    im.CallEmphasis = e;
    const std::vector<double> emphasised = Apply(clean, im);
    im.SnrDb = 3.0;
    im.Seed = 4;
    const std::vector<double> noisy = Apply(clean, im);
    ASSERT_EQ(noisy.size(), clean.size());
    std::vector<double> noise(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) noise[i] = noisy[i] - emphasised[i];
    const double inBand = Power(noise, 0, noise.size()) * 3000.0 / 24000.0;
    EXPECT_NEAR(10.0 * std::log10(Power(emphasised, 0, clean.size()) / inBand), 3.0,
                SnrToleranceDb);
  }
}

TEST(Impairments, FrequencyOffsetMovesATone) {
  Impairments im;
  im.FrequencyOffsetHz = 50.0;
  const std::vector<double> out = Apply(Tone(1300.0, 1.0, 10000.0), im);
  // Away from the Hilbert transformer's ends; whole cycles of the 50 Hz difference.
  EXPECT_NEAR(ToneAmplitude(out, 1350.0, 960, 47040), 10000.0, 10.0);
  EXPECT_LT(ToneAmplitude(out, 1300.0, 960, 47040), 10.0);
}

TEST(Impairments, RateErrorScalesAFrequency) {
  Impairments im;
  im.RateErrorPpm = 1000.0;
  const std::vector<double> out = Apply(Tone(2000.0, 1.0, 10000.0), im);
  // A clock 1000 ppm fast puts 2000 Hz at 2002 Hz; over the 0.9 s taken the two lie 1.8
  // bins apart.
  EXPECT_NEAR(ToneAmplitude(out, 2002.0, 0, 43200), 10000.0, 10.0);
  EXPECT_LT(ToneAmplitude(out, 2000.0, 0, 43200), 2500.0);
}

// The clamp, and the count of the samples it changed: the full scale itself is no clip, half
// a sample beyond it rounds out of range and is.
TEST(Impairments, DcOffsetAndClampInto16BitsCountingTheClippedSamples) {
  struct Row {
    const char* Name;
    double DcOffset;
    std::int16_t Want;  // of the second half, which starts at 30000
    std::int32_t Clipped;
  };
  const Row rows[] = {
      {"AboveFullScale", 5000.0, 32767, 500},
      {"BelowFullScale", -70000.0, -32768, 1000},  // the first half from 0 too
      {"AtFullScale", 2767.0, 32767, 0},
      {"RoundingToFullScale", 2767.4, 32767, 0},
      {"RoundingBeyondFullScale", 2767.5, 32767, 500},
  };
  std::vector<std::int16_t> in(1000, 0);
  std::fill(in.begin() + 500, in.end(), 30000);
  std::vector<std::int16_t> out(1000);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Impairments im;
    im.DcOffset = row.DcOffset;
    std::int32_t clipped = -1;
    ASSERT_EQ(ApplyImpairments(in.data(), 1000, im, out.data(), 1000, &clipped), 1000);
    EXPECT_EQ(clipped, row.Clipped);
    EXPECT_EQ(out[999], row.Want);
  }
  // Nothing written, nothing clipped.
  Impairments im;
  im.DcOffset = 5000.0;
  im.TailS = 1.0;
  std::int32_t clipped = -1;
  EXPECT_EQ(ApplyImpairments(in.data(), 1000, im, out.data(), 1000, &clipped), -1);
  EXPECT_EQ(clipped, 0);
}

}  // namespace

// decode's input resampler at each rate decode is used at: the tones come out as they went
// in, DelayS late to a small part of a microsecond, and what would fold into the band below
// 12 kHz is stopped by 80 dB.
#include "cli/input_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "encoding/modem.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr int Rates[] = {8000,  11025, 12000, 16000,  22050,  24000,  44100,
                         48000, 96000, 192000, 288000, 384000, 44101};

// `seconds` of the sum of tones at `hz` (each of amplitude `amplitude`) at `rate`, through
// the resampler in uneven blocks; its output at SampleRateHz.
std::vector<float> Resample(int rate, const std::vector<double>& hz, double amplitude,
                            double seconds, double& delayS) {
  InputResampler r{};
  std::string problem;
  EXPECT_TRUE(InitInputResampler(r, rate, problem)) << problem;
  std::vector<float> in(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < in.size(); ++i) {
    double v = 0.0;
    for (const double f : hz) v += amplitude * std::cos(TwoPi * f * static_cast<double>(i) / rate);
    in[i] = static_cast<float>(v);
  }
  std::vector<float> out;
  std::size_t at = 0;
  for (std::size_t block = 1; at < in.size(); block = block * 7 % 4099 + 1) {
    const std::size_t n = std::min(block, in.size() - at);
    const std::vector<float>& y = ResampleInput(r, in.data() + at, static_cast<std::int32_t>(n));
    out.insert(out.end(), y.begin(), y.end());
    at += n;
  }
  delayS = r.DelayS;
  FreeInputResampler(r);
  return out;
}

TEST(InputResampler, TonesComeOutAsTheyWentInDelaySLate) {
  for (const int rate : Rates) {
    SCOPED_TRACE(rate);
    double delayS = 0.0;
    const std::vector<float> y = Resample(rate, {1300.0, 2100.0}, 0.4, 0.5, delayS);
    // Every input sample makes its share of output samples, at once.
    EXPECT_NEAR(static_cast<double>(y.size()), 0.5 * SampleRateHz, 2.0);
    double worst = 0.0;
    // From when the filters have filled.
    for (std::size_t j = static_cast<std::size_t>(0.01 * SampleRateHz); j < y.size(); ++j) {
      const double t = static_cast<double>(j) / SampleRateHz - delayS;
      const double want = 0.4 * (std::cos(TwoPi * 1300.0 * t) + std::cos(TwoPi * 2100.0 * t));
      worst = std::max(worst, std::abs(y[j] - want));
    }
    // 80 dB below the tones, give or take the ripple of a few stages; a delay off by 50 ns
    // would show.
    EXPECT_LT(worst, 4e-4) << "delay " << delayS;
  }
}

// Where a tone at `hz` lands at SampleRateHz.
double Folded(double hz) { return std::abs(hz - SampleRateHz * std::round(hz / SampleRateHz)); }

// The amplitude of the tone at `hz` in `y`, past its first 10 ms, through a Hann window, whose
// leakage from a tone a few hundred hertz off is far below what is looked for.
double Amplitude(const std::vector<float>& y, double hz) {
  const auto from = static_cast<std::size_t>(0.01 * SampleRateHz);
  const double n = static_cast<double>(y.size() - from);
  double re = 0.0, im = 0.0, weights = 0.0;
  for (std::size_t j = from; j < y.size(); ++j) {
    const double w = 0.5 - 0.5 * std::cos(TwoPi * static_cast<double>(j - from) / n);
    const double phase = TwoPi * hz * static_cast<double>(j) / SampleRateHz;
    re += w * y[j] * std::cos(phase);
    im += w * y[j] * std::sin(phase);
    weights += w;
  }
  return 2.0 * std::hypot(re, im) / weights;
}

TEST(InputResampler, WhatWouldFoldBelow12KHzIsStopped) {
  for (const int rate : Rates) {
    SCOPED_TRACE(rate);
    // Falling, the tones that fold onto 2100 Hz and 11 kHz; rising, the images of a tone at
    // 2100 Hz, wherever they fold.
    std::vector<double> tones, images;
    if (rate > SampleRateHz) {
      for (double k = SampleRateHz; k - 11000.0 < rate / 2.0; k += SampleRateHz) {
        for (const double f : {k - 2100.0, k + 2100.0, k - 11000.0, k + 11000.0}) {
          if (f < rate / 2.0) tones.push_back(f);
        }
      }
    } else if (rate < SampleRateHz) {
      for (double k = rate; k < 4 * SampleRateHz; k += rate) {
        for (const double f : {k - 2100.0, k + 2100.0}) {
          if (std::abs(Folded(f) - 2100.0) > 100.0) images.push_back(Folded(f));
        }
      }
    }
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
    for (const double f : tones) {
      SCOPED_TRACE(f);
      double delayS = 0.0;
      const std::vector<float> y = Resample(rate, {f}, 0.5, 0.2, delayS);
      EXPECT_LT(20.0 * std::log10(Amplitude(y, Folded(f)) / 0.5), -80.0) << Folded(f);
    }
    if (images.empty()) continue;
    double delayS = 0.0;
    const std::vector<float> y = Resample(rate, {2100.0}, 0.5, 0.2, delayS);
    EXPECT_NEAR(Amplitude(y, 2100.0), 0.5, 1e-4);
    for (const double f : images) {
      SCOPED_TRACE(f);
      EXPECT_LT(20.0 * std::log10(Amplitude(y, f) / 0.5), -80.0);
    }
  }
}

// 16-bit samples, converted as the first stage reads them, come out exactly as the same
// samples converted first: with a half-band stage first, with none, and with no resampler;
// in uneven blocks, odd ones among them.
TEST(InputResampler, ShortsComeOutAsTheSameSamplesAsFloats) {
  for (const int rate : {8000, 44100, 48000, 96000, 288000, 384000}) {
    SCOPED_TRACE(rate);
    InputResampler fromFloats{}, fromShorts{};
    std::string problem;
    ASSERT_TRUE(InitInputResampler(fromFloats, rate, problem)) << problem;
    ASSERT_TRUE(InitInputResampler(fromShorts, rate, problem)) << problem;
    std::vector<unsigned char> bytes;
    std::vector<float> floats;
    for (int i = 0; i < rate / 5; ++i) {
      // Both ends of the range among them.
      const auto v = static_cast<std::int16_t>(
          i % 97 == 0 ? -32768 : i % 89 == 0 ? 32767 : 20000.0 * std::sin(0.3 * i) + i % 7);
      bytes.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(v) & 0xff));
      bytes.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8));
      floats.push_back(static_cast<float>(v) / 32768.0f);
    }
    std::vector<float> want, got;
    std::size_t at = 0;
    for (std::size_t block = 1; at < floats.size(); block = block * 7 % 4099 + 1) {
      const std::size_t n = std::min(block, floats.size() - at);
      const std::vector<float>& a =
          ResampleInput(fromFloats, floats.data() + at, static_cast<std::int32_t>(n));
      want.insert(want.end(), a.begin(), a.end());
      const std::vector<float>& b =
          ResampleShorts(fromShorts, bytes.data() + 2 * at, static_cast<std::int32_t>(n));
      got.insert(got.end(), b.begin(), b.end());
      at += n;
    }
    EXPECT_GT(got.size(), static_cast<std::size_t>(SampleRateHz / 6));
    EXPECT_EQ(got, want);
    FreeInputResampler(fromFloats);
    FreeInputResampler(fromShorts);
  }
}

}  // namespace

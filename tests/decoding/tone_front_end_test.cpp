// The front end on its own: what it keeps of its input does not depend on how the input is
// cut into blocks or on which lane of a vector a sample falls, a float that is no number or
// beyond full scale counts as silence or full scale wherever it is, and what would fold onto
// the tones when the rate is halved is stopped.
#include "decoding/tone_front_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "synthesis/impairments.h"

namespace {

constexpr double TwoPi = 6.283185307179586;

// A tone at `hz` (at SampleRateHz) at `peak` of full scale, in noise of `sigma`.
std::vector<float> ToneInNoise(double hz, double peak, double sigma, int samples,
                               std::uint64_t seed) {
  GaussianSource g = MakeGaussianSource(seed);
  std::vector<float> out(static_cast<std::size_t>(samples));
  for (int n = 0; n < samples; ++n) {
    out[static_cast<std::size_t>(n)] = static_cast<float>(
        peak * std::sin(TwoPi * hz * n / SampleRateHz) + sigma * NextGaussian(g));
  }
  return out;
}

// A fresh front end fed `x` in blocks of the sizes of `blocks` in turn.
std::unique_ptr<ToneFrontEnd> Fed(const std::vector<float>& x, const std::vector<int>& blocks) {
  auto fe = std::make_unique<ToneFrontEnd>();
  InitToneFrontEnd(*fe);
  std::size_t at = 0;
  for (std::size_t b = 0; at < x.size(); ++b) {
    const auto n = std::min(x.size() - at, static_cast<std::size_t>(blocks[b % blocks.size()]));
    PushSamples(*fe, x.data() + at, static_cast<std::int32_t>(n), 1.0f);
    at += n;
  }
  return fe;
}

bool SameHistory(const ToneFrontEnd& a, const ToneFrontEnd& b) {
  return a.Count == b.Count && std::memcmp(a.Z, b.Z, sizeof a.Z) == 0;
}

TEST(ToneFrontEnd, BlocksOfAnySizeGiveTheSameCorrelations) {
  const std::vector<float> x = ToneInNoise(ReceiverModem.OneToneHz(), 0.5, 0.01, 20011, 1);
  const auto whole = Fed(x, {static_cast<int>(x.size())});
  EXPECT_EQ(whole->Count, (static_cast<std::int64_t>(x.size()) + 1) / ReceiverDecimation);
  const std::vector<std::vector<int>> cuts = {{1}, {3}, {7, 2}, {513, 1}, {1024}, {4800, 5, 999}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE("first block " + std::to_string(cut[0]));
    EXPECT_TRUE(SameHistory(*whole, *Fed(x, cut)));
  }
}

// Each bad value in each place of a block of eight, and in a block's last three, which go
// one at a time: the same as the value it counts as.
TEST(ToneFrontEnd, BadFloatsCountAsSilenceOrFullScaleAnywhere) {
  constexpr float Inf = std::numeric_limits<float>::infinity();
  const struct {
    float Bad, CountsAs;
  } rows[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f}, {Inf, 0.0f}, {-Inf, 0.0f},
              {3.5f, 1.0f}, {-1e30f, -1.0f}, {1.0f, 1.0f}};
  const std::vector<float> x = ToneInNoise(ReceiverModem.ZeroToneHz(), 0.5, 0.01, 4096 + 11, 2);
  for (const auto& row : rows) {
    for (int place : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 4096 + 9, 4096 + 10}) {
      SCOPED_TRACE("value " + std::to_string(row.Bad) + " at " + std::to_string(place));
      std::vector<float> bad = x, good = x;
      bad[static_cast<std::size_t>(place)] = row.Bad;
      good[static_cast<std::size_t>(place)] = row.CountsAs;
      EXPECT_TRUE(SameHistory(*Fed(bad, {4096}), *Fed(good, {4096})));
    }
  }
}

// A tone at 24 kHz less either tone lands on that tone at the receiver's own rate: the
// low-pass takes it far below the tone itself.
TEST(ToneFrontEnd, WhatWouldFoldOntoTheTonesIsStopped) {
  const double tones[2] = {ReceiverModem.OneToneHz(), ReceiverModem.ZeroToneHz()};
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE("tone " + std::to_string(tones[t]));
    const auto energy = [&](double hz) {
      const auto fe = Fed(ToneInNoise(hz, 0.9, 0.0, 48000, 3), {1024});
      double sum = 0.0;
      for (std::int64_t end = fe->Count - 4000; end < fe->Count; ++end) sum += WindowEnergy(*fe, t, end);
      return sum;
    };
    const double image = energy(ReceiverRateHz - tones[t]);
    EXPECT_LT(10.0 * std::log10(image / energy(tones[t])), -80.0);
  }
}

}  // namespace

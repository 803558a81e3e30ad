// The preamble search on its own, fed as the receiver feeds it: a call near the noise is
// proposed once, close to where its phasing ends, at any level and tone tilt; noise and
// signals without a preamble are proposed seldom or never.
#include "decoding/phasing_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "synthesis/test_signals.h"
#include "tests/decoding/loopback.h"
#include "tests/support/random_details.h"

namespace {

// Every proposal the search makes over `samples`, fed as the receiver feeds it: a block of
// samples to the front end, then the search over the windows it added.
std::vector<std::int64_t> Proposals(const std::vector<std::int16_t>& samples) {
  auto fe = std::make_unique<ToneFrontEnd>();
  auto search = std::make_unique<PhasingSearch>();
  InitToneFrontEnd(*fe);
  InitPhasingSearch(*search);
  std::vector<std::int64_t> found;
  std::int64_t next = SearchStride - 1;
  int timing = 0;
  constexpr std::size_t Block = 1024;
  for (std::size_t i = 0; i < samples.size(); i += Block) {
    const std::size_t n = std::min(Block, samples.size() - i);
    PushSamples(*fe, samples.data() + i, static_cast<std::int32_t>(n), 1.0f / 32768.0f);
    std::int64_t p;
    while ((p = PushSearchWindows(*search, *fe, next, timing)) >= 0) found.push_back(p);
  }
  return found;
}

std::vector<std::int16_t> Noise(double sigma, int samples, std::uint64_t seed) {
  GaussianSource g = MakeGaussianSource(seed);
  std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
  for (std::int16_t& s : out) {
    s = static_cast<std::int16_t>(std::clamp(std::lround(sigma * NextGaussian(g)), -32768L, 32767L));
  }
  return out;
}

// At 0 dB in 3 kHz, at levels 40 dB apart and either tone 6 dB stronger, each call is
// proposed once about its phasing, within a few samples of its end, not again at the
// neighbouring timings or positions. (Its message, later, may look enough like a phasing
// now and then; the call reader rejects that.)
TEST(PhasingSearch, FindsACallAt0dBOnceAndInPlace) {
  const struct {
    double Amplitude;
    double ToneBalanceDb;
  } rows[] = {{0.3, 0.0}, {0.003, 0.0}, {0.3, 6.0}, {0.3, -6.0}};
  int seed = 0;
  for (const auto& row : rows) {
    for (int t = 1; t <= CallTypeCount; t += 6, ++seed) {
      const auto type = static_cast<CallType>(t);
      SCOPED_TRACE(std::string(CallCatalogue[t - 1].Enumerator) + " amplitude " +
                   std::to_string(row.Amplitude) + " tilt " + std::to_string(row.ToneBalanceDb));
      const RandomCall rc = MakeRandomCall(type, 500 + static_cast<std::uint64_t>(seed));
      const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
      Impairments im;
      im.SnrDb = 0.0;
      im.Seed = 700 + static_cast<std::uint64_t>(seed);
      im.ToneBalanceDb = row.ToneBalanceDb;
      im.LeadS = 0.5;
      im.TailS = 0.1;
      const std::vector<std::int64_t> found = Proposals(Impair(RenderCall(call.Bits, row.Amplitude), im));
      const double phasingEnd = im.LeadS * ReceiverRateHz + PreambleBits * BitSamples;
      const auto near = [&](std::int64_t p) { return std::abs(static_cast<double>(p) - phasingEnd) < SearchHold; };
      ASSERT_EQ(std::count_if(found.begin(), found.end(), near), 1);
      // The call reader searches the timing within 0.7 of a bit from here.
      EXPECT_NEAR(static_cast<double>(*std::find_if(found.begin(), found.end(), near)), phasingEnd,
                  BitSamples / 2);
    }
  }
}

// White noise at levels from near silence to near full scale: the search proposes about one
// window an hour at random; in two minutes, a handful at the very most.
TEST(PhasingSearch, NoiseIsSeldomProposed) {
  const double sigmas[] = {3.0, 3000.0, 12000.0};
  std::uint64_t seed = 40;
  for (double sigma : sigmas) {
    SCOPED_TRACE("sigma " + std::to_string(sigma));
    const std::vector<std::int64_t> found = Proposals(Noise(sigma, 40 * ProgramSampleFormat.RateHz, seed++));
    EXPECT_LE(found.size(), 5u);
  }
}

// Signals with the tones of a call but no preamble: a steady tone, a long dot pattern, the
// tones alternating every 23 samples; and the messages of calls, whose runs of one symbol
// can look a little like the phasing: seldom proposed.
TEST(PhasingSearch, SignalsWithoutAPreambleAreNotProposed) {
  EXPECT_TRUE(Proposals(ToneSweep([](int) { return VhfModem.OneToneHz(); }, 96000)).empty());
  EXPECT_TRUE(Proposals(ToneSweep([](int) { return VhfModem.ZeroToneHz(); }, 96000)).empty());
  EXPECT_TRUE(Proposals(ToneSweep([](int n) { return (n / InputBitSamples) % 2 ? VhfModem.ZeroToneHz() : VhfModem.OneToneHz(); },
                             96000))
                  .empty());
  EXPECT_TRUE(Proposals(ToneSweep([](int n) { return (n / 23) % 2 ? VhfModem.OneToneHz() : VhfModem.ZeroToneHz(); }, 96000))
                  .empty());
  // The calls without their dot pattern and phasing, clean: about one in forty proposed.
  std::size_t proposed = 0;
  for (int t = 1; t <= CallTypeCount; ++t) {
    const auto type = static_cast<CallType>(t);
    const RandomCall rc = MakeRandomCall(type, 900 + static_cast<std::uint64_t>(t));
    const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
    std::vector<std::int16_t> samples = RenderCall(call.Bits, 0.5);
    samples.erase(samples.begin(), samples.begin() + PreambleBits * InputBitSamples);
    proposed += Proposals(samples).size();
  }
  EXPECT_LE(proposed, 6u);
}

}  // namespace

// Loopback: every call type, rendered with random fields as CALL renders it, impaired as a
// receiver's audio is, and decoded to the same symbols and fields; and noise that decodes to
// nothing.
#include "decoding/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "synthesis/test_signals.h"
#include "tests/decoding/loopback.h"
#include "tests/support/random_details.h"

namespace {

constexpr double NoCheck = std::numeric_limits<double>::quiet_NaN();

enum class Source {
  Rendered,      // RenderBitStream
  RealReceiver,  // open-squelch noise, a quiet carrier, the call, noise again
  PhaseJumps,    // tones that start each bit at a random phase
};

struct LoopbackRow {
  const char* Name;
  double Amplitude;
  Impairments Im;
  std::int32_t Block = 4800;
  Source From = Source::Rendered;
  double LevelDbfs = NoCheck;  // expected, within LevelToleranceDb
  double SnrDb = NoCheck;      // expected, within SnrToleranceDb
};

// The level is fitted on 140 known bits; at 10 dB its error is a few hundredths of a dB, and
// the DC blocker and the window's edges take less than 0.2 dB.
constexpr double LevelToleranceDb = 0.5;
// The noise is measured on the same bits through the other tone's window: at 10 dB its
// relative error is about 1 / sqrt(140), 0.4 dB.
constexpr double SnrToleranceDb = 1.5;

Impairments Quiet() {
  Impairments im;
  im.LeadS = 0.25;
  im.TailS = 0.25;
  return im;
}

Impairments With(void (*change)(Impairments&)) {
  Impairments im = Quiet();
  change(im);
  return im;
}

// A full-scale 16-bit sine is 0 dBFS, so a call at amplitude a lies at 20 log10(a).
double Dbfs(double amplitude) { return 20.0 * std::log10(amplitude); }

const LoopbackRow Rows[] = {
    {"Clean", 0.7, Quiet(), 4800, Source::Rendered, Dbfs(0.7)},
    {"OneSampleBlocks", 0.7, Quiet(), 1},
    {"WholeBuffer", 0.7, Quiet(), 1 << 30},
    {"ZeroToneStronger6dB", 0.5, With([](Impairments& i) { i.ToneBalanceDb = 6.0; })},
    {"OneToneStronger6dB", 0.5, With([](Impairments& i) { i.ToneBalanceDb = -6.0; })},
    {"Fast100ppm", 0.7, With([](Impairments& i) { i.RateErrorPpm = 100.0; })},
    {"Slow100ppm", 0.7, With([](Impairments& i) { i.RateErrorPpm = -100.0; })},
    {"Fast1000ppm", 0.7, With([](Impairments& i) { i.RateErrorPpm = 1000.0; })},
    {"Slow1000ppm", 0.7, With([](Impairments& i) { i.RateErrorPpm = -1000.0; })},
    {"LevelMinus40dB", 0.01, Quiet(), 4800, Source::Rendered, -40.0},
    {"LevelMinus1dB", 0.891, Quiet(), 4800, Source::Rendered, -1.0},
    {"Plus50Hz", 0.7, With([](Impairments& i) { i.FrequencyOffsetHz = 50.0; })},
    {"Minus50Hz", 0.7, With([](Impairments& i) { i.FrequencyOffsetHz = -50.0; })},
    {"DcOffset", 0.5, With([](Impairments& i) { i.DcOffset = 9000.0; })},
    {"NoiseLeadAndTail",
     0.5, With([](Impairments& i) {
       i.SnrDb = 20.0;
       i.LeadS = 1.5;
       i.TailS = 1.0;
     })},
    {"CarrierAfterSquelchNoise", 0.148, Quiet(), 4800, Source::RealReceiver},
    {"AllAtOnce", 0.3, With([](Impairments& i) {
       i.SnrDb = 12.0;
       i.ToneBalanceDb = -6.0;
       i.RateErrorPpm = 1000.0;
       i.FrequencyOffsetHz = 20.0;
       i.DcOffset = -3000.0;
     })},
    // The benchmark puts 99% of the calls exact at 3 dB and none wrong at 5 dB over 3700
    // calls a point; at 10 dB a codeword error in one copy is rarer than 1e-6, so the 37
    // calls of this row fail together with a chance far below one in a million.
    {"Noise10dB", 0.5, With([](Impairments& i) { i.SnrDb = 10.0; }), 4800, Source::Rendered,
     Dbfs(0.5), 10.0},
    {"PhaseJumpsAtEveryBit", 0.5, With([](Impairments& i) { i.SnrDb = 15.0; }), 4800,
     Source::PhaseJumps},
};

// Tones that restart at a random phase at every bit, as a modulator that switches two free
// oscillators makes them.
std::vector<std::int16_t> RenderWithPhaseJumps(const BitStream& bits, double amplitude,
                                               std::uint64_t seed) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(bits.Count) * InputBitSamples);
  GaussianSource g = MakeGaussianSource(seed);
  for (int k = 0; k < bits.Count; ++k) {
    const double hz = bits.Bits[k] ? VhfModem.OneToneHz() : VhfModem.ZeroToneHz();
    const double phase = TwoPi * (NextGaussian(g) * 10.0);
    for (int n = 0; n < InputBitSamples; ++n) {
      out[static_cast<std::size_t>(InputBitSamples * k + n)] =
          static_cast<std::int16_t>(std::lround(FullScale * amplitude * std::sin(phase + TwoPi * hz * n / SampleRateHz)));
    }
  }
  return out;
}

// Open-squelch noise, then the carrier's quiet floor under the call, then noise again, at
// the levels of the call recorded at a receiver's discriminator output.
std::vector<std::int16_t> AsRealReceiver(const std::vector<std::int16_t>& call, std::uint64_t seed,
                                         std::int32_t& callStart) {
  GaussianSource g = MakeGaussianSource(seed);
  const double squelchNoise = 0.25 * FullScale;
  const double carrierFloor = FullScale * std::pow(10.0, -55.0 / 20.0) / std::sqrt(2.0);
  std::vector<std::int16_t> out;
  const auto add = [&](double value) {
    out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
  };
  for (int i = 0; i < 24000; ++i) add(squelchNoise * NextGaussian(g));
  for (int i = 0; i < 19200; ++i) add(carrierFloor * NextGaussian(g));
  callStart = static_cast<std::int32_t>(out.size());
  for (std::int16_t s : call) add(s + carrierFloor * NextGaussian(g));
  for (int i = 0; i < 2400; ++i) add(carrierFloor * NextGaussian(g));
  for (int i = 0; i < 14400; ++i) add(squelchNoise * NextGaussian(g));
  return out;
}

class Loopback : public testing::TestWithParam<LoopbackRow> {};

TEST_P(Loopback, EveryCallTypeDecodesToItsSymbolsAndFields) {
  const LoopbackRow& row = GetParam();
  for (int t = 1; t <= CallTypeCount; ++t) {
    const auto type = static_cast<CallType>(t);
    SCOPED_TRACE(CallCatalogue[t - 1].Enumerator);
    const std::uint64_t seed = 1000 + static_cast<std::uint64_t>(t);
    const RandomCall rc = MakeRandomCall(type, seed);
    const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
    ASSERT_EQ(call.Refusal, nullptr);

    Impairments im = row.Im;
    im.Seed = seed;
    std::vector<std::int16_t> samples;
    std::int32_t start = static_cast<std::int32_t>(std::lround(im.LeadS * SampleRateHz));
    switch (row.From) {
      case Source::Rendered:
        samples = Impair(RenderCall(call.Bits, row.Amplitude), im);
        break;
      case Source::RealReceiver:
        samples = AsRealReceiver(RenderCall(call.Bits, row.Amplitude), seed, start);
        break;
      case Source::PhaseJumps:
        samples = Impair(RenderWithPhaseJumps(call.Bits, row.Amplitude, seed), im);
        break;
    }
    const std::vector<DecodedCall> calls = DecodeAll(samples, row.Block);
    ASSERT_EQ(calls.size(), 1u);
    const DecodedCall& c = calls[0];
    EXPECT_EQ(SymbolText(c.Symbols, c.Count), SymbolText(call.Symbols.Symbols, call.Symbols.Count));
    EXPECT_EQ(FieldMismatch(type, rc.Details, rc.Utc, c), "");
    EXPECT_EQ(c.EccRepairs, 0);
    EXPECT_EQ(c.TrailingEos, 2);
    // The timing puts the dot pattern's start within a tenth of a bit of where it was sent;
    // the tone tilt of the balance rows delays the call itself by about five samples more.
    EXPECT_NEAR(static_cast<double>(c.FirstSample), start, row.Im.ToneBalanceDb != 0.0 ? 9.0 : 4.0);
    if (!std::isnan(row.LevelDbfs)) {
      EXPECT_NEAR(c.LevelDbfs, row.LevelDbfs, LevelToleranceDb);
    }
    if (!std::isnan(row.SnrDb)) {
      EXPECT_NEAR(c.SnrDb, row.SnrDb, SnrToleranceDb);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Loopback, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<LoopbackRow>& row) {
                           return std::string(row.param.Name);
                         });

// Noise alone, at levels from near silence to near full scale, gives no call.
TEST(Receiver, NoiseAloneGivesNothing) {
  const double sigmas[] = {3.0, 300.0, 3000.0, 12000.0};
  std::uint64_t seed = 1;
  for (double sigma : sigmas) {
    for (int run = 0; run < 3; ++run, ++seed) {
      SCOPED_TRACE("sigma " + std::to_string(sigma) + " seed " + std::to_string(seed));
      GaussianSource g = MakeGaussianSource(seed);
      std::vector<std::int16_t> noise(5 * ProgramSampleFormat.RateHz);
      for (std::int16_t& s : noise) {
        s = static_cast<std::int16_t>(std::clamp(std::lround(sigma * NextGaussian(g)), -32768L, 32767L));
      }
      EXPECT_TRUE(DecodeAll(noise).empty());
    }
  }
}

// Signals with the tones of a call but none of its structure: a steady tone, the dot pattern
// on its own, a sweep through the band, the two tones alternating every 23 samples.
TEST(Receiver, SignalsThatAreNoCallGiveNothing) {
  const struct {
    const char* Name;
    std::vector<std::int16_t> Samples;
  } rows[] = {
      {"steady 1300 Hz", ToneSweep([](int) { return VhfModem.OneToneHz(); }, 96000)},
      {"sweep 300 to 3300 Hz", ToneSweep([](int n) { return 300.0 + 3000.0 * n / 96000.0; }, 96000)},
      {"tones every 23 samples",
       ToneSweep([](int n) { return (n / 23) % 2 ? VhfModem.OneToneHz() : VhfModem.ZeroToneHz(); }, 96000)},
      {"dot pattern", [] {
         BitStream bits{};
         auto buffer = std::make_unique<SampleBuffer>();
         const std::int32_t n = RenderDotting(0.7, bits, *buffer);
         return std::vector<std::int16_t>(buffer->Samples, buffer->Samples + n);
       }()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(DecodeAll(row.Samples).empty());
  }
}

// The noise is measured through the bit correlators, whose side lobes reach beyond the
// front end's low-pass: measured against the noise at the tones, as the likelihoods take it,
// the SNR a call is reported at is the SNR it was sent at (measured against white noise, it
// came out about 0.7 dB too high near the noise, and every likelihood a fifth too sure).
TEST(Receiver, NoiseIsMeasuredAsTheLikelihoodsTakeIt) {
  double sum = 0.0;
  int decoded = 0;
  for (int t = 1; t <= CallTypeCount; ++t) {
    const auto type = static_cast<CallType>(t);
    const RandomCall rc = MakeRandomCall(type, 300 + static_cast<std::uint64_t>(t));
    const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
    Impairments im = Quiet();
    im.SnrDb = 3.0;
    im.Seed = 400 + static_cast<std::uint64_t>(t);
    // Well below full scale, so that the noise does not clip.
    const std::vector<DecodedCall> calls = DecodeAll(Impair(RenderCall(call.Bits, 0.1), im));
    for (const DecodedCall& c : calls) {
      sum += c.SnrDb - im.SnrDb;
      ++decoded;
    }
  }
  // Each estimate is off by about 0.5 dB either way: over 37 calls the mean by less than 0.1.
  ASSERT_GE(decoded, 30);
  EXPECT_NEAR(sum / decoded, 0.0, 0.3);
}

// A carrier whose phase slips a third of a turn at the start of word `slip` (counted from
// the first bit after the dot pattern), phase continuous otherwise.
std::vector<std::int16_t> RenderWithSlip(const BitStream& bits, double amplitude, int slip) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(bits.Count) * InputBitSamples);
  double phase = 0.0;
  for (int k = 0; k < bits.Count; ++k) {
    if (k == VhfModem.DotPatternBits + slip * CodewordBits) phase += TwoPi / 3.0;
    const double hz = bits.Bits[k] ? VhfModem.OneToneHz() : VhfModem.ZeroToneHz();
    for (int n = 0; n < InputBitSamples; ++n) {
      out[static_cast<std::size_t>(InputBitSamples * k + n)] =
          static_cast<std::int16_t>(std::lround(FullScale * amplitude * std::sin(phase)));
      phase += TwoPi * hz / SampleRateHz;
    }
  }
  return out;
}

// The reader follows the carrier's phase from word to word and counts a codeword for less
// the further its phase lies off the track; a track that is wrong (here a slip of the
// carrier, as where the reader followed a codeword read wrong) costs a codeword only so
// much, and the copies of the words past the slip still give the call (at 4 dB; a track
// trusted whatever its phase lost these calls).
TEST(Receiver, CarrierThatSlipsAThirdOfATurnLeavesTheCallReadable) {
  for (int t = 1; t <= CallTypeCount; ++t) {
    const auto type = static_cast<CallType>(t);
    SCOPED_TRACE(CallCatalogue[t - 1].Enumerator);
    const RandomCall rc = MakeRandomCall(type, 500 + static_cast<std::uint64_t>(t));
    const PreparedCall call = PrepareCall(type, rc.Details, rc.Utc);
    for (const int slip : {14, 19, 24}) {
      SCOPED_TRACE("slip at word " + std::to_string(slip));
      Impairments im = Quiet();
      im.SnrDb = 4.0;
      im.Seed = 600 + static_cast<std::uint64_t>(t * 31 + slip);
      const std::vector<DecodedCall> calls = DecodeAll(Impair(RenderWithSlip(call.Bits, 0.1, slip), im));
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(SymbolText(calls[0].Symbols, calls[0].Count),
                SymbolText(call.Symbols.Symbols, call.Symbols.Count));
    }
  }
}

// Two calls in one input come out in their order, each once.
TEST(Receiver, TwoCallsInARow) {
  const RandomCall a = MakeRandomCall(CallType::RoutineIndividual, 11);
  const RandomCall b = MakeRandomCall(CallType::AutoVhfRequest, 12);
  const PreparedCall ca = PrepareCall(CallType::RoutineIndividual, a.Details, a.Utc);
  const PreparedCall cb = PrepareCall(CallType::AutoVhfRequest, b.Details, b.Utc);
  Impairments im = Quiet();
  im.SnrDb = 15.0;
  std::vector<std::int16_t> samples = Impair(RenderCall(ca.Bits), im);
  const std::vector<std::int16_t> second = Impair(RenderCall(cb.Bits), im);
  samples.insert(samples.end(), second.begin(), second.end());
  const std::vector<DecodedCall> calls = DecodeAll(samples);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Type, CallType::RoutineIndividual);
  EXPECT_EQ(calls[1].Type, CallType::AutoVhfRequest);
  EXPECT_LT(calls[0].EndSample, calls[1].FirstSample);
}

// One float sample that is no number or far beyond full scale, before a call: it must not
// stay in the receiver's running sums, and the call comes through.
TEST(Receiver, BadFloatSampleBeforeACallLeavesItReadable) {
  const RandomCall rc = MakeRandomCall(CallType::RoutineIndividual, 14);
  const PreparedCall call = PrepareCall(CallType::RoutineIndividual, rc.Details, rc.Utc);
  const std::vector<std::int16_t> samples = Impair(RenderCall(call.Bits), Quiet());
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float b : bad) {
    SCOPED_TRACE(std::to_string(b));
    std::vector<float> x(samples.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = samples[i] / 32768.0f;
    x[6000] = b;  // within the quiet lead
    auto rx = std::make_unique<Receiver>();
    InitReceiver(*rx);
    DecodedCall out[4];
    const FeedResult f = FeedReceiver(*rx, x.data(), static_cast<std::int32_t>(x.size()), out, 4);
    ASSERT_EQ(f.Consumed, static_cast<std::int32_t>(x.size()));
    const std::int32_t got = f.Calls + FinishReceiver(*rx, out + f.Calls, 4 - f.Calls);
    EXPECT_EQ(got, 1);
    if (got >= 1) {
      EXPECT_EQ(SymbolText(out[0].Symbols, out[0].Count), SymbolText(call.Symbols.Symbols, call.Symbols.Count));
    }
  }
}

// With room for one call at a time the receiver stops after it and takes the rest later.
TEST(Receiver, StopsWhenTheCallsAreFull) {
  const RandomCall a = MakeRandomCall(CallType::TestCall, 13);
  const PreparedCall c = PrepareCall(CallType::TestCall, a.Details, a.Utc);
  std::vector<std::int16_t> one = Impair(RenderCall(c.Bits), Quiet());
  std::vector<std::int16_t> samples = one;
  samples.insert(samples.end(), one.begin(), one.end());
  auto rx = std::make_unique<Receiver>();
  InitReceiver(*rx);
  DecodedCall out[1];
  const FeedResult first = FeedReceiver(*rx, samples.data(), static_cast<std::int32_t>(samples.size()), out, 1);
  EXPECT_EQ(first.Calls, 1);
  EXPECT_LT(first.Consumed, static_cast<std::int32_t>(samples.size()));
  const FeedResult rest = FeedReceiver(*rx, samples.data() + first.Consumed,
                                       static_cast<std::int32_t>(samples.size()) - first.Consumed, out, 1);
  EXPECT_EQ(rest.Calls + FinishReceiver(*rx, out, 1), 1);
}

}  // namespace

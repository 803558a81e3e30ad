// The modulator's sample counts, first samples and bit boundaries, and the rendering of a
// bit stream into a caller's sample buffer.
#include "synthesis/fsk_modulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "encoding/bit_stream.h"

namespace {

// Modulates at the VHF settings, 40 samples to a bit. The 40 spare samples keep the destination
// non-null even for an empty stream, and the result is then cut to the count the modulator
// reports.
std::vector<std::int16_t> Modulate(const std::vector<std::uint8_t>& bits, double amplitude = 0.7) {
  std::vector<std::int16_t> out(bits.size() * 40 + 40);
  const ModulatedSamples m =
      ModulateFsk(bits.data(), static_cast<std::int32_t>(bits.size()), VhfModem, amplitude,
                  out.data());
  EXPECT_EQ(m.Samples, out.data());
  out.resize(static_cast<std::size_t>(m.Count));
  return out;
}

std::vector<std::uint8_t> RandomBits(int n, unsigned seed) {
  // The standard fixes this engine's output, so a seed names the same bits with every library.
  // Taking the low bit directly avoids the distributions, whose results may differ between
  // libraries.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(n));
  for (auto& b : bits) b = static_cast<std::uint8_t>(rng() & 1);
  return bits;
}

// An independent model of the modulator, told explicitly which samples take the value of
// the bit before their own.
std::vector<std::int16_t> Reference(const std::vector<std::uint8_t>& bits,
                                    const std::set<int>& lateBits) {
  std::vector<std::int16_t> out;
  double phase = 0.0;
  const double peak = 32767.0 * 0.7;
  for (int i = 0; i < static_cast<int>(bits.size()) * 40; ++i) {
    int k = i / 40;
    // The late bits are given by the caller instead of computed, so this model does not share the
    // index arithmetic it checks. Bit 0 must not be listed, since it has no predecessor.
    if (i % 40 == 0 && lateBits.count(k)) k -= 1;
    // A one is sent at 1700 - 400 = 1300 Hz and a zero at 2100 Hz. The phase carries over from bit
    // to bit, so the wave has no jump where the frequency changes.
    phase += ((1700.0 + (bits[static_cast<std::size_t>(k)] ? -400.0 : 400.0)) * TwoPi) * (1.0 / 48000.0);
    // One subtraction is enough: even at 2100 Hz a step is only about 0.27 radians.
    if (phase > TwoPi) phase -= TwoPi;
    out.push_back(static_cast<std::int16_t>(std::sin(phase) * peak));
  }
  return out;
}

// The modulator's algorithm written out literally, one formula per sample.
std::vector<std::int16_t> Literal(const std::vector<std::uint8_t>& bits, double bitRate,
                                  double amplitude) {
  // Only the upper side is limited here. A negative amplitude passes through: -2.5 gives a peak of
  // -81917.5, which the limits on each sample then catch.
  if (amplitude > 1.0) amplitude = 1.0;
  const double peak = 32767.0 * amplitude;
  // 301 bits at 1100 bits a second make 13134.5 samples, rounded to 13135.
  const auto n = static_cast<int>(
      std::round(48000.0 * (static_cast<double>(bits.size()) / bitRate)));
  const double step = 1.0 / 48000.0;
  std::vector<std::int16_t> out;
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    // The order of operations matters: i / n is rounded before it is multiplied. For 540 bits,
    // sample 1560 should begin bit 39, but the product falls just short of 39 and floor gives 38.
    // Simplifying the formula would move such boundaries and break the exact comparison.
    auto k = static_cast<std::size_t>(
        std::floor((static_cast<double>(i) / n) * static_cast<double>(bits.size())));
    if (k >= bits.size()) k = bits.size() - 1;
    phase = ((1700.0 + (bits[k] ? -400.0 : 400.0)) * TwoPi) * step + phase;
    if (phase > TwoPi) phase = phase - TwoPi;
    double value = std::sin(phase) * peak;
    // Limiting comes before the cast because converting a double outside the 16-bit range is
    // undefined. The cast itself cuts towards zero.
    if (value > 32767.0) {
      value = 32767.0;
    } else if (value < -32768.0) {
      value = -32768.0;
    }
    out.push_back(static_cast<std::int16_t>(value));
  }
  return out;
}

TEST(ModulateFsk, FollowsTheAlgorithmSampleForSample) {
  struct Row {
    const char* name;
    int bitCount;
    double bitRate;
    double amplitude;
  };
  for (const Row& r : {Row{"call", 540, 1200.0, 0.7}, Row{"dotting", 1024, 1200.0, 0.7},
                       Row{"full scale", 300, 1200.0, 1.0}, Row{"clamped low", 300, 1200.0, -2.5},
                       Row{"samples per bit not whole", 301, 1100.0, 0.7}}) {
    SCOPED_TRACE(r.name);
    const std::vector<std::uint8_t> bits = RandomBits(r.bitCount, 5);
    // 48 samples a bit leave room for the slowest row, which needs about 43.6; 40 would be too
    // few.
    std::vector<std::int16_t> out(static_cast<std::size_t>(r.bitCount) * 48);
    const ModulatedSamples m =
        ModulateFsk(bits.data(), r.bitCount, VhfModem.CentreHz, VhfModem.ZeroDeviationHz,
                    VhfModem.OneDeviationHz, SampleRateHz, r.bitRate, r.amplitude, out.data());
    out.resize(static_cast<std::size_t>(m.Count));
    EXPECT_EQ(out, Literal(bits, r.bitRate, r.amplitude));
  }
}

// Covers each length from the empty stream to 1024 bits, whose 40960 samples exactly fill the
// buffer. A length at which rounding lost or added a sample would show here.
TEST(ModulateFsk, FortySamplesPerBitForEveryStreamLength) {
  std::vector<std::uint8_t> bits(1024, 1);
  std::vector<std::int16_t> out(40960);
  for (int n = 0; n <= 1024; ++n) {
    const ModulatedSamples m = ModulateFsk(bits.data(), n, VhfModem, 0.7, out.data());
    ASSERT_EQ(m.Count, 40 * n) << n;
  }
}

TEST(ModulateFsk, FirstSamplesOfAOneAndOfAZero) {
  struct Row {
    std::uint8_t first;
    std::vector<int> samples;
  };
  // The first sample already lies one step into the wave: for a one, sin(2 pi * 1300 / 48000) is
  // about 0.16935, times 22936.9 gives 3884.4, cut to 3884. All five samples belong to the first
  // bit, so the bits after it have no influence.
  for (const Row& r : {Row{1, {3884, 7656, 11207, 14434, 17244}},
                       Row{0, {6226, 11984, 16843, 20436, 22496}}}) {
    SCOPED_TRACE(int(r.first));
    const std::vector<std::int16_t> out = Modulate({r.first, 0, 1});
    for (std::size_t i = 0; i < r.samples.size(); ++i) EXPECT_EQ(out[i], r.samples[i]) << i;
  }
}

TEST(ModulateFsk, FirstSampleOfSomeBitsTakesThePrecedingBit) {
  struct Row {
    int bitCount;
    std::set<int> lateBits;
  };
  // With 1024 bits each boundary is 40k / 40960 = k / 1024, which a double holds exactly, so no
  // bit is late. With 540 bits the quotient is rounded, and at these nine boundaries the product
  // ends below the whole number.
  for (const Row& r : {Row{540, {39, 78, 156, 187, 312, 374, 385, 447, 509}}, Row{1024, {}}}) {
    SCOPED_TRACE(r.bitCount);
    const std::vector<std::uint8_t> bits = RandomBits(r.bitCount, 7);
    EXPECT_EQ(Modulate(bits), Reference(bits, r.lateBits));
  }
}

TEST(ModulateFsk, PeakAndAmplitudeClamp) {
  const std::vector<std::uint8_t> bits = RandomBits(200, 3);
  int largest = 0;
  for (std::int16_t s : Modulate(bits)) largest = std::max(largest, std::abs(int(s)));
  // The peak is 32767 * 0.7 = 22936.9, so after the cut 22936 is the largest possible value. The
  // lower limit makes sure that the wave really comes close to it.
  EXPECT_LE(largest, 22936);
  EXPECT_GE(largest, 22900);
  EXPECT_EQ(Modulate(bits, 1.5), Modulate(bits, 1.0));
}

TEST(ModulateFsk, AnyNonZeroByteIsAOne) {
  EXPECT_EQ(Modulate({7, 0, 255}), Modulate({1, 0, 1}));
}

TEST(ModulateFsk, NoDestinationWritesNothing) {
  const std::uint8_t bits[] = {1, 0};
  const ModulatedSamples m = ModulateFsk(bits, 2, VhfModem, 0.7, nullptr);
  EXPECT_EQ(m.Samples, nullptr);
  EXPECT_EQ(m.Count, 0);
}

TEST(ModulateFsk, NegativeBitCountGivesNoSamples) {
  const std::uint8_t bits[] = {1, 0};
  // The sevens are markers: an unchanged first element shows that nothing was written there.
  std::int16_t out[4] = {7, 7, 7, 7};
  const ModulatedSamples m = ModulateFsk(bits, -5, VhfModem, 0.7, out);
  EXPECT_EQ(m.Count, 0);
  EXPECT_EQ(out[0], 7);
}

// An amplitude that is no number, or infinite, gives samples within the 16-bit range: 0
// where the product is no number, the clamped extremes elsewhere.
TEST(ModulateFsk, AmplitudesBeyondNumbersStayInRange) {
  const std::vector<std::uint8_t> bits = RandomBits(50, 9);
  const double inf = std::numeric_limits<double>::infinity();
  // A comparison with a NaN is false, so no limit catches it and the expected 0 has to be arranged
  // for explicitly; casting a NaN to an integer is undefined.
  for (const std::int16_t s : Modulate(bits, std::numeric_limits<double>::quiet_NaN())) {
    ASSERT_EQ(s, 0);
  }
  // The sine of a phase other than 0 is not 0, so each product is infinite and its sign alone
  // picks the extreme.
  for (const std::int16_t s : Modulate(bits, -inf)) ASSERT_TRUE(s == 32767 || s == -32768) << s;
  const std::vector<std::int16_t> full = Modulate(bits, inf);
  EXPECT_EQ(full, Modulate(bits, 1.0));  // above 1.0 counts as 1.0
}

// Copies the first `count` samples, which must lie within the buffer, so that a mismatch is
// reported as a comparison of vectors.
std::vector<std::int16_t> Rendered(const SampleBuffer& buffer, std::int32_t count) {
  return {buffer.Samples, buffer.Samples + count};
}

TEST(RenderBitStream, WritesTheModulatedStreamIntoTheBuffer) {
  const std::vector<std::uint8_t> bits = RandomBits(540, 11);
  BitStream stream{};
  std::copy(bits.begin(), bits.end(), stream.Bits);
  stream.Count = 540;
  // The buffer is large, so it goes on the heap. make_unique also zeroes it, which the check after
  // the loop relies on.
  const auto buffer = std::make_unique<SampleBuffer>();
  for (int round = 0; round < 2; ++round) {  // the same samples each time
    SCOPED_TRACE(round);
    ASSERT_EQ(RenderBitStream(stream, 0.7, *buffer), 21600);
    EXPECT_EQ(Rendered(*buffer, 21600), Modulate(bits));
  }
  // The sample just past 540 * 40 is still zero, so rendering stopped at its count.
  EXPECT_EQ(buffer->Samples[21600], 0);
}

TEST(RenderBitStream, CountsOutsideTheStreamStayWithinTheSampleBuffer) {
  struct Row {
    std::int32_t count;
    std::int32_t samples;
  };
  const auto buffer = std::make_unique<SampleBuffer>();
  BitStream stream{};
  // A negative count acts as an empty stream, and 5000 is cut to the stream's capacity: 40960
  // samples are 1024 bits of 40. Only Count changes between the rows.
  for (const Row& r : {Row{0, 0}, Row{-5, 0}, Row{5000, 40960}, Row{BitStreamCapacity, 40960}}) {
    SCOPED_TRACE(r.count);
    stream.Count = r.count;
    EXPECT_EQ(RenderBitStream(stream, 0.7, *buffer), r.samples);
  }
}

}  // namespace

// The test tones and the dot pattern: first samples, lengths, the bit stream the dot
// pattern leaves, and samples beyond full scale.
#include "synthesis/test_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "encoding/bit_stream.h"
#include "synthesis/fsk_modulator.h"

namespace {

class TestSignals : public testing::Test {
 protected:
  std::vector<std::int16_t> Rendered(std::int32_t count) const {
    return {buffer->Samples, buffer->Samples + count};
  }
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
};

TEST_F(TestSignals, TonesStartAtZeroAndStayWithinThePeak) {
  struct Row {
    double hz;
    std::vector<int> first;
  };
  for (const Row& r : {Row{1300.0, {0, 3884, 7656, 11207, 14434}},
                       Row{1700.0, {0, 5062, 9874, 14200, 17825}},
                       Row{2100.0, {0, 6226, 11984, 16843, 20436}}}) {
    SCOPED_TRACE(r.hz);
    ASSERT_EQ(RenderTone(r.hz, ToneDurationS, DefaultAmplitude, *buffer), 192000);  // all of it
    const std::vector<std::int16_t> samples = Rendered(192000);
    for (std::size_t i = 0; i < r.first.size(); ++i) EXPECT_EQ(samples[i], r.first[i]) << i;
    int largest = 0;
    for (std::int16_t s : samples) largest = std::max(largest, std::abs(int(s)));
    EXPECT_LE(largest, 22936);
  }
}

TEST_F(TestSignals, ToneLengths) {
  struct Row {
    double seconds;
    std::int32_t samples;
  };
  for (const Row& r : {Row{1.0, 48000}, Row{0.5, 24000}, Row{4.0, 192000}, Row{4.5, 192000},
                       Row{1000.0, 192000}, Row{1e300, 192000}, Row{0.0, 0}, Row{-1.0, 0}}) {
    SCOPED_TRACE(r.seconds);
    EXPECT_EQ(RenderTone(1300.0, r.seconds, 0.7, *buffer), r.samples);
  }
}

TEST_F(TestSignals, GenerateToneStopsAtItsCapacity) {
  std::vector<std::int16_t> out(10, 99);
  EXPECT_EQ(GenerateTone(1300.0, 1.0, 48000.0, 1000.0, out.data(), 8), 8);
  EXPECT_EQ(out[8], 99);
  EXPECT_EQ(GenerateTone(1300.0, 1.0, 48000.0, 1000.0, out.data(), -1), 0);
}

// A peak beyond full scale is clamped; one that is no number, and an infinite peak times
// the first sample's sine of 0, give 0.
TEST_F(TestSignals, PeaksBeyondFullScale) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::int16_t> out(100);
  ASSERT_EQ(GenerateTone(1300.0, 1.0, 48000.0, inf, out.data(), 100), 100);
  EXPECT_EQ(out[0], 0);
  for (int i = 1; i < 19; ++i) EXPECT_EQ(out[i], 32767) << i;  // the first half period
  EXPECT_EQ(out[20], -32768);
  ASSERT_EQ(GenerateTone(1300.0, 1.0, 48000.0, nan, out.data(), 100), 100);
  for (std::int16_t s : out) ASSERT_EQ(s, 0);
  ASSERT_EQ(RenderTone(1700.0, 1.0, nan, *buffer), 48000);
  for (std::int16_t s : Rendered(48000)) ASSERT_EQ(s, 0);
  BitStream stream{};
  ASSERT_EQ(RenderDotting(nan, stream, *buffer), 40960);
  for (std::int16_t s : Rendered(40960)) ASSERT_EQ(s, 0);
}

TEST_F(TestSignals, DotPatternReplacesTheStream) {
  BitStream stream{};
  stream.Count = 540;
  stream.Bits[0] = 1;
  ASSERT_EQ(RenderDotting(DefaultAmplitude, stream, *buffer), 40960);
  const std::vector<std::int16_t> dotting = Rendered(40960);
  const std::vector<int> first = {6226, 11984, 16843, 20436, 22496};
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(dotting[i], first[i]) << i;
  ASSERT_EQ(stream.Count, 1024);
  for (int j = 0; j < 1024; ++j) ASSERT_EQ(stream.Bits[j], j % 2) << j;

  // Rendering the stream it left, as CALL after the dot pattern does, sends it again.
  std::fill(buffer->Samples, buffer->Samples + 40960, std::int16_t{0});
  ASSERT_EQ(RenderBitStream(stream, DefaultAmplitude, *buffer), 40960);
  EXPECT_EQ(Rendered(40960), dotting);
}

}  // namespace

// The test tones and the dot pattern: first samples, lengths, and the current bit stream.
#include "synthesis/test_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "encoding/bit_stream.h"
#include "synthesis/fsk_modulator.h"
#include "tests/fakes/play_samples_recorder.h"

namespace {

class TestSignals : public testing::Test {
 protected:
  void SetUp() override { ResetRecordedPlays(); }
  const PlaySamplesRecord& OnlyPlay() {
    EXPECT_EQ(RecordedPlays().size(), 1u);
    return RecordedPlays().back();
  }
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
    ResetRecordedPlays();
    PlayTone(r.hz, ToneDurationS, DefaultAmplitude);
    const PlaySamplesRecord& play = OnlyPlay();
    EXPECT_EQ(play.Samples, TheSampleBuffer().Samples);
    ASSERT_EQ(play.Count, 192000);  // the whole SampleBuffer
    for (std::size_t i = 0; i < r.first.size(); ++i) EXPECT_EQ(play.Copy[i], r.first[i]) << i;
    int largest = 0;
    for (std::int16_t s : play.Copy) largest = std::max(largest, std::abs(int(s)));
    EXPECT_LE(largest, 22936);
  }
}

TEST_F(TestSignals, ToneLengths) {
  struct Row {
    double seconds;
    std::int32_t samples;
  };
  for (const Row& r : {Row{1.0, 48000}, Row{0.5, 24000}, Row{4.0, 192000}, Row{4.5, 192000},
                       Row{1000.0, 192000}, Row{0.0, 0}, Row{-1.0, 0}}) {
    SCOPED_TRACE(r.seconds);
    EXPECT_EQ(RenderTone(1300.0, r.seconds, 0.7), r.samples);
  }
}

TEST_F(TestSignals, GenerateToneStopsAtItsCapacity) {
  std::vector<std::int16_t> out(10, 99);
  EXPECT_EQ(GenerateTone(1300.0, 1.0, 48000.0, 1000.0, out.data(), 8), 8);
  EXPECT_EQ(out[8], 99);
  EXPECT_EQ(GenerateTone(1300.0, 1.0, 48000.0, 1000.0, out.data(), -1), 0);
}

TEST_F(TestSignals, DotPatternReplacesTheCurrentBitStream) {
  BitStream& stream = TheCurrentBitStream();
  stream.Count = 540;
  stream.Bits[0] = 1;
  PlayDotting(DefaultAmplitude);
  const PlaySamplesRecord& play = OnlyPlay();
  ASSERT_EQ(play.Count, 40960);
  const std::vector<int> first = {6226, 11984, 16843, 20436, 22496};
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(play.Copy[i], first[i]) << i;
  EXPECT_EQ(stream.Count, 1024);
  EXPECT_EQ(stream.Bits[0], 0);
  EXPECT_EQ(stream.Bits[1], 1);
  EXPECT_EQ(stream.Bits[1023], 1);

  // CALL after the dot pattern sends the dot pattern again.
  ResetRecordedPlays();
  TransmitCurrentBitStream(DefaultAmplitude);
  EXPECT_EQ(OnlyPlay().Copy, play.Copy);
}

TEST_F(TestSignals, ToneLeavesTheCurrentBitStreamAlone) {
  BitStream& stream = TheCurrentBitStream();
  stream.Count = 540;
  stream.Bits[5] = 1;
  PlayTone(1700.0, ToneDurationS, DefaultAmplitude);
  EXPECT_EQ(stream.Count, 540);
  EXPECT_EQ(stream.Bits[5], 1);
}

}  // namespace

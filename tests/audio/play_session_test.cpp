// The command line's play session on the test device: the wait for the buffer's end is
// bounded by the buffer's own length, and the level set for the play is put back only on
// a device that still answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "cli/play_session.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int16_t samples[24000];
// How long `samples` plays at the output's rate.
const auto samplesLength = std::chrono::milliseconds(1000 * std::size(samples) / 48000);

enum class Ending { Played, Interrupted, Never };

struct SessionRow {
  const char* Name;
  Ending End;
  int Status;
  bool Restored;  // the level saved at the start was written back
};

void PrintTo(const SessionRow& row, std::ostream* out) { *out << row.Name; }

class PlaySessionTest : public ::testing::TestWithParam<SessionRow> {
 protected:
  void SetUp() override {
    FakeAudioDeviceReset();
    ResetAudioOutput();
  }
  void TearDown() override {
    FakeAudioDeviceReset();
    ResetAudioOutput();
  }
};

TEST_P(PlaySessionTest, WaitsAtMostTheBufferAndAMarginAndRestoresOnlyAnAnsweringDevice) {
  const SessionRow& row = GetParam();
  ASSERT_EQ(BeginPlaySession(0x1234), 0);
  PlaySamples(samples, static_cast<std::int32_t>(std::size(samples)));
  ASSERT_TRUE(FakeAudioDeviceHasPending());
  if (row.End == Ending::Played) {
    ASSERT_TRUE(FakeAudioDeviceComplete());
  } else if (row.End == Ending::Interrupted) {
    FakeAudioDeviceLoseConnection();
  }

  const auto start = Clock::now();
  EXPECT_EQ(FinishPlaySession(static_cast<std::int32_t>(std::size(samples))), row.Status);
  const auto took = Clock::now() - start;

  std::vector<std::uint32_t> levels = {0x12341234u};
  if (row.Restored) levels.push_back(0x80008000u);
  EXPECT_EQ(FakeAudioDevice().VolumesSet, levels);
  EXPECT_EQ(FakeAudioDevice().SetVolumeCount, static_cast<int>(levels.size()))
      << "asked a device that would not answer";
  if (row.End == Ending::Never) {
    // Not before the buffer could have ended, and well before a fixed long timeout.
    EXPECT_GE(took, samplesLength);
    EXPECT_LT(took, std::chrono::seconds(3));
  } else {
    EXPECT_FALSE(FakeAudioDevice().Open) << "closed at the end";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PlaySessionTest,
    ::testing::Values(SessionRow{"Played", Ending::Played, 0, true},
                      SessionRow{"ConnectionLost", Ending::Interrupted, 1, false},
                      SessionRow{"NeverFinishes", Ending::Never, 1, false}),
    [](const ::testing::TestParamInfo<SessionRow>& row) { return row.param.Name; });

}  // namespace

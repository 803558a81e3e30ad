// The command line's play session on the test device: the wait for the buffer's end is
// bounded by the buffer's own length, the level set for the play is put back only on a
// device that still answers, a chosen output is opened or refused by name, and the
// outputs are listed a line each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "cli/play_session.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int16_t samples[24000];
// How long `samples` plays at the output's rate.
const auto samplesLength =
    std::chrono::milliseconds(1000 * std::size(samples) / ProgramSampleFormat.RateHz);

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

// A device whose server reports a latency: the buffer's end may come that much after its
// length, so the wait takes it in, and says how long it waited when it gives up.
TEST(PlaySessionLatencyTest, TheWaitTakesInTheLatencyTheDeviceReports) {
  FakeAudioDeviceReset();
  ResetAudioOutput();
  const auto latency = std::chrono::milliseconds(1500);
  FakeAudioDeviceSetLatency(1'500'000);
  ASSERT_EQ(BeginPlaySession(-1), 0);
  PlaySamples(samples, static_cast<std::int32_t>(std::size(samples)));
  ::testing::internal::CaptureStderr();
  const auto start = Clock::now();
  EXPECT_EQ(FinishPlaySession(static_cast<std::int32_t>(std::size(samples))), 1);
  const std::chrono::duration<double> took = Clock::now() - start;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_GE(took, samplesLength + latency);
  EXPECT_LT(took, samplesLength + latency + std::chrono::seconds(2));
  const std::string said = "kovra-dsc-cli: playback did not finish within ";
  ASSERT_EQ(err.rfind(said, 0), 0u) << err;
  EXPECT_NEAR(std::strtod(err.c_str() + said.size(), nullptr), took.count(), 0.1) << err;
  FakeAudioDeviceReset();
  ResetAudioOutput();
}

// A server that stops answering once the output is open: the first level request gives
// up, and the session ends there with one line instead of asking again and playing.
TEST(PlaySessionLatencyTest, ADeviceThatStopsAnsweringAfterTheOpenEndsTheSessionAtOnce) {
  FakeAudioDeviceReset();
  ResetAudioOutput();
  FakeAudioDeviceStopAnsweringAfterOpen(true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BeginPlaySession(0x1234), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "kovra-dsc-cli: the sound server stopped answering\n");
  EXPECT_EQ(FakeAudioDevice().SetVolumeCount, 0);
  EXPECT_FALSE(FakeAudioDevice().Open);
  FakeAudioDeviceReset();
  ResetAudioOutput();
}

struct DeviceRow {
  const char* Name;
  const char* Device;  // as given to BeginPlaySession
  int Status;
  const char* Err;     // standard error
};

void PrintTo(const DeviceRow& row, std::ostream* out) { *out << row.Name; }

class PlaySessionDeviceTest : public ::testing::TestWithParam<DeviceRow> {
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

// The session opens the output it was given, or says that there is none of that name and
// plays nothing; either way the next session without a name has the server's routing.
TEST_P(PlaySessionDeviceTest, OpensTheNamedOutputOrRefusesIt) {
  const DeviceRow& row = GetParam();
  ::testing::internal::CaptureStderr();
  const int status = BeginPlaySession(-1, row.Device);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, row.Status);
  EXPECT_EQ(err, row.Err);
  if (status == 0) {
    EXPECT_EQ(FakeAudioDevice().OpenOutput, row.Device);
    PlaySamples(samples, 480);
    ASSERT_TRUE(FakeAudioDeviceComplete());
    EXPECT_EQ(FinishPlaySession(480), 0);
  } else {
    EXPECT_FALSE(FakeAudioDevice().Open);
    EXPECT_EQ(FakeAudioDevice().WriteCount, 0);
  }

  ASSERT_EQ(BeginPlaySession(-1), 0);
  EXPECT_EQ(FakeAudioDevice().OpenOutput, "");
  PlaySamples(samples, 480);
  ASSERT_TRUE(FakeAudioDeviceComplete());
  EXPECT_EQ(FinishPlaySession(480), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PlaySessionDeviceTest,
    ::testing::Values(
        DeviceRow{"Default", "", 0, ""}, DeviceRow{"Second", "fake_b", 0, ""},
        DeviceRow{"Unknown", "nosuch", 1,
                  "kovra-dsc-cli: no such output device 'nosuch' (kovra-dsc-cli devices lists "
                  "them)\n"},
        DeviceRow{"UnknownWithAControlCharacter", "no\x1b[2Jsuch", 1,
                  "kovra-dsc-cli: no such output device 'no\\x1B[2Jsuch' (kovra-dsc-cli "
                  "devices lists them)\n"}),
    [](const ::testing::TestParamInfo<DeviceRow>& row) { return row.param.Name; });

TEST(OutputDevicesTest, ListsEachOutputOnALineOfFourFields) {
  FakeAudioDeviceReset();
  // More outputs than the first answer holds, and a description that would break a line.
  std::vector<AudioOutputInfo> outputs;
  for (int i = 0; i < 20; ++i) {
    AudioOutputInfo output{};
    std::snprintf(output.Name, sizeof output.Name, "out%d", i);
    std::snprintf(output.Description, sizeof output.Description, "Output\t%d\nnow", i);
    output.IsDefault = i == 17;
    outputs.push_back(output);
  }
  // What a terminal would act on is written out, in names and descriptions; a description
  // in another language stays as it is.
  AudioOutputInfo odd{"out\x1b]0;x\x07", "\x1b[31mRot\x1b[0m \xc3\xa9 \\ \xc2\x9b\xff", false};
  outputs.push_back(odd);
  FakeAudioDeviceSetOutputs(outputs);
  std::string listing;
  ASSERT_EQ(ListOutputDevices(listing), 0);
  std::string want;
  for (int i = 0; i < 20; ++i) {
    want += "output\tout" + std::to_string(i) + "\tOutput " + std::to_string(i) + " now\t" +
            (i == 17 ? "default" : "") + "\n";
  }
  want += "output\tout\\x1B]0;x\\x07\t\\x1B[31mRot\\x1B[0m \xc3\xa9 \\\\ \\xC2\\x9B\\xFF\t\n";
  EXPECT_EQ(listing, want);

  FakeAudioDeviceSetOutputs({});
  ASSERT_EQ(ListOutputDevices(listing), 0);
  EXPECT_EQ(listing, "");

  FakeAudioDeviceFailOpen(true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ListOutputDevices(listing), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kovra-dsc-cli: Unable To Initialize Sound Card\n");
  FakeAudioDeviceReset();
}

}  // namespace

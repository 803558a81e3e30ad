// The sound input on libpulse against a private server, on the monitor of its null sink,
// with another program (pacat) playing into the sink, the way another station would.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_input.h"
#include "encoding/modem.h"
#include "tests/audio/private_pulse_server.h"

namespace {

using Clock = std::chrono::steady_clock;

class PulseInputTest : public testing::TestWithParam<NullSink> {
 protected:
  void SetUp() override {
    server.Sinks = GetParam();
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    UsePrivatePulseServer(server);
  }
  void TearDown() override {
    CloseAudioInput();
    if (player > 0) StopProcess(player, SIGKILL, 1000);
    StopPrivatePulseServer(server);
  }

  PrivatePulseServer server;
  pid_t player = -1;
};

// A stock null sink with nothing asking for less renders 2 s ahead; a stream begun on its
// monitor is given only what the sink renders after that, up to 2 s later, and a sound
// played at once goes at the end of what was rendered. The input gives that time as
// silence: the sound does not begin the input, and the samples keep up with the time.
TEST_P(PulseInputTest, ASoundPlayedRightAfterTheOpenComesAfterSilenceAndTheSamplesKeepUp) {
  constexpr int Rate = ProgramSampleFormat.RateHz;
  const std::string tone = server.Folder + "/tone.raw";
  {
    std::ofstream out(tone, std::ios::binary);
    for (int i = 0; i < Rate / 5; ++i) {
      const std::int16_t s = (i / 20) % 2 == 0 ? 8000 : -8000;
      out.write(reinterpret_cast<const char*>(&s), sizeof s);
    }
  }
  ASSERT_EQ(OpenAudioInput((server.Sink + ".monitor").c_str()), AudioInputOk);
  const auto opened = Clock::now();
  player = SpawnProcess({"pacat", "--playback", "-d", server.Sink, "--rate=" + std::to_string(Rate),
                         "--channels=1", "--format=s16le", "--raw", tone},
                        PrivatePulseEnvironment(server), server.Folder + "/pacat.out",
                        server.Folder + "/pacat.err");
  ASSERT_GT(player, 0);

  std::vector<std::int16_t> samples;
  std::int16_t block[480];
  while (Clock::now() - opened < std::chrono::seconds(3)) {
    const int n = ReadAudioInput(block, 480, 50);
    ASSERT_GE(n, 0) << "the input was lost";
    samples.insert(samples.end(), block, block + n);
  }
  const std::int64_t first = FindFirstNonZero(samples);
  ASSERT_GE(first, 0) << "the sound never came; " << samples.size() << " samples";
  EXPECT_GT(first, 0) << "the sound begins the input";
  // Far below 3 s, far above 1 s, what the stock sink's monitor gave without the silence.
  EXPECT_GE(samples.size(), static_cast<std::size_t>(Rate) * 2) << "first sound at " << first;
}

INSTANTIATE_TEST_SUITE_P(Sinks, PulseInputTest, testing::ValuesIn(BothNullSinks),
                         NullSinkTestName());

}  // namespace

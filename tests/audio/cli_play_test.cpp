// `kovra-dsc-cli play` against a private server: what it plays is captured equal to what
// `render`, `tone` and `dotting` write, sample for sample; no server and a server that
// goes away end it with a message and exit status 1, never a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/audio/recorded_server_test.h"
#include "tests/support/cli_command.h"

namespace {

class CliPlayTest : public RecordedServerTest {};

struct PlayRow {
  const char* Name;
  std::vector<std::string> Play;
  std::vector<std::string> Render;  // writes the same signal as raw samples
  double Scale;                     // the level as a fraction of full
  int Tolerance;
};

void PrintTo(const PlayRow& row, std::ostream* out) { *out << row.Name; }

class CliPlayCaptureTest : public CliPlayTest, public ::testing::WithParamInterface<PlayRow> {};

TEST_P(CliPlayCaptureTest, PlayIsCapturedEqualToTheRenderedSamples) {
  const PlayRow& row = GetParam();
  const ProcessResult render = RunProcess(Command(row.Render), env, server.Folder, 30000);
  ASSERT_TRUE(render.Finished);
  ASSERT_EQ(render.ExitStatus, 0) << render.Err;
  std::vector<std::int16_t> want = SamplesFromBytes(render.Out);
  const std::int64_t first = FindFirstNonZero(want);
  ASSERT_GE(first, 0);
  want.erase(want.begin(), want.begin() + first);
  for (std::int16_t& s : want) s = static_cast<std::int16_t>(s * row.Scale);

  const ProcessResult play = RunProcess(Command(row.Play), env, server.Folder, 30000);
  ASSERT_TRUE(play.Finished) << "play did not end";
  EXPECT_EQ(play.ExitStatus, 0) << play.Err;
  EXPECT_EQ(play.Err, "");

  const std::vector<std::int16_t> recorded = WaitForRecordedSignal(recording, want.size(), 10000);
  const std::int64_t start = FindFirstNonZero(recorded);
  ASSERT_GE(start, 0) << "nothing was captured";
  const std::vector<std::int16_t> got(recorded.begin() + start, recorded.end());
  ASSERT_GE(got.size(), want.size());
  int wrong = 0;
  std::size_t firstWrong = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::abs(got[i] - want[i]) > row.Tolerance && wrong++ == 0) firstWrong = i;
  }
  EXPECT_EQ(wrong, 0) << "first at " << firstWrong << ": want " << want[firstWrong] << " got "
                      << got[firstWrong];
}

const double full = 1.0;
const double half = 32768.0 / 65535.0;

INSTANTIATE_TEST_SUITE_P(
    Signals, CliPlayCaptureTest,
    ::testing::Values(
        PlayRow{"DistressCall", {"play", "1", "--utc", "12:34"},
                {"render", "1", "--utc", "12:34", "-o", "-"}, full, 0},
        PlayRow{"Tone1300", {"play", "tone", "1300"}, {"tone", "1300", "-o", "-"}, full, 0},
        PlayRow{"Dotting", {"play", "dotting"}, {"dotting", "-o", "-"}, full, 0},
        PlayRow{"Tone1700AtHalfLevel", {"play", "tone", "1700", "--seconds", "1", "--level", "32768"},
                {"tone", "1700", "--seconds", "1", "-o", "-"}, half, 1}),
    [](const ::testing::TestParamInfo<PlayRow>& row) { return row.param.Name; });

// The faults and a play that ends well, on the sink the captures need and on a stock one,
// whose latency a play must wait for and must not take for a fault.
class CliPlaySinkTest : public CliPlayTest, public ::testing::WithParamInterface<NullSink> {
 protected:
  void SetUp() override {
    server.Sinks = GetParam();
    CliPlayTest::SetUp();
  }
};

TEST_P(CliPlaySinkTest, ACallAToneAndDottingEachPlayToTheirEnd) {
  const std::vector<std::vector<std::string>> requests = {
      {"play", "24", "--to", "003669928", "--utc", "12:34"},
      {"play", "tone", "2100", "--seconds", "0.2"},
      {"play", "dotting"}};
  for (const auto& request : requests) {
    SCOPED_TRACE(request[1]);
    const ProcessResult play = RunProcess(Command(request), env, server.Folder, 30000);
    ASSERT_TRUE(play.Finished) << "play did not end";
    EXPECT_EQ(play.ExitStatus, 0) << play.Err;
    EXPECT_EQ(play.Err, "");
  }
  EXPECT_GE(FindFirstNonZero(ReadRecording(recording)), 0) << "nothing was captured";
}

TEST_P(CliPlaySinkTest, AServerThatGoesAwayEndsPlayWithAMessage) {
  const std::string stem = server.Folder + "/play";
  const pid_t play =
      SpawnProcess(Command({"play", "tone", "1300"}), env, stem + ".out", stem + ".err");
  ASSERT_GT(play, 0);
  // Once it plays, take the server away.
  const std::vector<std::int16_t> recorded = WaitForRecordedSignal(recording, 4800, 10000);
  EXPECT_GE(FindFirstNonZero(recorded), 0);
  SignalPrivatePulseServer(server, SIGKILL);

  int status = 0;
  const bool ended = WaitForProcess(play, 20000, status);
  if (!ended) StopProcess(play, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "play hung";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadWholeFile(stem + ".err");
  EXPECT_EQ(Count(err, "\n"), 1u) << err;
  EXPECT_NE(err.find("Playback interrupted"), std::string::npos) << err;
}

// The longest buffer: the freeze, not the buffer's length or the sink's latency, must end
// play.
TEST_P(CliPlaySinkTest, AServerThatFreezesWhilePlayingEndsPlayWithinFiveSeconds) {
  const std::string stem = server.Folder + "/play";
  const pid_t play =
      SpawnProcess(Command({"play", "tone", "1300"}), env, stem + ".out", stem + ".err");
  ASSERT_GT(play, 0);
  // Once it plays, freeze the server: the buffer's end never comes.
  const std::vector<std::int16_t> recorded = WaitForRecordedSignal(recording, 480, 10000);
  ASSERT_GE(FindFirstNonZero(recorded), 0) << "nothing was captured";
  const FrozenPulseServer frozen(server);
  const auto frozenAt = std::chrono::steady_clock::now();

  int status = 0;
  const bool ended = WaitForProcess(play, 30000, status);
  const auto took = std::chrono::steady_clock::now() - frozenAt;
  if (!ended) StopProcess(play, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "play hung";
  EXPECT_LT(took, std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "kovra-dsc-cli: Playback interrupted\n");
}

// A short tone, so that only the open's own bound can make play take long.
const std::vector<std::string> shortTone = {"play", "tone", "1300", "--seconds", "0.5"};

TEST_P(CliPlaySinkTest, AServerFrozenBeforePlayFailsTheOpenWellWithinFiveSeconds) {
  const FrozenPulseServer frozen(server);
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult play = RunProcess(Command(shortTone), env, server.Folder, 30000);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(play.Finished) << "play hung";
  // The open gives up on its own bound; a live server connects in milliseconds.
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(play.ExitStatus, 1);
  EXPECT_EQ(play.Err, "kovra-dsc-cli: Unable To Initialize Sound Card\n" +
                          TriedServerLine("unix:" + server.Socket));
  EXPECT_EQ(play.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Sinks, CliPlaySinkTest, ::testing::ValuesIn(BothNullSinks), NullSinkTestName());

TEST(CliPlayNoServerTest, PlayWithoutAServerSaysSoAndExitsWithOne) {
  char pattern[] = "/tmp/kovra-noserver-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  PrivatePulseServer nobody;
  nobody.Folder = pattern;
  nobody.Socket = nobody.Folder + "/nobody-listens-here";
  const std::vector<std::vector<std::string>> requests = {
      {"play", "1", "--utc", "12:34"}, {"play", "tone", "2100"}, {"play", "dotting", "--level", "100"}};
  for (const auto& request : requests) {
    SCOPED_TRACE(request[1]);
    const ProcessResult play =
        RunProcess(Command(request), PrivatePulseEnvironment(nobody), nobody.Folder, 10000);
    ASSERT_TRUE(play.Finished);
    EXPECT_EQ(play.ExitStatus, 1);
    EXPECT_EQ(play.Err, "kovra-dsc-cli: Unable To Initialize Sound Card\n" +
                            TriedServerLine("unix:" + nobody.Socket));
    EXPECT_EQ(play.Out, "");
  }
  StopPrivatePulseServer(nobody);
}

}  // namespace

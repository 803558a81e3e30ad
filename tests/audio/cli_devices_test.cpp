// `kovra-dsc-cli devices` and `play --device` against a private server with two null
// sinks: the listing names both and their monitors, a call played on the second is captured
// there whole while the default stays silent, and a name the server does not know plays
// nothing anywhere.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/support/cli_command.h"
#include "tests/support/private_server_test.h"

namespace {

// The samples from the first non-zero one on.
std::vector<std::int16_t> FromFirstSound(const std::vector<std::int16_t>& samples) {
  const std::int64_t first = FindFirstNonZero(samples);
  if (first < 0) return {};
  return std::vector<std::int16_t>(samples.begin() + first, samples.end());
}

class CliDevicesTest : public PrivateServerTest {
 protected:
  void SetUp() override {
    server.SecondSink = "kovra_second";
    server.SecondSinkDescription = "Second test output";
    PrivateServerTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(StartMonitorRecording(server, onDefault, error)) << error;
    ASSERT_TRUE(StartMonitorRecording(server, server.SecondSink, onSecond, error)) << error;
  }
  void TearDown() override {
    StopMonitorRecording(onDefault);
    StopMonitorRecording(onSecond);
    PrivateServerTest::TearDown();
  }

  // The raw samples `args` writes on standard output.
  std::vector<std::int16_t> Rendered(const std::vector<std::string>& args) {
    const ProcessResult render = RunProcess(Command(args), env, server.Folder, 30000);
    EXPECT_EQ(render.ExitStatus, 0) << render.Err;
    return FromFirstSound(SamplesFromBytes(render.Out));
  }

  // Whether `recording` holds `want` whole from its first sound on, waiting for it.
  ::testing::AssertionResult Holds(const MonitorRecording& recording,
                                   const std::vector<std::int16_t>& want) {
    const std::vector<std::int16_t> got =
        FromFirstSound(WaitForRecordedSignal(recording, want.size(), 10000));
    if (got.size() < want.size()) {
      return ::testing::AssertionFailure() << got.size() << " of " << want.size() << " samples";
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (got[i] != want[i]) {
        return ::testing::AssertionFailure() << "first difference at " << i;
      }
    }
    return ::testing::AssertionSuccess();
  }

  MonitorRecording onDefault;
  MonitorRecording onSecond;
};

TEST_F(CliDevicesTest, DevicesListsBothOutputsAndTheirMonitorsWithTheDefaults) {
  const ProcessResult devices = RunProcess(Command({"devices"}), env, server.Folder, 10000);
  ASSERT_TRUE(devices.Finished);
  EXPECT_EQ(devices.ExitStatus, 0) << devices.Err;
  EXPECT_EQ(devices.Err, "");
  EXPECT_EQ(devices.Out,
            "output\tkovra_test\tNull Output\tdefault\n"
            "output\tkovra_second\tSecond test output\t\n"
            "input\tkovra_test.monitor\tMonitor of Null Output\tdefault\n"
            "input\tkovra_second.monitor\tMonitor of Second test output\t\n");
}

TEST_F(CliDevicesTest, ACallPlayedOnTheSecondOutputIsCapturedThereAndNotOnTheDefault) {
  const std::vector<std::int16_t> want = Rendered({"render", "1", "--utc", "12:34", "-o", "-"});
  ASSERT_FALSE(want.empty());
  const ProcessResult play =
      RunProcess(Command({"play", "1", "--utc", "12:34", "--device", server.SecondSink}), env,
                 server.Folder, 30000);
  ASSERT_TRUE(play.Finished) << "play did not end";
  EXPECT_EQ(play.ExitStatus, 0) << play.Err;
  EXPECT_EQ(play.Err, "");
  EXPECT_TRUE(Holds(onSecond, want));
  // The default's monitor has recorded as long as the second's, all of it silence.
  const std::vector<std::int16_t> other = ReadRecording(onDefault);
  EXPECT_GT(other.size(), want.size());
  EXPECT_EQ(FindFirstNonZero(other), -1);
}

struct UnknownRow {
  const char* Name;
  const char* Device;
  const char* Echoed;  // as the message shows it
};

// A name the server does not know, that of an input, and one no output can have.
const UnknownRow UnknownRows[] = {
    {"NoSuchName", "nosuch", "nosuch"},
    {"AMonitorIsAnInput", "kovra_test.monitor", "kovra_test.monitor"},
    {"ATabInTheName", "no\tsuch", "no\\x09such"},
};

TEST_F(CliDevicesTest, AnUnknownDeviceEndsPlayWithExitOneBeforeAnythingPlays) {
  for (const UnknownRow& row : UnknownRows) {
    SCOPED_TRACE(row.Name);
    const ProcessResult play =
        RunProcess(Command({"play", "1", "--device", row.Device}), env, server.Folder, 10000);
    ASSERT_TRUE(play.Finished) << "play did not end";
    EXPECT_EQ(play.ExitStatus, 1);
    EXPECT_EQ(play.Err, std::string("kovra-dsc-cli: no such output device '") + row.Echoed +
                            "' (kovra-dsc-cli devices lists them)\n");
    EXPECT_EQ(play.Out, "");
  }
  // A tone played afterwards is the first sound the default output has had: nothing of
  // the refused calls came before it. The second output has had none at all.
  const std::vector<std::int16_t> marker = Rendered({"tone", "1700", "--seconds", "0.2", "-o", "-"});
  const ProcessResult play = RunProcess(Command({"play", "tone", "1700", "--seconds", "0.2"}), env,
                                        server.Folder, 10000);
  EXPECT_EQ(play.ExitStatus, 0) << play.Err;
  EXPECT_TRUE(Holds(onDefault, marker));
  EXPECT_EQ(FindFirstNonZero(ReadRecording(onSecond)), -1);
}

// Mixers show the stream under the program's name, with its icon and a role for test signals.
TEST_F(CliDevicesTest, TheStreamCarriesTheProgramsNameAndRole) {
  const std::string stem = server.Folder + "/play";
  const pid_t play = SpawnProcess(Command({"play", "tone", "1300", "--seconds", "1"}), env,
                                  stem + ".out", stem + ".err");
  ASSERT_GT(play, 0);
  ASSERT_GE(FindFirstNonZero(WaitForRecordedSignal(onDefault, 480, 10000)), 0);
  const ProcessResult inputs =
      RunProcess({"pactl", "list", "sink-inputs"}, env, server.Folder, 10000);
  int status = 0;
  const bool ended = WaitForProcess(play, 20000, status);
  if (!ended) StopProcess(play, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "play hung";
  EXPECT_EQ(inputs.ExitStatus, 0) << inputs.Err;
  for (const std::string property :
       {"media.name = \"KOVRA DSC Modulation Generator\"",
        "application.name = \"KOVRA DSC Modulation Generator\"", "media.role = \"test\"",
        "application.icon_name = \"" KOVRA_APP_ID "\""}) {
    EXPECT_NE(inputs.Out.find(property), std::string::npos) << property << "\n" << inputs.Out;
  }
}

// What a sound server says of its devices reaches the terminal as an echoed argument does:
// an escape sequence that would set the window's title or a colour is written out, a
// description in another language is not.
TEST(CliDevicesEscapeTest, TerminalSequencesInADescriptionAreWrittenOut) {
  PrivatePulseServer server;
  server.SecondSink = "kovra_second";
  server.SecondSinkDescription = "Sortie \x1b[31mrouge\x1b[0m st\xc3\xa9r\xc3\xa9o\x1b]0;title\x07";
  std::string error;
  ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
  const ProcessResult devices =
      RunProcess(Command({"devices"}), PrivatePulseEnvironment(server), server.Folder, 10000);
  StopPrivatePulseServer(server);
  ASSERT_TRUE(devices.Finished);
  EXPECT_EQ(devices.ExitStatus, 0) << devices.Err;
  const std::string shown = "Sortie \\x1B[31mrouge\\x1B[0m st\xc3\xa9r\xc3\xa9o\\x1B]0;title\\x07";
  EXPECT_EQ(devices.Out, "output\tkovra_test\tNull Output\tdefault\n"
                         "output\tkovra_second\t" + shown + "\t\n"
                         "input\tkovra_test.monitor\tMonitor of Null Output\tdefault\n"
                         "input\tkovra_second.monitor\tMonitor of " + shown + "\t\n");
}

TEST(CliDevicesNoServerTest, DevicesWithoutAServerSaysSoAndExitsWithOne) {
  char pattern[] = "/tmp/kovra-noserver-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  PrivatePulseServer nobody;
  nobody.Folder = pattern;
  nobody.Socket = nobody.Folder + "/nobody-listens-here";
  const ProcessResult devices =
      RunProcess(Command({"devices"}), PrivatePulseEnvironment(nobody), nobody.Folder, 10000);
  ASSERT_TRUE(devices.Finished);
  EXPECT_EQ(devices.ExitStatus, 1);
  EXPECT_EQ(devices.Err, "kovra-dsc-cli: Unable To Initialize Sound Card\n" +
                           TriedServerLine("unix:" + nobody.Socket));
  EXPECT_EQ(devices.Out, "");
  StopPrivatePulseServer(nobody);
}

}  // namespace

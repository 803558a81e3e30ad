// The Windows kovra-dsc-cli's listen under Wine, recording through WinMM and Wine's PulseAudio
// driver from a private server's default input, the monitor of its null sink, while the
// Linux build plays a call into the sink: the call's record while listen runs, and how it
// ends. SIGINT reaches the program as Ctrl+C (Wine makes it the console's control event,
// which the C runtime hands to its SIGINT handler) and listen ends as at the end of a file,
// with exit status 0; SIGTERM has no such path, and Wine ends the process at once by it.
// A server that goes away, the inputs listed, and an input the system does not have.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/windows/wine_process.h"

namespace {

const std::string linuxCli = KOVRA_CLI_PATH;
const std::string windowsCli = KOVRA_WINDOWS_CLI_PATH;

class WindowsListenTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(windowsCli))
        << windowsCli << " is not built: scripts/windows-test.sh builds it";
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    env = PrivatePulseEnvironment(server);
  }
  void TearDown() override { StopPrivatePulseServer(server); }

  // Starts the Windows listen with `args` and waits until its record stream shows in the
  // server; gives its PID, -1 (killed) when no stream came.
  pid_t StartListen(const std::vector<std::string>& args, const std::string& stem) {
    std::vector<std::string> command = {KOVRA_WINE_RUN_PATH, windowsCli, "listen"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t listen = SpawnProcess(command, env, stem + ".out", stem + ".err");
    if (listen <= 0) return -1;
    if (!Within(20000, [&] { return !SourceOutputs().empty(); })) {
      StopProcess(listen, SIGKILL, 1000);
      return -1;
    }
    // The stream shows before WinMM's open has returned: its buffers are added and the
    // recording started after it. On a loaded machine a call played at once was then missed,
    // and a server that went away failed the open ("Unable To Initialize Sound Card"). A
    // second lets the open end first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return listen;
  }
  std::string SourceOutputs() {
    return RunProcess({"pactl", "list", "short", "source-outputs"}, env, server.Folder, 5000).Out;
  }

  PrivatePulseServer server;
  std::vector<std::string> env;
};

struct StopRow {
  const char* Name;
  int Signal;
  bool ExitsZero;  // else Wine ends the process by the signal itself
};

TEST_F(WindowsListenTest, ACallPlayedIsPrintedWhileListenRunsAndASignalEndsIt) {
  const std::vector<std::string> call = {"TestCall", "--to", "003669928", "--self-id", "003669901"};
  std::vector<std::string> symbols = {linuxCli, "symbols"};
  symbols.insert(symbols.end(), call.begin(), call.end());
  std::string want = RunProcess(symbols, env, server.Folder, 10000).Out;
  ASSERT_FALSE(want.empty());
  want.insert(want.size() - 1, "\r");  // a line of Windows's text output
  std::vector<std::string> play = {linuxCli, "play"};
  play.insert(play.end(), call.begin(), call.end());

  for (const StopRow& row : {StopRow{"SIGINT", SIGINT, true}, StopRow{"SIGTERM", SIGTERM, false}}) {
    SCOPED_TRACE(row.Name);
    const std::string stem = server.Folder + "/listen-" + row.Name;
    const pid_t listen = StartListen({"--format", "symbols"}, stem);
    ASSERT_GT(listen, 0) << "listen's stream did not show: " << ReadWholeFile(stem + ".err");

    const ProcessResult played = RunProcess(play, env, server.Folder, 30000);
    EXPECT_EQ(played.ExitStatus, 0) << played.Err;
    // The record comes while listen still runs; the bound is for a loaded machine.
    EXPECT_TRUE(Within(20000, [&] { return ReadWholeFile(stem + ".out") == want; }))
        << ReadWholeFile(stem + ".out");

    kill(listen, row.Signal);
    int status = 0;
    const bool ended = WaitForProcess(listen, 20000, status);
    if (!ended) StopProcess(listen, SIGKILL, 1000);
    ASSERT_TRUE(ended) << "listen did not end";
    if (row.ExitsZero) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(ReadWholeFile(stem + ".err"), "");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.Signal) << status;
    }
    EXPECT_EQ(ReadWholeFile(stem + ".out"), want);
    // Its stream is gone before the next one starts.
    EXPECT_TRUE(Within(10000, [&] { return SourceOutputs().empty(); })) << SourceOutputs();
  }
}

// WinMM tells nothing when the server goes away: the buffers stop coming, and listen ends
// on its own bound with the one line that says so.
TEST_F(WindowsListenTest, AServerThatGoesAwayEndsListenWithAMessage) {
  const std::string stem = server.Folder + "/listen";
  const pid_t listen = StartListen({}, stem);
  ASSERT_GT(listen, 0) << "listen's stream did not show: " << ReadWholeFile(stem + ".err");
  SignalPrivatePulseServer(server, SIGKILL);
  int status = 0;
  const bool ended = WaitForProcess(listen, 20000, status);
  if (!ended) StopProcess(listen, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "listen hung";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "kovra-dsc-cli: the sound input was lost\r\n");
}

// WinMM names an input by its product name; one of them is where WAVE_MAPPER records.
TEST_F(WindowsListenTest, DevicesListsTheInputsAndListenRefusesOneItLacks) {
  const ProcessResult devices = RunUnderWine(windowsCli, {"devices"}, env, server.Folder, 60000);
  ASSERT_EQ(devices.ExitStatus, 0) << devices.Err;
  EXPECT_NE(devices.Out.find("input\t"), std::string::npos) << devices.Out;
  EXPECT_NE(devices.Out.find("\tdefault\r\n"), std::string::npos) << devices.Out;

  const ProcessResult listen =
      RunUnderWine(windowsCli, {"listen", "--device", "nosuch"}, env, server.Folder, 60000);
  ASSERT_TRUE(listen.Finished) << "listen did not end";
  EXPECT_EQ(listen.ExitStatus, 1);
  EXPECT_EQ(listen.Err,
            "kovra-dsc-cli: no such input device 'nosuch' (kovra-dsc-cli devices lists them)\r\n");
  EXPECT_EQ(listen.Out, "");
}

}  // namespace

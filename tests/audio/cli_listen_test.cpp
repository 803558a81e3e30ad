// `kovra-dsc-cli listen` against a private server, once end to end: play into the null
// sink, listen on its monitor, the call decoded while listen runs, and SIGINT or SIGTERM
// ending it with exit status 0; an input the server does not know ends it before anything
// is read, and a server that goes away ends it with a message; the call's NMEA sentence
// over UDP and to a TCP client that connected while listen ran.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/support/cli_command.h"
#include "tests/support/nmea_receivers.h"
#include "tests/support/private_server_test.h"

namespace {

class CliListenTest : public PrivateServerTest {};

struct StopRow {
  const char* Name;
  int Signal;
};

TEST_F(CliListenTest, ACallPlayedIsPrintedWhileListenRunsAndASignalEndsIt) {
  const std::vector<std::string> call = {"TestCall", "--to", "003669928", "--self-id", "003669901"};
  std::vector<std::string> symbols = {"symbols"};
  symbols.insert(symbols.end(), call.begin(), call.end());
  const std::string want = RunProcess(Command(symbols), env, server.Folder, 10000).Out;
  ASSERT_FALSE(want.empty());
  std::vector<std::string> play = {"play"};
  play.insert(play.end(), call.begin(), call.end());

  for (const StopRow& row : {StopRow{"SIGINT", SIGINT}, StopRow{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(row.Name);
    const std::string stem = server.Folder + "/listen-" + row.Name;
    const pid_t listen = SpawnProcess(
        Command({"listen", "--device", server.Sink + ".monitor", "--format", "symbols"}), env,
        stem + ".out", stem + ".err");
    ASSERT_GT(listen, 0);
    // listen's record stream shows in the server once it records.
    const bool recording = Within(10000, [&] {
      const ProcessResult outputs =
          RunProcess({"pactl", "list", "short", "source-outputs"}, env, server.Folder, 5000);
      return outputs.ExitStatus == 0 && !outputs.Out.empty();
    });
    if (!recording) StopProcess(listen, SIGKILL, 1000);
    ASSERT_TRUE(recording) << ReadWholeFile(stem + ".err");

    const ProcessResult played = RunProcess(Command(play), env, server.Folder, 30000);
    EXPECT_EQ(played.ExitStatus, 0) << played.Err;
    // The record comes while listen still runs; the bound is for a loaded machine.
    EXPECT_TRUE(Within(10000, [&] { return ReadWholeFile(stem + ".out") == want; }))
        << ReadWholeFile(stem + ".out");

    kill(listen, row.Signal);
    int status = 0;
    const bool ended = WaitForProcess(listen, 10000, status);
    if (!ended) StopProcess(listen, SIGKILL, 1000);
    ASSERT_TRUE(ended) << "listen did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadWholeFile(stem + ".err"), "");
    EXPECT_EQ(ReadWholeFile(stem + ".out"), want);
    // Its stream is gone before the next one starts.
    EXPECT_TRUE(Within(5000, [&] {
      return RunProcess({"pactl", "list", "short", "source-outputs"}, env, server.Folder, 5000)
          .Out.empty();
    }));
  }
}

// How many sockets the process `pid` holds.
int SocketsOf(pid_t pid) {
  int count = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (target.rfind("socket:", 0) == 0) ++count;
  }
  return count;
}

// The sentence goes as a datagram, and to a client that connected after listen began,
// beside the record on standard output; at the end that client's stream ends. Clients are
// taken in, and those gone let go, while no call comes.
TEST_F(CliListenTest, ACallsSentenceGoesOverUdpAndTcpWhileListenRuns) {
  const std::vector<std::string> call = {"TestCall", "--to", "003669928", "--self-id", "003669901"};
  std::vector<std::string> nmea = {"nmea"};
  nmea.insert(nmea.end(), call.begin(), call.end());
  const std::string want = RunProcess(Command(nmea), env, server.Folder, 10000).Out;
  ASSERT_FALSE(want.empty());
  const TestSocket receiver(BoundToLoopback(AF_INET, SOCK_DGRAM));
  ASSERT_GE(receiver.Fd, 0);
  int tcpPort = 0;
  {
    // A port the system gave a moment ago, which nobody holds now.
    const TestSocket probe(BoundToLoopback(AF_INET, SOCK_STREAM));
    tcpPort = PortOf(probe.Fd);
  }
  const std::string stem = server.Folder + "/listen-nmea";
  const pid_t listen = SpawnProcess(
      Command({"listen", "--device", server.Sink + ".monitor", "--format", "symbols", "--nmea-udp",
               "127.0.0.1:" + std::to_string(PortOf(receiver.Fd)), "--nmea-tcp",
               std::to_string(tcpPort)}),
      env, stem + ".out", stem + ".err");
  ASSERT_GT(listen, 0);
  const bool recording = Within(10000, [&] {
    return !RunProcess({"pactl", "list", "short", "source-outputs"}, env, server.Folder, 5000)
                .Out.empty();
  });
  const int before = SocketsOf(listen);
  sockaddr_in server4{};
  server4.sin_family = AF_INET;
  server4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server4.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
  const auto connected = [&] {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return connect(fd, reinterpret_cast<sockaddr*>(&server4), sizeof server4) == 0 ? fd : -1;
  };
  const TestSocket client(recording ? connected() : -1);
  if (client.Fd < 0) StopProcess(listen, SIGKILL, 1000);
  ASSERT_GE(client.Fd, 0) << ReadWholeFile(stem + ".err");
  EXPECT_TRUE(Within(10000, [&] { return SocketsOf(listen) == before + 1; }))
      << "not accepted: " << SocketsOf(listen) - before;
  for (int i = 0; i < 20; ++i) close(connected());
  EXPECT_TRUE(Within(10000, [&] { return SocketsOf(listen) == before + 1; }))
      << "clients gone still held: " << SocketsOf(listen) - before - 1;

  std::vector<std::string> play = {"play"};
  play.insert(play.end(), call.begin(), call.end());
  const ProcessResult played = RunProcess(Command(play), env, server.Folder, 30000);
  EXPECT_EQ(played.ExitStatus, 0) << played.Err;
  // The bounds are for a loaded machine.
  EXPECT_EQ(Joined(Receive(receiver.Fd, 10000, 1)), want);
  EXPECT_EQ(Joined(Receive(client.Fd, 10000, 1)), want);

  kill(listen, SIGINT);
  int status = 0;
  const bool ended = WaitForProcess(listen, 10000, status);
  if (!ended) StopProcess(listen, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "listen did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "");
  EXPECT_FALSE(ReadWholeFile(stem + ".out").empty());
  char after[16];
  EXPECT_EQ(recv(client.Fd, after, sizeof after, 0), 0) << "no clean end of the stream";
}

// The faults on the sink the captures need and on a stock one.
class CliListenSinkTest : public CliListenTest, public ::testing::WithParamInterface<NullSink> {
 protected:
  void SetUp() override {
    server.Sinks = GetParam();
    CliListenTest::SetUp();
  }

  // Starts listen on the sink's monitor and waits until its stream records; -1 when it
  // does not.
  pid_t StartListening(const std::string& stem) {
    const pid_t listen = SpawnProcess(Command({"listen", "--device", server.Sink + ".monitor"}),
                                      env, stem + ".out", stem + ".err");
    if (listen <= 0) return -1;
    const bool recording = Within(10000, [&] { return Records(listen); });
    if (recording) return listen;
    StopProcess(listen, SIGKILL, 1000);
    return -1;
  }
};

TEST_P(CliListenSinkTest, AServerThatGoesAwayEndsListenWithAMessage) {
  const std::string stem = server.Folder + "/listen";
  const pid_t listen = StartListening(stem);
  ASSERT_GT(listen, 0) << ReadWholeFile(stem + ".err");
  SignalPrivatePulseServer(server, SIGKILL);
  int status = 0;
  const bool ended = WaitForProcess(listen, 10000, status);
  if (!ended) StopProcess(listen, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "listen did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "kovra-dsc-cli: the sound input was lost\n");
}

// A stopped server keeps the connection open and sends nothing: listen gives up once its
// input has delivered nothing for 3 s.
TEST_P(CliListenSinkTest, AServerThatFreezesEndsListenWithAMessage) {
  const std::string stem = server.Folder + "/listen";
  const pid_t listen = StartListening(stem);
  ASSERT_GT(listen, 0) << ReadWholeFile(stem + ".err");
  const FrozenPulseServer frozen(server);
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  const bool ended = WaitForProcess(listen, 15000, status);
  const auto took = std::chrono::steady_clock::now() - start;
  if (!ended) StopProcess(listen, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "listen did not end";
  EXPECT_GE(took, std::chrono::milliseconds(2500));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "kovra-dsc-cli: the sound input was lost\n");
}

// A call played as soon as listen's stream is there is printed. A stock null sink renders up
// to 2 s ahead while nothing asks for less, so a record stream just begun on its monitor
// gets nothing for that long, and a call played then goes out at the end of what was
// rendered, its first milliseconds lost.
TEST_P(CliListenSinkTest, ACallPlayedAsSoonAsListenRecordsIsPrinted) {
  const std::vector<std::string> call = {"TestCall", "--to", "003669928", "--self-id", "003669901"};
  std::vector<std::string> play = {"play"};
  play.insert(play.end(), call.begin(), call.end());
  const std::string stem = server.Folder + "/listen";
  const pid_t listen = StartListening(stem);
  ASSERT_GT(listen, 0) << ReadWholeFile(stem + ".err");
  EXPECT_EQ(RunProcess(Command(play), env, server.Folder, 30000).ExitStatus, 0);
  // The bound is for a loaded machine.
  const bool printed = Within(10000, [&] {
    return ReadWholeFile(stem + ".out").find("Test call from 003669901 to 003669928") !=
           std::string::npos;
  });
  kill(listen, SIGINT);
  int status = 0;
  if (!WaitForProcess(listen, 10000, status)) StopProcess(listen, SIGKILL, 1000);
  EXPECT_TRUE(printed) << ReadWholeFile(stem + ".out") << ReadWholeFile(stem + ".err");
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "");
}

INSTANTIATE_TEST_SUITE_P(Sinks, CliListenSinkTest, ::testing::ValuesIn(BothNullSinks), NullSinkTestName());

TEST_F(CliListenTest, AnUnknownInputEndsListenWithExitOne) {
  const ProcessResult listen =
      RunProcess(Command({"listen", "--device", "nosuch"}), env, server.Folder, 10000);
  ASSERT_TRUE(listen.Finished) << "listen did not end";
  EXPECT_EQ(listen.ExitStatus, 1);
  EXPECT_EQ(listen.Err,
            "kovra-dsc-cli: no such input device 'nosuch' (kovra-dsc-cli devices lists them)\n");
  EXPECT_EQ(listen.Out, "");
}

TEST(CliListenNoServerTest, ListenWithoutAServerSaysSoAndExitsWithOne) {
  char pattern[] = "/tmp/kovra-noserver-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  PrivatePulseServer nobody;
  nobody.Folder = pattern;
  nobody.Socket = nobody.Folder + "/nobody-listens-here";
  const ProcessResult listen =
      RunProcess(Command({"listen"}), PrivatePulseEnvironment(nobody), nobody.Folder, 10000);
  ASSERT_TRUE(listen.Finished);
  EXPECT_EQ(listen.ExitStatus, 1);
  EXPECT_EQ(listen.Err, "kovra-dsc-cli: Unable To Initialize Sound Card\n" +
                          TriedServerLine("unix:" + nobody.Socket));
  StopPrivatePulseServer(nobody);
}

}  // namespace

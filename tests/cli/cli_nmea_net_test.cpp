// decode --nmea-udp and --nmea-tcp, the real binary in a child process against receivers
// of this test (tests/support/nmea_receivers.h): the sentences that arrive are those
// --format nmea prints, whatever is printed; nobody listening and clients that have gone
// stop nothing; a host or port that cannot be had is one line before anything is read.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/nmea_receivers.h"

namespace {

// Long enough for a decode on a loaded machine under a sanitizer.
constexpr int WaitMs = 60000;

class CliNmeaNet : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kovra-nmea-net-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // Three calls, two alike, as raw samples: sentences of two kinds and one twice.
    const std::string individual =
        RunCli({"render", "RoutineIndividual", "--channel", "72", "--utc", "12:34", "-o", "-"}).Out;
    const std::string test = RunCli({"render", "TestCall", "--utc", "12:34", "-o", "-"}).Out;
    calls_ = Path("calls.s16");
    std::ofstream(calls_, std::ios::binary) << individual << test << individual;
    ChildSetup in;
    in.Input = calls_;
    text_ = RunCli({"decode"}, in).Out;
    nmea_ = RunCli({"decode", "--format", "nmea"}, in).Out;
    ASSERT_EQ(std::count(nmea_.begin(), nmea_.end(), '\n'), 3) << nmea_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::string calls_;
  std::string text_;  // what decode prints of them without --format
  std::string nmea_;  // what decode --format nmea prints of them
};

// Each sentence is one datagram, to a host named or given by its address; decode prints
// what it prints without the option. Nobody listening on the port, or a broadcast address,
// changes nothing.
TEST_F(CliNmeaNet, EachSentenceIsADatagramAndTheRecordsStayAsTheyAre) {
  struct Row {
    const char* Name;
    int Family;
    const char* Host;
    bool Listening;
  };
  const Row rows[] = {
      {"an IPv4 address", AF_INET, "127.0.0.1", true},
      {"a name", AF_INET, "localhost", true},
      {"an IPv6 address", AF_INET6, "[::1]", true},
      {"nobody listening", AF_INET, "127.0.0.1", false},
      // Where the datagrams go is the network's; the program must be let send there.
      {"the broadcast address", AF_INET, "255.255.255.255", false},
  };
  ChildSetup in;
  in.Input = calls_;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TestSocket receiver(BoundToLoopback(row.Family, SOCK_DGRAM));
    if (receiver.Fd < 0) {
      ASSERT_EQ(row.Family, AF_INET6) << "cannot bind 127.0.0.1";
      std::printf("no IPv6 loopback here: %s left out\n", row.Name);
      continue;
    }
    const int port = PortOf(receiver.Fd);
    // A port this test held a moment ago and nobody holds now.
    if (!row.Listening) receiver.Close();
    const std::string target = std::string(row.Host) + ":" + std::to_string(port);
    const CliRun json = RunCli({"decode", "--nmea-udp", target, "--format", "json"}, in);
    const CliRun text = RunCli({"decode", "--nmea-udp", target}, in);
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Err, "");
    EXPECT_EQ(text.Out, text_);
    EXPECT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(std::count(json.Out.begin(), json.Out.end(), '\n'), 3) << json.Out;
    if (!row.Listening) continue;
    const std::vector<std::string> datagrams = Receive(receiver.Fd, WaitMs, 6);
    ASSERT_EQ(datagrams.size(), 6u);
    EXPECT_EQ(Receive(receiver.Fd, 0).size(), 0u);
    for (const std::string& d : datagrams) EXPECT_TRUE(IsSentenceWithItsChecksum(d)) << d;
    EXPECT_EQ(Joined({datagrams.begin(), datagrams.begin() + 3}), nmea_);
    EXPECT_EQ(Joined({datagrams.begin() + 3, datagrams.end()}), nmea_);
  }
}

// Clients connected before the calls get each sentence, then the end of the stream;
// clients that have gone, by a close or by a reset, are dropped without a signal ending
// the program (SIGPIPE on the second sentence to the closed one) or a call being lost.
TEST_F(CliNmeaNet, TcpClientsGetEverySentenceAndThoseGoneStopNothing) {
  const TcpClientsRun run = RunWithTcpClients({KOVRA_CLI_PATH, "decode"}, calls_,
                                              dir_.string(), WaitMs);
  ASSERT_EQ(run.Received.size(), 2u) << run.Note;
  EXPECT_TRUE(run.Ended) << "status " << run.Status;
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, text_);
  for (const std::string& received : run.Received) EXPECT_EQ(received, nmea_);
}

// A host that does not resolve and a port in use are one line and exit status 1, before
// anything is read or printed: listen gives them before it asks for the sound input.
TEST_F(CliNmeaNet, AHostOrPortThatCannotBeHadIsOneLine) {
  TestSocket held(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in any{};
  any.sin_family = AF_INET;
  ASSERT_EQ(bind(held.Fd, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(held.Fd, 1), 0);
  const std::string port = std::to_string(PortOf(held.Fd));
  struct Row {
    std::vector<std::string> Args;
    std::string Error;  // a trailing * matches the system's words
  };
  const Row rows[] = {
      // .invalid never resolves (RFC 6761).
      {{"--nmea-udp", "no-such-host.invalid:10110"},
       "kovra-dsc-cli: --nmea-udp: cannot resolve 'no-such-host.invalid': *"},
      {{"--nmea-tcp", port},
       "kovra-dsc-cli: --nmea-tcp: cannot listen on port " + port + ": Address already in use\n"},
  };
  ChildSetup in;
  in.Input = calls_;
  for (const char* command : {"decode", "listen"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(command) + " " + row.Args[0]);
      std::vector<std::string> args = {command};
      args.insert(args.end(), row.Args.begin(), row.Args.end());
      const CliRun r = RunCli(args, in);
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Out, "");
      if (row.Error.back() == '*') {
        EXPECT_EQ(r.Err.substr(0, row.Error.size() - 1), row.Error.substr(0, row.Error.size() - 1));
        EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
      } else {
        EXPECT_EQ(r.Err, row.Error);
      }
    }
  }
}

}  // namespace

// decode --nmea-udp and --nmea-tcp, the real binary in a child process against receivers
// of this test: the sentences that arrive are those --format nmea prints, whatever is
// printed; nobody listening and clients that have gone stop nothing; a host or port that
// cannot be had is one line before anything is read. Every port is one the system gave a
// socket of this test (bound to port 0), so tests running side by side never share one.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a decode on a loaded machine under a sanitizer.
constexpr int WaitMs = 60000;

// A socket of this test, closed with it.
struct Socket {
  int Fd = -1;
  explicit Socket(int fd) : Fd(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (Fd >= 0) close(Fd);
  }
};

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return a;
}

// The port `fd` is bound to.
int PortOf(int fd) {
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                                       : reinterpret_cast<sockaddr_in&>(a).sin_port);
}

// A socket of `family` and `type` bound to a port the system chose on its loopback address;
// -1 when the system has no such loopback (IPv6 switched off).
int BoundToLoopback(int family, int type) {
  const int fd = socket(family, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in v4 = Loopback(0);
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_addr = in6addr_loopback;
  const bool bound =
      family == AF_INET ? bind(fd, reinterpret_cast<sockaddr*>(&v4), sizeof v4) == 0
                        : bind(fd, reinterpret_cast<sockaddr*>(&v6), sizeof v6) == 0;
  if (bound) return fd;
  close(fd);
  return -1;
}

// What is waiting on `fd` or arrives within `waitMs`, read by `reads` calls at most of one
// datagram or one piece of a stream each, until the end of a stream.
std::vector<std::string> Receive(int fd, int waitMs, int reads = 1000) {
  std::vector<std::string> got;
  const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
  while (static_cast<int>(got.size()) < reads) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, std::max(0, static_cast<int>(left.count()))) <= 0) break;
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.emplace_back(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

// Whether `sentence` is one NMEA sentence, "$...*HH" and CR LF, whose HH is the XOR of
// every character between '$' and '*', in two upper-case hex digits.
bool IsSentenceWithItsChecksum(const std::string& sentence) {
  const std::size_t star = sentence.find('*');
  if (sentence.size() < 6 || sentence[0] != '$' || star != sentence.size() - 5 ||
      sentence.substr(sentence.size() - 2) != "\r\n") {
    return false;
  }
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", sum);
  return sentence.substr(star + 1, 2) == hex;
}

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
// what it prints without the option. Nobody listening on the port changes nothing.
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
  };
  ChildSetup in;
  in.Input = calls_;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const Socket receiver(BoundToLoopback(row.Family, SOCK_DGRAM));
    if (receiver.Fd < 0) {
      ASSERT_EQ(row.Family, AF_INET6) << "cannot bind 127.0.0.1";
      std::printf("no IPv6 loopback here: %s left out\n", row.Name);
      continue;
    }
    const int port = PortOf(receiver.Fd);
    // A port this test held a moment ago and nobody holds now.
    if (!row.Listening) close(receiver.Fd);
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

// A client connected before the calls gets each sentence, then the end of the stream;
// clients that have gone, by a close or by a reset, are dropped without a signal ending
// the program (SIGPIPE on the second sentence to the closed one) or a call being lost.
TEST_F(CliNmeaNet, TcpClientsGetEverySentenceAndThoseGoneStopNothing) {
  const std::string fifo = Path("samples");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = -1;
  int port = 0;
  const std::string out = Path("out"), err = Path("err");
  ChildSetup setup;
  setup.Input = fifo;
  std::vector<int> clients;
  // The port is one the system gave a moment ago; taken in between by another program, the
  // run is refused at once with "cannot listen", and is made again with another.
  for (int attempt = 0; attempt < 3 && clients.empty(); ++attempt) {
    {
      const Socket probe(BoundToLoopback(AF_INET, SOCK_STREAM));
      ASSERT_GE(probe.Fd, 0);
      port = PortOf(probe.Fd);
    }
    pid = SpawnProcess({KOVRA_CLI_PATH, "decode", "--nmea-tcp", std::to_string(port)},
                       ThisEnvironment(), out, err, setup);
    ASSERT_GT(pid, 0);
    // The child opens its standard input before it runs: this open returns then, and the
    // samples written later wait until decode reads them.
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const auto until = Clock::now() + std::chrono::milliseconds(WaitMs);
    int status = 0;
    while (clients.empty() && Clock::now() < until && !WaitForProcess(pid, 0, status)) {
      const int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in server = Loopback(port);
      if (connect(c, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) {
        clients.push_back(c);
      } else {
        close(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    if (clients.empty()) {
      close(writer);
      StopProcess(pid, SIGKILL, 1000);
      std::printf("attempt %d: %s", attempt, ReadWholeFile(err).c_str());
      continue;
    }
    const sockaddr_in server = Loopback(port);
    const int closed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(closed, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
    close(closed);
    const int reset = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(reset, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
    const linger abort{1, 0};
    setsockopt(reset, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(reset);
    const int later = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(later, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
    clients.push_back(later);

    const std::string samples = ReadWholeFile(calls_);
    EXPECT_EQ(write(writer, samples.data(), samples.size()),
              static_cast<ssize_t>(samples.size()));
    close(writer);
  }
  ASSERT_EQ(clients.size(), 2u);
  int status = 0;
  ASSERT_TRUE(WaitForProcess(pid, WaitMs, status));
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(err), "");
  EXPECT_EQ(ReadWholeFile(out), text_);
  for (const int c : clients) {
    // The program has ended: all it sent is here, and then the end of the stream.
    EXPECT_EQ(Joined(Receive(c, WaitMs)), nmea_);
    close(c);
  }
}

// A host that does not resolve and a port in use are one line and exit status 1, before
// anything is read or printed.
TEST_F(CliNmeaNet, AHostOrPortThatCannotBeHadIsOneLine) {
  Socket held(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in any{};
  any.sin_family = AF_INET;
  ASSERT_EQ(bind(held.Fd, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(held.Fd, 1), 0);
  const std::string port = std::to_string(PortOf(held.Fd));
  struct Row {
    std::vector<std::string> Args;
    std::string Error;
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
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Args[0]);
    std::vector<std::string> args = {"decode"};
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

}  // namespace

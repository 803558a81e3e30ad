// The Windows kovra-dsc-cli's --nmea-udp and --nmea-tcp under Wine, through Winsock, with
// the receivers of the Linux tests (tests/support/nmea_receivers.h): the sentences are the
// Linux build's --format nmea, each a datagram or on the stream of every client that
// stayed, clients gone stop nothing, and a host that does not resolve is one line.
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/nmea_receivers.h"
#include "tests/windows/cli_folder_test.h"

namespace {

class WindowsNmeaNetTest : public CliFolderTest {
 protected:
  // Three calls as raw samples, two alike, and what the Linux build prints of them.
  void SetUp() override {
    CliFolderTest::SetUp();
    std::string samples;
    for (const char* call : {"RoutineIndividual", "TestCall", "RoutineIndividual"}) {
      const ProcessResult rendered = RunLinux({"render", call, "--utc", "12:34", "-o", "-"});
      ASSERT_EQ(rendered.ExitStatus, 0) << rendered.Err;
      samples += rendered.Out;
    }
    std::ofstream(LinuxPath("calls.s16"), std::ios::binary) << samples;
    text_ = RunLinux({"decode", LinuxPath("calls.s16"), "--rate", "48000"}).Out;
    nmea_ = RunLinux({"decode", LinuxPath("calls.s16"), "--rate", "48000", "--format", "nmea"}).Out;
    ASSERT_EQ(std::count(nmea_.begin(), nmea_.end(), '\n'), 3) << nmea_;
  }
  std::string text_, nmea_;
};

TEST_F(WindowsNmeaNetTest, EachSentenceIsADatagram) {
  const TestSocket receiver(BoundToLoopback(AF_INET, SOCK_DGRAM));
  ASSERT_GE(receiver.Fd, 0);
  const ProcessResult r = RunWindows(
      {"decode", "-", "--nmea-udp", "localhost:" + std::to_string(PortOf(receiver.Fd))},
      LinuxPath("calls.s16"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(r.Out, WithCrLf(text_));
  const std::vector<std::string> datagrams = Receive(receiver.Fd, 30000, 3);
  ASSERT_EQ(datagrams.size(), 3u);
  for (const std::string& d : datagrams) EXPECT_TRUE(IsSentenceWithItsChecksum(d)) << d;
  EXPECT_EQ(Joined(datagrams), nmea_);
}

TEST_F(WindowsNmeaNetTest, TcpClientsGetEverySentenceAndThoseGoneStopNothing) {
  const TcpClientsRun run =
      RunWithTcpClients({KOVRA_WINE_RUN_PATH, KOVRA_WINDOWS_CLI_PATH, "decode", "-"},
                        LinuxPath("calls.s16"), folder, 40000);
  ASSERT_EQ(run.Received.size(), 2u) << run.Note;
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, WithCrLf(text_));
  for (const std::string& received : run.Received) EXPECT_EQ(received, nmea_);
}

TEST_F(WindowsNmeaNetTest, AHostThatDoesNotResolveIsOneLine) {
  const ProcessResult r = RunWindows({"decode", "-", "--nmea-udp", "no-such-host.invalid:10110"},
                                     LinuxPath("calls.s16"));
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Out, "");
  const std::string start = "kovra-dsc-cli: --nmea-udp: cannot resolve 'no-such-host.invalid': ";
  EXPECT_EQ(r.Err.substr(0, start.size()), start);
  // The system's words, without the full stop and the blank they end with there.
  EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
  EXPECT_TRUE(r.Err.ends_with("\r\n") &&
              std::isalpha(static_cast<unsigned char>(r.Err[r.Err.size() - 3])))
      << r.Err;
}

}  // namespace

// Two stations on one private sound server, each listening on the null sink's monitor and
// sending into the sink: `kovra-dsc-cli station` answers as configured, and `call --await`
// exits by the reply it gets. Neither takes its own call for one received.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/support/nmea_receivers.h"

namespace {

const std::string cli = KOVRA_CLI_PATH;
const std::string A = "211000001";  // the ship that calls
const std::string B = "232000002";  // the station that answers
const std::string Coast = "002320003";  // the coast station that answers a distress alert

std::vector<std::string> Command(std::vector<std::string> args) {
  args.insert(args.begin(), cli);
  return args;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

class CliStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    env = PrivatePulseEnvironment(server);
  }
  void TearDown() override {
    if (station > 0) StopProcess(station, SIGKILL, 1000);
    StopPrivatePulseServer(server);
  }

  int Recorders() {
    const ProcessResult outputs =
        RunProcess({"pactl", "list", "short", "source-outputs"}, env, server.Folder, 5000);
    return outputs.ExitStatus == 0 ? static_cast<int>(Count(outputs.Out, "\n")) : -1;
  }

  // A station on the sink and its monitor, with `args`, standard input from `input`
  // ("" for none); returns once its record stream is there.
  void StartStation(std::vector<std::string> args, const std::string& input = "") {
    std::vector<std::string> command = {"station", "--input", server.Sink + ".monitor",
                                        "--output", server.Sink, "--log", stem + ".log"};
    command.insert(command.end(), args.begin(), args.end());
    ChildSetup setup;
    setup.Input = input;
    station = SpawnProcess(Command(command), env, stem + ".out", stem + ".err", setup);
    ASSERT_GT(station, 0);
    ASSERT_TRUE(Within(10000, [&] { return Recorders() == 1; })) << ReadWholeFile(stem + ".err");
  }

  // SIGTERM ends the station with exit status 0.
  void StopStation() {
    kill(station, SIGTERM);
    int status = 0;
    const bool ended = WaitForProcess(station, 10000, status);
    if (!ended) StopProcess(station, SIGKILL, 1000);
    station = -1;
    ASSERT_TRUE(ended) << "station did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // The call from A on the same sink, as a script runs it; its log beside B's.
  ProcessResult Call(std::vector<std::string> args) {
    std::vector<std::string> command = {"call"};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--self-id", A, "--input", server.Sink + ".monitor",
                                   "--output", server.Sink, "--log", stem + "-a.log"});
    return RunProcess(Command(command), env, server.Folder, 60000);
  }

  // What decode prints for the call `args` composes.
  std::string Decoded(std::vector<std::string> args) {
    const std::string path = server.Folder + "/expected.wav";
    args.insert(args.begin(), "render");
    args.insert(args.end(), {"-o", path});
    EXPECT_EQ(RunProcess(Command(args), env, server.Folder, 10000).ExitStatus, 0);
    return RunProcess(Command({"decode", path}), env, server.Folder, 10000).Out;
  }

  PrivatePulseServer server;
  std::vector<std::string> env;
  std::string stem;
  pid_t station = -1;
};

struct ExchangeRow {
  const char* Name;
  std::vector<std::string> Station;  // the station's options beside its devices and log
  std::vector<std::string> Call;     // A's call, all but its own identity and devices
  int Exit;
  std::vector<std::string> Reply;  // the reply as render composes it; empty: see Says
  const char* Says;                // what the reply line holds
  const char* Err;                 // call's standard error
};

void PrintTo(const ExchangeRow& row, std::ostream* out) { *out << row.Name; }

// Each exchange on the null sink the captures need and on a stock one, whose monitor gives a
// record stream that has just begun nothing for up to 2 s (what the sink rendered ahead
// before the stream was there) and loses the start of a call played then.
class CliStationExchangeTest
    : public CliStationTest,
      public ::testing::WithParamInterface<std::tuple<ExchangeRow, NullSink>> {
 protected:
  void SetUp() override {
    server.Sinks = std::get<1>(GetParam());
    CliStationTest::SetUp();
  }
};

TEST_P(CliStationExchangeTest, TheCallExitsByTheReplyItGets) {
  const ExchangeRow& row = std::get<0>(GetParam());
  stem = server.Folder + "/b";
  StartStation(row.Station);
  const ProcessResult a = Call(row.Call);
  ASSERT_TRUE(a.Finished) << "call did not end";
  EXPECT_EQ(a.ExitStatus, row.Exit) << a.Err;
  EXPECT_EQ(a.Err, row.Err);
  if (!row.Reply.empty()) {
    EXPECT_EQ(a.Out, Decoded(row.Reply));
  } else {
    EXPECT_EQ(Count(a.Out, "\n"), 1u) << a.Out;
    EXPECT_NE(a.Out.find(row.Says), std::string::npos) << a.Out;
  }
  StopStation();

  // Each side heard the other's call once and never its own: one call received, one sent.
  const std::string out = ReadWholeFile(stem + ".out");
  EXPECT_EQ(Count(out, " received: ") + Count(out, "\"event\":\"received\""), 1u) << out;
  EXPECT_EQ(Count(out, " sent: ") + Count(out, "\"event\":\"sent\""), 1u) << out;
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "");
  for (const std::string& log : {stem + ".log", stem + "-a.log"}) {
    const std::string lines = ReadWholeFile(log);
    EXPECT_EQ(Count(lines, "\n"), 2u) << lines;
    EXPECT_EQ(Count(lines, "{\"utc\":\""), 2u) << lines;
    EXPECT_EQ(Count(lines, "\"direction\":\"received\""), 1u) << lines;
    EXPECT_EQ(Count(lines, "\"direction\":\"sent\""), 1u) << lines;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CliStationExchangeTest,
    ::testing::Combine(::testing::Values(
        ExchangeRow{"TestCall", {"--self-id", B, "--auto-ack", "test"},
                    {"TestCall", "--to", B, "--await", "20"}, 0,
                    {"TestAck", "--self-id", B, "--to", A}, "", ""},
        ExchangeRow{"PollingJson", {"--self-id", B, "--auto-ack", "poll", "--format", "json"},
                    {"Polling", "--to", B, "--await", "20"}, 0,
                    {"PollingAck", "--self-id", B, "--to", A}, "", ""},
        ExchangeRow{"PositionRequest",
                    {"--self-id", B, "--auto-ack", "position", "--lat", "54:30:N", "--lon",
                     "010:15:E"},
                    {"PositionRequest", "--to", B, "--await", "20"}, 0, {},
                    "Position reply from 232000002 to 211000001, safety, position 54\u00b030'N "
                    "010\u00b015'E",
                    ""},
        ExchangeRow{"UnusableChannel",
                    {"--self-id", B, "--auto-ack", "channel", "--channels", "6,16"},
                    {"RoutineIndividual", "--to", B, "--channel", "72", "--await", "20"}, 3,
                    {"RoutineUnable", "--self-id", B, "--to", A, "--reason", "108", "--channel",
                     "72"},
                    "",
                    "kovra-dsc-cli: unable to comply, reason 108 (unable to use proposed "
                    "channel)\n"},
        // The alert carries the ship's position and the time it goes out; the coast
        // station's acknowledgement repeats them.
        ExchangeRow{"DistressAlert",
                    {"--self-id", Coast, "--role", "coast", "--auto-ack", "distress"},
                    {"AlertDistressRt", "--nature", "0", "--lat", "54:30:N", "--lon", "010:15:E",
                     "--await", "20"},
                    0, {},
                    "Distress acknowledgement RT from 002320003 to all ships, distress, ship in "
                    "distress 211000001, fire, explosion, position 54\u00b030'N 010\u00b015'E, ",
                    ""}),
                       ::testing::ValuesIn(BothNullSinks)),
    [](const ::testing::TestParamInfo<std::tuple<ExchangeRow, NullSink>>& row) {
      return std::string(std::get<0>(row.param).Name) + "_" +
             NullSinkName(std::get<1>(row.param));
    });

// Every call the station receives goes out as its NMEA sentence, as listen sends it.
TEST_F(CliStationTest, ACallReceivedGoesOutAsItsNmeaSentence) {
  stem = server.Folder + "/b";
  TestSocket udp(BoundToLoopback(AF_INET, SOCK_DGRAM));
  ASSERT_GE(udp.Fd, 0);
  StartStation({"--self-id", B, "--auto-ack", "test", "--nmea-udp",
                "127.0.0.1:" + std::to_string(PortOf(udp.Fd))});
  const ProcessResult a = Call({"TestCall", "--to", B, "--await", "20"});
  EXPECT_EQ(a.ExitStatus, 0) << a.Err;
  StopStation();
  const std::vector<std::string> sentences = Receive(udp.Fd, 1000);
  const ProcessResult expected =
      RunProcess(Command({"nmea", "TestCall", "--self-id", A, "--to", B}), env, server.Folder, 10000);
  ASSERT_EQ(sentences.size(), 1u);
  EXPECT_EQ(sentences[0], expected.Out);
}

// No answer in time is exit status 4; operator lines that are no choice each get a line on
// standard error and change nothing, and the end of standard input stops nothing.
TEST_F(CliStationTest, NoAnswerIsFourAndBadOperatorLinesAreRefusedOneByOne) {
  stem = server.Folder + "/b";
  const std::string input = server.Folder + "/choices";
  std::ofstream(input) << "hello\nack 1\nack 1 unable 99\nend 7\n\n";
  StartStation({"--self-id", B}, input);  // answers nothing by itself
  const ProcessResult a = Call({"TestCall", "--to", B, "--await", "3"});
  ASSERT_TRUE(a.Finished);
  EXPECT_EQ(a.ExitStatus, 4) << a.Err;
  EXPECT_EQ(a.Err, "kovra-dsc-cli: no acknowledgement within 3 s\n");
  EXPECT_EQ(a.Out, "");
  const std::string out = ReadWholeFile(stem + ".out");
  EXPECT_EQ(Count(out, " received: Test call from 211000001"), 1u) << out;
  StopStation();
  const std::string err = ReadWholeFile(stem + ".err");
  EXPECT_EQ(Count(err, "\n"), 4u) << err;
  EXPECT_EQ(err.rfind("kovra-dsc-cli: 'hello': must be ack N able", 0), 0u) << err;
  EXPECT_NE(err.find("kovra-dsc-cli: 'ack 1 unable 99': the reason must be 100 to 109\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("kovra-dsc-cli: 'end 7': no such procedure\n"), std::string::npos) << err;
}

// The operator acknowledges an individual call by a line on standard input, once the
// station has shown its procedure; the call's reply is the acknowledgement with the channel.
TEST_F(CliStationTest, AnOperatorsLineAcknowledgesACall) {
  stem = server.Folder + "/b";
  const std::string choices = server.Folder + "/choices";
  ASSERT_EQ(mkfifo(choices.c_str(), 0600), 0);
  // Held open for writing before the station opens it (read and write: no wait for a reader).
  const int operatorLines = open(choices.c_str(), O_RDWR);
  ASSERT_GE(operatorLines, 0);
  StartStation({"--self-id", B}, choices);
  std::vector<std::string> call = {cli, "call", "RoutineIndividual", "--to", B, "--channel",
                                   "06", "--await", "30", "--self-id", A, "--input",
                                   server.Sink + ".monitor", "--output", server.Sink};
  const pid_t a = SpawnProcess(call, env, stem + "-a.out", stem + "-a.err");
  ASSERT_GT(a, 0);
  const bool shown = Within(20000, [&] {
    return ReadWholeFile(stem + ".out").find("procedure 1 started: received, received") !=
           std::string::npos;
  });
  EXPECT_TRUE(shown) << ReadWholeFile(stem + ".out");
  const std::string line = "ack 1 able\n";
  EXPECT_EQ(write(operatorLines, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  int status = 0;
  const bool ended = WaitForProcess(a, 40000, status);
  if (!ended) StopProcess(a, SIGKILL, 1000);
  close(operatorLines);  // the end of its standard input does not stop the station
  ASSERT_TRUE(ended) << "call did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(stem + "-a.err");
  EXPECT_EQ(ReadWholeFile(stem + "-a.out"),
            Decoded({"RoutineAck", "--self-id", B, "--to", A, "--channel", "06"}));
  StopStation();
  EXPECT_EQ(ReadWholeFile(stem + ".err"), "");
}

// A log on a full disk says so once and the station goes on answering.
TEST_F(CliStationTest, ALogOnAFullDiskIsOneWarning) {
  stem = server.Folder + "/b";
  StartStation({"--self-id", B, "--auto-ack", "test", "--log", "/dev/full"});
  for (int i = 0; i < 2; ++i) {
    const ProcessResult a = Call({"TestCall", "--to", B, "--await", "20"});
    ASSERT_TRUE(a.Finished);
    EXPECT_EQ(a.ExitStatus, 0) << a.Err;
  }
  StopStation();
  EXPECT_EQ(ReadWholeFile(stem + ".err"),
            "kovra-dsc-cli: /dev/full: No space left on device (calls are missing from the log)\n");
  EXPECT_EQ(Count(ReadWholeFile(stem + ".out"), " sent: "), 2u);
}

TEST_F(CliStationTest, ALogThatCannotBeOpenedEndsTheStationBeforeItListens) {
  const ProcessResult b =
      RunProcess(Command({"station", "--self-id", B, "--log", server.Folder + "/no/such.log"}),
                 env, server.Folder, 10000);
  ASSERT_TRUE(b.Finished);
  EXPECT_EQ(b.ExitStatus, 1);
  EXPECT_EQ(b.Err, "kovra-dsc-cli: " + server.Folder + "/no/such.log: No such file or directory\n");
}

}  // namespace

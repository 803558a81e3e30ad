// Two stations on one private sound server, each listening on the null sink's monitor and
// sending into the sink: `kovra-dsc-cli station` answers as configured, and `call --await`
// exits by the reply it gets. Neither takes its own call for one received.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/support/cli_command.h"
#include "tests/support/nmea_receivers.h"
#include "tests/support/private_server_test.h"

namespace {

namespace fs = std::filesystem;

const std::string A = "211000001";  // the ship that calls
const std::string B = "232000002";  // the station that answers
const std::string Coast = "002320003";  // the coast station that answers a distress alert

class CliStationTest : public PrivateServerTest {
 protected:
  void TearDown() override {
    for (const pid_t pid : running) StopProcess(pid, SIGKILL, 1000);
    PrivateServerTest::TearDown();
  }

  // A station on the sink and its monitor, with `args`, standard input from `input` ("" for
  // none), its output, errors and log at `at` with .out, .err and .log; returns once it
  // records.
  pid_t Spawn(const std::string& at, const std::vector<std::string>& args,
              const std::string& input) {
    std::vector<std::string> command = {"station", "--input", server.Sink + ".monitor",
                                        "--output", server.Sink, "--log", at + ".log"};
    command.insert(command.end(), args.begin(), args.end());
    ChildSetup setup;
    setup.Input = input;
    const pid_t pid = SpawnProcess(Command(command), env, at + ".out", at + ".err", setup);
    if (pid <= 0) return -1;
    running.push_back(pid);
    EXPECT_TRUE(Within(10000, [&] { return Records(pid); })) << ReadWholeFile(at + ".err");
    return pid;
  }
  void StartStation(const std::vector<std::string>& args, const std::string& input = "") {
    station = Spawn(stem, args, input);
    ASSERT_GT(station, 0);
  }

  // SIGTERM ends a station with exit status 0.
  void Stop(pid_t& pid) {
    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = WaitForProcess(pid, 10000, status);
    if (!ended) StopProcess(pid, SIGKILL, 1000);
    running.erase(std::find(running.begin(), running.end(), pid));
    pid = -1;
    ASSERT_TRUE(ended) << "station did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  void StopStation() { Stop(station); }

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

  std::string stem;
  pid_t station = -1;
  std::vector<pid_t> running;  // the stations not stopped yet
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

// No answer in time is exit status 4; operator lines that are no choice, and calls to send
// that `call` would refuse or that take what only the station's options say, each get a
// line on standard error and change nothing; the end of standard input stops nothing.
TEST_F(CliStationTest, NoAnswerIsFourAndBadOperatorLinesAreRefusedOneByOne) {
  stem = server.Folder + "/b";
  const std::string input = server.Folder + "/choices";
  const std::vector<std::pair<std::string, std::string>> sends = {
      {"send", "CALL is missing: a call type 1 to 37 or its name (see kovra-dsc-cli calls)"},
      {"send Nothing", "CALL: 'Nothing' is no call type 1 to 37 nor the name of one"},
      {"send TestCall --to 2110", "--to: Called ID must be nine digits"},
      {"send TestCall --to 211000001 --mode data",
       "--mode: not read by TestCall, which reads --self-id --to (see kovra-dsc-cli calls)"},
      {"send TestCall --to 211000001 --await 5",
       "--await: not a detail of a call; send takes CALL and its details"},
      {"send TestCall --to=211000001 --log=x.log",
       "--log: not a detail of a call; send takes CALL and its details"},
      {"send TestCall --self-id 211000001 --to 211000001",
       "--self-id: the station sends as its own --self-id"},
      {"send TestCall --to 211000001 --utc 12:00",
       "--utc: not an option of call (see kovra-dsc-cli call --help)"},
      {"send TestCall --to 211000001 --help",
       "send takes CALL and its details as kovra-dsc-cli call does (see its --help)"},
      {"send AlertDistressRt --nature 'Fire, explosion", "a quote is not closed"},
      {"send AlertDistressRt --lat 91:00:N --lon 010:15:E",
       "--lat: Latitude degrees must be 0 to 90"},
      {"send RelayAllShips --distress-id 211000009",
       "this distress relay is not addressed to one station: confirm"},
  };
  std::ofstream choices(input);
  choices << "hello\nack 1\nack 1 unable 99\nend 7\n\n";
  for (const auto& send : sends) choices << send.first << "\n";
  choices.close();
  StartStation({"--self-id", B}, input);  // answers nothing by itself
  const ProcessResult a = Call({"TestCall", "--to", B, "--await", "3"});
  ASSERT_TRUE(a.Finished);
  EXPECT_EQ(a.ExitStatus, 4) << a.Err;
  EXPECT_EQ(a.Err, "kovra-dsc-cli: no acknowledgement within 3 s\n");
  EXPECT_EQ(a.Out, "");
  const std::string out = ReadWholeFile(stem + ".out");
  EXPECT_EQ(Count(out, " received: Test call from 211000001"), 1u) << out;
  StopStation();
  EXPECT_EQ(Count(out, " sent: "), 0u) << out;
  EXPECT_EQ(Count(out, "sending"), 0u) << out;
  const std::string err = ReadWholeFile(stem + ".err");
  EXPECT_EQ(Count(err, "\n"), 4u + sends.size()) << err;
  for (const auto& send : sends) {  // a long line is shortened in the middle
    EXPECT_NE(err.find("': " + send.second + "\n"), std::string::npos) << send.first << "\n" << err;
  }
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
  const std::vector<std::string> call =
      Command({"call", "RoutineIndividual", "--to", B, "--channel", "06", "--await", "30",
               "--self-id", A, "--input", server.Sink + ".monitor", "--output", server.Sink});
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

// A group call is for the station when --groups names the group, and not otherwise; its
// procedure ends by the --termination timer, 10 s after the warning.
TEST_F(CliStationTest, AGroupCallToOurGroupEndsByTheTerminationTimer) {
  stem = server.Folder + "/b";
  StartStation({"--self-id", B, "--groups", "021000000,023200000", "--termination", "11"});
  for (const char* group : {"029900000", "023200000"}) {
    const ProcessResult a = Call({"RoutineGroup", "--to", group, "--channel", "06"});
    ASSERT_TRUE(a.Finished);
    EXPECT_EQ(a.ExitStatus, 0) << a.Err;
  }
  const auto out = [&] { return ReadWholeFile(stem + ".out"); };
  EXPECT_TRUE(Within(30000, [&] { return out().find("ended by its timer") != std::string::npos; }))
      << out();
  StopStation();
  EXPECT_EQ(Count(out(), " received: Group call from 211000001 to group 0"), 2u) << out();
  EXPECT_EQ(Count(out(), " started: received, received, peer 211000001"), 1u) << out();
  EXPECT_EQ(Count(out(), "procedure 1 warning: the procedure ends in 10 s\n"), 1u) << out();
  EXPECT_EQ(Count(out(), "procedure 1 ended by its timer\n"), 1u) << out();
}

// The lines of `out` that hold `event` (" sent: "), each as the time it begins with and the
// rest after `event`.
struct EventLine {
  std::string Time;  // "18:50:07.247"
  std::string Rest;  // with its line end
};
std::vector<EventLine> Events(const std::string& out, const std::string& event) {
  std::vector<EventLine> lines;
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = std::min(out.find('\n', start), out.size() - 1) + 1;
    const std::string line = out.substr(start, end - start);
    const std::size_t at = line.find(event);
    if (at != std::string::npos) {
      lines.push_back({line.substr(0, line.find(' ')), line.substr(at + event.size())});
    }
    start = end;
  }
  return lines;
}

// Seconds from `from` to `to`, both "HH:MM:SS.mmm" of one day or the next.
double SecondsBetween(const std::string& from, const std::string& to) {
  const auto seconds = [](const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
           std::stod(t.substr(6));
  };
  const double d = seconds(to) - seconds(from);
  return d < 0 ? d + 24 * 3600 : d;
}

// A ship's own distress alert, started by a line on its standard input, goes out at once
// and is scheduled again 210 to 270 s later; a coast station acknowledges it, and the ship
// then has no attempt scheduled any more: it stops resending. Every call is exact.
TEST_F(CliStationTest, ADistressAlertFromStandardInputStopsOnceACoastStationAcknowledgesIt) {
  const std::string coastAt = server.Folder + "/coast";
  pid_t coast =
      Spawn(coastAt, {"--self-id", Coast, "--role", "coast", "--auto-ack", "distress"}, "");
  ASSERT_GT(coast, 0);
  stem = server.Folder + "/ship";
  const std::string input = server.Folder + "/choices";
  // The nature by its caption, quoted as in a shell; a second alert while the first runs is
  // refused.
  std::ofstream(input) << "send AlertDistressRt --nature 'Fire, explosion' --lat 54:30:N "
                          "--lon 010:15:E\nsend 1 --nature 1\n";
  StartStation({"--self-id", A}, input);
  const auto ship = [&] { return ReadWholeFile(stem + ".out"); };
  EXPECT_TRUE(Within(20000, [&] { return ship().find(" received: ") != std::string::npos; }))
      << ship();
  StopStation();
  Stop(coast);
  const std::string shipOut = ship();
  const std::string coastOut = ReadWholeFile(coastAt + ".out");
  EXPECT_EQ(ReadWholeFile(stem + ".err"),
            "kovra-dsc-cli: 'send 1 --nature 1': our distress alert is already running\n");
  EXPECT_EQ(ReadWholeFile(coastAt + ".err"), "");

  // One alert and one acknowledgement, each exact on both sides; the acknowledgement carries
  // the alert's position and time.
  const std::vector<EventLine> alerts = Events(shipOut, " sent: ");
  ASSERT_EQ(alerts.size(), 1u) << shipOut;
  const std::string minute = alerts[0].Time.substr(0, 5);
  const std::vector<std::string> where = {"--nature", "0", "--lat", "54:30:N", "--lon", "010:15:E",
                                          "--utc", minute};
  std::vector<std::string> alert = {"AlertDistressRt", "--self-id", A};
  alert.insert(alert.end(), where.begin(), where.end());
  std::vector<std::string> ack = {"AckDistressRt", "--self-id", Coast, "--distress-id", A};
  ack.insert(ack.end(), where.begin(), where.end());
  const std::string alertLine = Decoded(alert);
  const std::string ackLine = Decoded(ack);
  EXPECT_EQ(alerts[0].Rest, alertLine);
  const std::vector<EventLine> heard = Events(coastOut, " received: ");
  ASSERT_EQ(heard.size(), 1u) << coastOut;
  EXPECT_EQ(heard[0].Rest, alertLine);
  const std::vector<EventLine> acks = Events(coastOut, " sent: ");
  ASSERT_EQ(acks.size(), 1u) << coastOut;
  EXPECT_EQ(acks[0].Rest, ackLine);
  const std::vector<EventLine> answers = Events(shipOut, " received: ");
  ASSERT_EQ(answers.size(), 1u) << shipOut;
  EXPECT_EQ(answers[0].Rest, ackLine);

  // The attempt after the alert is 210 to 270 s away; once the acknowledgement came there is
  // none, and no resending is offered.
  const std::vector<EventLine> shown = Events(shipOut, " procedure 1");
  ASSERT_GE(shown.size(), 2u) << shipOut;
  const std::string first = shown.front().Rest;
  EXPECT_EQ(first.rfind(" started: sending distress, awaiting acknowledgement, next attempt ", 0),
            0u) << first;
  const std::size_t next = first.find("next attempt ");
  ASSERT_NE(next, std::string::npos);
  const double repeatS = SecondsBetween(alerts[0].Time, first.substr(next + 13, 12));
  EXPECT_GE(repeatS, 210.0);
  EXPECT_LE(repeatS, 270.0);
  EXPECT_EQ(Count(shipOut, " procedure 1 alarm started: distress\n"), 1u) << shipOut;
  const std::string last = shown.back().Rest;
  EXPECT_EQ(last, ": sending distress, acknowledged, on hold; options cancel, end, silence\n") << shipOut;
  for (const std::string& log : {stem + ".log", coastAt + ".log"}) {
    EXPECT_EQ(Count(ReadWholeFile(log), "\n"), 2u) << log;
  }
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

// The log is written through: each line is on the disk once written (O_DSYNC), so that a
// crash or a power loss loses the last line at most.
TEST_F(CliStationTest, TheLogIsWrittenThroughLineByLine) {
  stem = server.Folder + "/b";
  StartStation({"--self-id", B});
  const std::string log = fs::canonical(stem + ".log").string();
  std::string flags;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(station) + "/fd")) {
    std::error_code failed;
    if (fs::read_symlink(fd.path(), failed) != log) continue;
    const std::string info = ReadWholeFile("/proc/" + std::to_string(station) + "/fdinfo/" +
                                           fd.path().filename().string());
    const std::size_t at = info.find("flags:");
    ASSERT_NE(at, std::string::npos) << info;
    flags = info.substr(at + 6, info.find('\n', at) - at - 6);
  }
  ASSERT_FALSE(flags.empty()) << "the log is not open";
  const long open = std::stol(flags, nullptr, 8);
  EXPECT_EQ(open & O_DSYNC, O_DSYNC) << flags;
  EXPECT_EQ(open & O_APPEND, O_APPEND) << flags;
  StopStation();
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

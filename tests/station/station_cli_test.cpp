// The station's answers against the command line: each is what `kovra-dsc-cli symbols` prints
// for the same call type and fields, run as a script runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/station/station_harness.h"

namespace {

// Feeds one received call into a station built from the row's configuration, lets the station
// answer by itself or picks Able for it, then runs the command line with the row's arguments. The
// symbols of the single answer are joined by spaces and closed with a newline, and that text must
// equal the program's output. Both sides share the identities and the noon clock of the harness.
std::string Line(const std::vector<int>& symbols) {
  std::string line;
  for (const int s : symbols) {
    if (!line.empty()) line += ' ';
    line += std::to_string(s);
  }
  return line + '\n';
}

TEST(StationCli, AnswersAreWhatSymbolsPrints) {
  struct Row {
    const char* Name;
    StationConfig Config;
    CallType Type;  // received from Ship, and answered by itself or by the operator's Able
    void (*Call)(MessageDetails&);
    std::vector<std::string> Args;  // after "symbols", before "--utc"
  };
  const std::uint32_t all = AutoAckPolling | AutoAckPositionRequest | AutoAckTest |
                            AutoAckUnusableChannel | AutoAckDistress;
  // AutoAckDistress comes out because a ship's configuration that has it is refused. With 16 as
  // the one usable channel, the request for 06 is answered with reason 108.
  StationConfig only16 = ShipConfig(all & ~AutoAckDistress);
  only16.Channels[0] = 16, only16.ChannelCount = 1;
  const Row rows[] = {
      {"test acknowledgement", ShipConfig(AutoAckTest), CallType::TestCall, [](MessageDetails&) {},
       {"TestAck", "--to", Ship, "--self-id", Us}},
      {"polling acknowledgement", ShipConfig(AutoAckPolling), CallType::Polling,
       [](MessageDetails&) {}, {"PollingAck", "--to", Ship, "--self-id", Us}},
      {"position reply", ShipConfig(AutoAckPositionRequest), CallType::PositionRequest,
       [](MessageDetails&) {},
       {"PositionReply", "--to", Ship, "--self-id", Us, "--lat", "54:30:N", "--lon", "010:15:E"}},
      {"unable to comply, 108", only16, CallType::RoutineIndividual,
       [](MessageDetails& d) { CopyField(d.Channel, "06"); },
       {"RoutineUnable", "--to", Ship, "--self-id", Us, "--reason", "108", "--channel", "06"}},
      {"duplex request acknowledged with telephony", ShipConfig(), CallType::RoutineIndividual,
       [](MessageDetails& d) {
         d.Mode = ModeDuplexTelephony;
         CopyField(d.Channel, "26");
       },
       {"RoutineAck", "--to", Ship, "--self-id", Us, "--mode", "tp", "--channel", "26"}},
      {"distress acknowledgement", CoastConfig(AutoAckDistress), CallType::AlertDistressRt,
       [](MessageDetails& d) {
         d.NatureIndex = 0;
         SetPositionFields(d, "54", "30", true, "010", "15", false);
       },
       {"AckDistressRt", "--self-id", UsCoast, "--distress-id", Ship, "--nature", "0", "--lat",
        "54:30:N", "--lon", "010:15:E"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Harness h(row.Config);
    MessageDetails in = Details(Ship, row.Config.SelfId);
    row.Call(in);
    h.Receive(Heard(row.Type, in), 1000);
    // The test takes 1 as the id of the procedure the call started. Where that procedure offers
    // Able the operator's choice is made; otherwise the station is left to answer alone.
    if (h.Calls.empty() && FindProcedure(h.S, 1) != nullptr &&
        (FindProcedure(h.S, 1)->Options & OptionAble) != 0) {
      ASSERT_EQ(h.Choose(Pick(Choice::Able, 1), 1000), nullptr);
    }
    h.RunUntil(5000);
    ASSERT_EQ(h.Calls.size(), 1u);
    std::vector<std::string> args = {"symbols"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    // The harness clock reads 12:00:00 at 0 ms and the run stops at 5 s, so this minute fits an
    // answer sent at any moment of the run.
    args.insert(args.end(), {"--utc", "12:00"});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Line(h.Calls[0].Symbols), run.Out);
  }
}

}  // namespace

// kovra-dsc-cli as scripts call it, the real binary in a child process: its output
// against the library, its files, its messages and its exit status.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/argument_echo.h"
#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"
#include "tests/cli/cli_run.h"

namespace {

using Result = CliRun;

// Builds the line that the program prints for symbols: decimal numbers with one space between them
// and a newline after the last, so 120, 120, 0 gives "120 120 0\n". The space goes before each
// number but the first, which leaves no trailing space to upset an exact comparison. With n of 0
// the result is a bare newline.
std::string Joined(const DscSymbol* s, int n) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(s[i]);
  }
  return line + "\n";
}

// The bits go out with nothing between them, so 1, 0, 1 gives "101\n". Adding the bit to '0' needs
// each element to be the number 0 or 1, not a character.
std::string Joined(const BitStream& stream) {
  std::string line;
  for (int i = 0; i < stream.Count; ++i) line += char('0' + stream.Bits[i]);
  return line + "\n";
}

// The library's side of each comparison takes this time and the program's side takes "--utc
// 12:34". The two must stay in step, because calls that carry a time hold it as the symbols 12 34.
constexpr UtcTime At1234{12, 34, 0};

// The record is zeroed before the reset, so a field that the reset left alone would still have a
// known value. Tests start from this record and edit it, as the program's options should.
MessageDetails Defaults() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return d;
}

// True when the first newline is also the last character: "a\n" passes, while "a" and "a\nb\n"
// fail. The test for empty text has to come first. For an empty string find gives npos, size() - 1
// wraps round to that same value, and the comparison would hold.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

// Turns raw output into samples, two bytes each, low byte first: FE FF is 0xFFFE, which is -2. An
// odd byte at the end is dropped by the division.
std::vector<std::int16_t> Raw(const std::string& bytes) {
  std::vector<std::int16_t> s(bytes.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both bytes pass through unsigned char because plain char may be signed. A low byte of FE
    // would then widen to -2 and fill the high bits, so FE 00 would read as -2 instead of 254.
    s[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return s;
}

// Reads a sound file as 16-bit samples and leaves its rate, channels and format in `info` for the
// caller to check. A file that cannot be opened gives an empty vector and a zeroed `info`.
std::vector<std::int16_t> ReadWav(const std::string& path, SF_INFO& info) {
  // libsndfile wants the format field at 0 when it opens a file for reading, as it fills the
  // record from the header.
  info = SF_INFO{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return {};
  std::vector<std::int16_t> s(static_cast<std::size_t>(info.frames));
  // The count here is of items, not frames. The two are equal for one channel, which the caller
  // checks through info.channels.
  sf_read_short(f, s.data(), info.frames);
  sf_close(f);
  return s;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a folder of its own, made before the test and removed after it. Whatever a run
// leaves behind, a temporary file included, shows in Entries(), so the tests can demand that the
// folder holds exactly what they expect.
class CliFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time apart, and the test's name
    // keeps the tests within one program apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("kovra-cli-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // This also runs after a failed ASSERT. Links are removed as links, so what they point to
  // outside the folder is left alone.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // Everything in the folder and in the folders within, as paths from it, in order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // The iterator does not enter folders through symbolic links, and a link is listed as an entry
    // of its own whether or not its target exists.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      // lexically_relative works on the text of the paths and resolves nothing, so a link appears
      // under its own name and not under its target's.
      names.push_back(entry.path().lexically_relative(dir_).string());
    }
    // Directory iteration has no defined order, and the tests compare the result with lists in
    // sorted order.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path dir_;
};

// Calls received off the air (the note on the VHF calls), symbol for symbol.
TEST(Cli, ReceivedCallsComeOutExactly) {
  struct Row {
    const char* Name;
    std::vector<std::string> Args;
    const char* Symbols;
  };
  // A nine-digit identity is sent with a zero after it, as five two-digit symbols: 003669928
  // becomes 0 36 69 92 80. The symbol after the first closing 117 or 127 is a check, the exclusive
  // or of one of the two leading symbols and everything after them up to and including that
  // closing symbol. In the first row the repeated identity, its 100s and the four 126s cancel,
  // which leaves 120 ^ 90 ^ 6 ^ 117 = 81.
  const Row rows[] = {
      {"routine individual, channel 06",
       {"symbols", "RoutineIndividual", "--to", "247365000", "--self-id", "247365000", "--channel",
        "06"},
       "120 120 24 73 65 0 0 100 24 73 65 0 0 100 126 90 0 6 126 126 126 117 81 117 117\n"},
      {"test call",
       {"symbols", "TestCall", "--to", "003669928", "--self-id", "003669901"},
       "120 120 0 36 69 92 80 108 0 36 69 90 10 118 126 126 126 126 126 126 126 117 53 117 117\n"},
      {"all ships safety, channel 16, from a coast station",
       {"symbols", "allshipssafety", "--self-id", "002241024", "--channel", "16"},
       "116 116 108 0 22 41 2 40 100 126 90 0 16 126 126 126 127 92 127 127\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const Result r = RunCli(row.Args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, row.Symbols);
    EXPECT_EQ(r.Err, "");
  }
}

// By value and by name, each call's three printed forms are the library's.
TEST(Cli, SymbolsSequenceAndBitsOfEveryCallType) {
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    const PreparedCall call = PrepareCall(row.Type, Defaults(), At1234);
    // A refused call has nothing to compare with, so the test stops here and does not go on to the
    // runs.
    ASSERT_EQ(call.Refusal, nullptr);
    const std::string value = std::to_string(int(row.Type));
    // The time is given so that the child's call does not depend on when the test runs. The three
    // runs also vary the spelling: the call by number, by name, and by number with the option's
    // value joined by "=".
    EXPECT_EQ(RunCli({"symbols", value, "--utc", "12:34"}).Out,
              Joined(call.Symbols.Symbols, call.Symbols.Count));
    EXPECT_EQ(RunCli({"sequence", row.Enumerator, "--utc", "12:34"}).Out,
              Joined(call.Sequence.Symbols, call.Sequence.Length));
    const Result bits = RunCli({"bits", value, "--utc=12:34"});
    EXPECT_EQ(bits.Status, 0);
    EXPECT_EQ(bits.Out, Joined(call.Bits));
    EXPECT_EQ(bits.Err, "");
  }
}

// The options set the fields that the dialog's edits set: the command line's call is the
// library's call of the same record.
TEST(Cli, OptionsSetTheFieldsOfTheCall) {
  // Each row says the same thing twice, once as options and once as edits of the record. The test
  // holds when both lead to the same symbols.
  struct Row {
    const char* Name;
    std::vector<std::string> Args;  // after "symbols", before "--utc 12:34"
    CallType Type;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*Edit)(MessageDetails&);
  };
  // "--to" fills a different field from call to call: CalledId for an individual call, GroupId for
  // a group call and CoastId for an automatic VHF request. An option that reached the wrong field
  // would show as different symbols.
  const Row rows[] = {
      {"routine data call on a simplex channel pair",
       {"26", "--to", "211234567", "--mode", "data", "--channel", "1078", "--tx-channel", "2019"},
       CallType::RoutineIndividual,
       [](MessageDetails& d) {
         CopyField(d.CalledId, "211234567");
         d.Mode = ModeData;
         CopyField(d.Channel, "1078");
         CopyField(d.TxChannel, "2019");
       }},
      {"all ships urgency, duplex",
       {"AllShipsUrgency", "--mode", "duplex", "--channel", "72"},
       CallType::AllShipsUrgency,
       [](MessageDetails& d) {
         d.Mode = ModeDuplexTelephony;
         CopyField(d.Channel, "72");
       }},
      {"unable to comply with an urgency call",
       {"21", "--category", "urgency", "--reason", "108", "--to", "366999000"},
       CallType::UrgencySafetyUnable,
       [](MessageDetails& d) {
         d.Category = CategoryUrgency;
         d.Reason = 108;
         CopyField(d.CalledId, "366999000");
       }},
      {"position reply",
       {"PositionReply", "--lat", "51:30:N", "--lon", "001:05:W"},
       CallType::PositionReply,
       [](MessageDetails& d) {
         // Degrees and minutes are kept as the text typed, leading zeros included.
         CopyField(d.LatDeg, "51");
         CopyField(d.LatMin, "30");
         // The hemispheres are pairs of flags, so choosing one has to clear the other. Setting
         // LatNorth alone could leave the default's LatSouth standing beside it.
         d.LatNorth = 1;
         d.LatSouth = 0;
         CopyField(d.LonDeg, "001");
         CopyField(d.LonMin, "05");
         d.LonWest = 1;
         d.LonEast = 0;
       }},
      {"position reply that declines",
       {"23", "--refuse"},
       CallType::PositionReply,
       [](MessageDetails& d) { d.Refuse = 1; }},
      {"group call",
       {"RoutineGroup", "--to", "023000001"},
       CallType::RoutineGroup,
       [](MessageDetails& d) { CopyField(d.GroupId, "023000001"); }},
      {"automatic VHF request",
       {"32", "--to", "002241024", "--mode", "duplex", "--channel", "26", "--number", "0012345"},
       CallType::AutoVhfRequest,
       [](MessageDetails& d) {
         CopyField(d.CoastId, "002241024");
         d.Mode = ModeDuplexTelephony;
         CopyField(d.Channel, "26");
         CopyField(d.Number, "0012345");
       }},
      {"automatic VHF unable to comply",
       {"35", "--reason", "102", "--number", "12"},
       CallType::AutoVhfUnable,
       [](MessageDetails& d) {
         d.Reason = 102;
         CopyField(d.Number, "12");
       }},
      {"end-of-call acknowledgement",
       {"37", "--duration", "1::7", "--number", "00123456"},
       CallType::AutoVhfEndOfCallAck,
       [](MessageDetails& d) {
         CopyField(d.DurationHours, "1");
         // In "1::7" the middle part is empty, and it reaches the record as empty text. The
         // library then decides what an empty part means, in the program as in this edit.
         CopyField(d.DurationMinutes, "");
         CopyField(d.DurationSeconds, "7");
         CopyField(d.Number, "00123456");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    MessageDetails d = Defaults();
    row.Edit(d);
    const PreparedCall call = PrepareCall(row.Type, d, At1234);
    ASSERT_EQ(call.Refusal, nullptr) << call.Refusal;
    std::vector<std::string> args = {"symbols"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    // The same time as At1234, added to each row here so that the rows can leave it out.
    args.insert(args.end(), {"--utc", "12:34"});
    const Result r = RunCli(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, Joined(call.Symbols.Symbols, call.Symbols.Count));
  }
}

// The distress details as an operator types them, symbols from the distress call table.
TEST(Cli, DistressDetailsAsTyped) {
  struct Row {
    // At least five arguments in each row, with the call second and the option under test fifth,
    // because the trace below picks them by index.
    std::vector<std::string> Args;
    const char* Symbols;
  };
  // A position is ten digits sent in pairs: a quadrant (0 NE, 1 NW, 2 SE, 3 SW), four of latitude,
  // five of longitude. "5::N" with "7:3:W" is 1 0500 00703, sent as 10 50 0 7 3, the empty minutes
  // counting as 0. "none" for either half makes the whole position nines and the time 88 88, even
  // with --utc given. The area "1:N:2:W:3:4" is 1 01 002 03 04, sent as 10 10 2 3 4. "Sinking" and
  // "5" both give the nature 105.
  const Row rows[] = {
      {{"symbols", "1", "--utc", "00:05", "--lat", "5::N", "--lon", "7:3:W"},
       "112 112 12 34 56 78 90 107 10 50 0 7 3 0 5 100 127 59 127 127\n"},
      {{"symbols", "1", "--utc", "12:34", "--lat", "none"},
       "112 112 12 34 56 78 90 107 99 99 99 99 99 88 88 100 127 97 127 127\n"},
      {{"symbols", "PositionReply", "--utc", "12:34", "--lon", "none", "--to", "234567890"},
       "120 120 23 45 67 89 0 108 12 34 56 78 90 121 126 99 99 99 99 99 126 88 88 122 86 122 "
       "122\n"},
      {{"symbols", "1", "--utc", "12:34", "--nature", "Sinking"},
       "112 112 12 34 56 78 90 105 23 40 0 18 0 12 34 100 127 3 127 127\n"},
      {{"symbols", "1", "--utc", "12:34", "--nature", "5"},
       "112 112 12 34 56 78 90 105 23 40 0 18 0 12 34 100 127 3 127 127\n"},
      {{"symbols", "8", "--utc", "12:34", "--area", "1:N:2:W:3:4"},
       "102 102 10 10 2 3 4 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 "
       "32 127 127\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Args[1] + " " + r.Args[4]);
    const Result result = RunCli(r.Args);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, r.Symbols);
  }
}

// A value that the call cannot take ends the run before any output is begun: status 2, one line on
// standard error, nothing on standard output and no file at the path given to -o.
TEST_F(CliFiles, RefusalsExitTwoWithOneLineAndWriteNothing) {
  struct Row {
    const char* Call;
    std::vector<std::string> Args;
    const char* Names;  // what the message must name
  };
  // Several rows sit at an edge or fix an order. "91:75:S" is wrong in both parts and the message
  // must name the degrees, while "180:30:W" has a lawful degree that leaves no room for minutes. A
  // group identity starts with one zero and a coast station's with two, so 002241024 is refused as
  // a group and 247365000 as either. An option that the call does not read, such as "--channel"
  // for TestCall, is refused and not ignored. "--refuse" is a switch, so giving it a value is an
  // error.
  const Row rows[] = {
      {"5", {"--self-id", "12345678"}, "--self-id: Self ID"},
      {"5", {"--self-id", "12345678a"}, "Self ID"},
      {"5", {"--self-id", "1234567895"}, "--self-id: Self ID"},
      {"5", {"--self-id", "12345678901"}, "--self-id"},
      {"5", {"--distress-id", "98765432x"}, "Distress ID"},
      {"5", {"--mmsi", " 13579246"}, "MMSI"},
      {"5", {"--lat", "-5:00:S"}, "--lat: Latitude degrees"},
      {"5", {"--lat", "5:+1:S"}, "Latitude minutes"},
      {"5", {"--lon", "-18:00:E"}, "Longitude degrees"},
      {"5", {"--lon", "018:-1:E"}, "--lon: Longitude minutes"},
      {"5", {"--lat", "91:75:S"}, "--lat: Latitude degrees must be 0 to 90"},
      {"5", {"--lon", "180:30:W"}, "--lon: Longitude minutes must be 00 at 180 degrees"},
      {"5", {"--lat", "123:00:S"}, "--lat"},
      {"5", {"--lat", "12:00:X"}, "--lat"},
      {"5", {"--nature", "12"}, "--nature"},
      {"5", {"--utc", "24:00"}, "--utc"},
      {"5", {"--seconds", "2"}, "--seconds"},
      {"5", {"--bogus", "1"}, "--bogus"},
      {"5", {"--utc"}, "--utc"},
      {"5", {"--amplitude", "1e305"}, "--amplitude"},
      {"8", {"--area", "22:S:-16:E:12:16"}, "NW Corner Lon"},
      {"1", {"--area", "22:S:016:E:12:16"}, "--area: not read by AlertDistressRt"},
      {"24", {"--channel", "06"}, "--channel: not read by TestCall"},
      {"26", {"--to", "24736500"}, "--to: Called ID"},
      {"26", {"--to", "12345678901"}, "--to"},
      {"31", {"--to", "247365000"}, "Group ID"},
      {"31", {"--to", "002241024"}, "Group ID"},
      {"32", {"--to", "247365000"}, "--to: Coast station ID"},
      {"26", {"--channel", "29"}, "--channel: Channel"},
      {"26", {"--channel", "16a"}, "Channel"},
      {"26", {"--tx-channel", "16"}, "Second channel needs a working channel"},
      {"26", {"--channel", "16", "--tx-channel", "300"}, "Second channel"},
      {"14", {"--mode", "data"}, "--mode: Mode"},
      {"27", {"--mode", "duplex"}, "Mode"},
      {"20", {"--category", "routine"}, "--category"},
      {"28", {"--reason", "110"}, "--reason"},
      {"23", {"--refuse=yes"}, "--refuse"},
      {"32", {"--number", ""}, "Telephone number"},
      {"32", {"--number", "12a"}, "Telephone number"},
      {"37", {"--duration", "1:60:0"}, "Duration minutes"},
      {"37", {"--duration", "ab:0:0"}, "Duration hours"},
      {"37", {"--duration", "1:2"}, "--duration"},
  };
  const std::string wav = Path("out.wav");
  for (const Row& r : rows) {
    // A row may hold an option with no value, so the second argument is read only when there is
    // one.
    SCOPED_TRACE(std::string(r.Call) + " " + r.Args[0] +
                 (r.Args.size() > 1 ? " " + r.Args[1] : ""));
    std::vector<std::string> args = {"render", r.Call, "-o", wav};
    // The row's options go last so that the lone "--utc" ends the command line and really lacks
    // its value. Placed earlier, it would have "-o" after it.
    args.insert(args.end(), r.Args.begin(), r.Args.end());
    const Result result = RunCli(args);
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find(r.Names), std::string::npos) << result.Err;
    EXPECT_TRUE(IsOneLine(result.Err)) << result.Err;
    EXPECT_EQ(result.Out, "");
    // Nothing clears the folder between rows, so a file that one row left would fail the rows
    // after it too. The first row to fail is the one to look at.
    EXPECT_TRUE(Entries().empty());
  }
}

TEST(Cli, UsageErrorsExitTwo) {
  // The rows test the limits of what a command line may say. Call types run from 1 to 37, so 0 and
  // 38 fall just outside, and 65536 is one more than 16 bits hold. Others lack a needed part, such
  // as "render" without -o or "tone" without a frequency, or have an argument too many.
  const std::vector<std::vector<std::string>> rows = {
      {},
      {"frobnicate"},
      {"symbols"},
      {"symbols", "0"},
      {"symbols", "38"},
      {"symbols", "NoSuchCall"},
      {"symbols", "1", "2"},
      {"render", "1"},
      {"calls", "1"},
      {"tone", "-o", "-"},
      {"tone", "abc", "-o", "-"},
      {"tone", "1300", "--seconds", "0", "-o", "-"},
      {"tone", "1300", "--amplitude", "nan", "-o", "-"},
      {"tone", "1300", "--amplitude", "5", "-o", "-"},
      {"play", "tone"},
      {"play", "1", "--level", "65536"},
      {"play", "dotting", "--amplitude", "0.5"},
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const Result r = RunCli(args);
    EXPECT_EQ(r.Status, 2);
    // The text is not held to one line here, because the empty command line answers with the whole
    // help text on standard error.
    EXPECT_FALSE(r.Err.empty());
    EXPECT_EQ(r.Out, "");
  }
}

// What reaches the terminal of an argument is one line, however long or strange.
TEST(Cli, EchoedArgumentsStayOneLine) {
  // The long arguments have about 100 000 characters because Linux refuses a single argument of
  // 128 KiB or more. A longer one would fail when the child starts, before the program could echo
  // it.
  const struct {
    const char* Name;
    std::vector<std::string> Args;
  } rows[] = {
      {"newline in the subcommand", {"sym\nbols"}},
      {"escape sequence in CALL", {"symbols", "\x1b[2J\x1b[31m1"}},
      {"100 000 characters of CALL", {"symbols", std::string(100000, '7')}},
      {"100 000 newlines in an option name", {"symbols", "1", "--" + std::string(100000, '\n')}},
      {"escape sequence in a hemisphere", {"symbols", "1", "--lon", "1:2:\x1b]0;x\x07"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const Result r = RunCli(row.Args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(IsOneLine(r.Err)) << r.Err;
    // The bound allows four characters for each echoed byte, room for an escape such as \x1b, and
    // 100 for the words around them. An argument echoed whole would go far past it.
    EXPECT_LE(r.Err.size(), 4 * MaxEchoedArgumentBytes + 100);
    EXPECT_EQ(r.Err.find('\x1b'), std::string::npos);
  }
}

TEST(Cli, HelpAndVersion) {
  for (const CliSubcommand& sub : CliSubcommands) {
    SCOPED_TRACE(sub.Name);
    const Result r = RunCli({sub.Name, "--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, CliHelpText(sub.Name));
    // "help NAME" and "NAME --help" must print the same text.
    EXPECT_EQ(RunCli({"help", sub.Name}).Out, CliHelpText(sub.Name));
  }
  const Result help = RunCli({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out, CliHelpText(""));
  // The same general help as "--help", but on standard error and with status 2, so a script that
  // forgot its arguments sees a failure.
  const Result none = RunCli({});
  EXPECT_EQ(none.Status, 2);
  EXPECT_EQ(none.Err, CliHelpText(""));
  const Result v = RunCli({"--version"});
  EXPECT_EQ(v.Status, 0);
  // rfind with position 0 can match only at the start, so a result of 0 means that the output
  // begins with this prefix.
  EXPECT_EQ(v.Out.rfind("kovra-dsc-cli ", 0), 0u);
  EXPECT_TRUE(IsOneLine(v.Out));
}

TEST(Cli, CallsListsEveryCallTypeWithItsOptions) {
  const Result r = RunCli({"calls"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  // The text is compared with the library's listing first. The loop below then checks that listing
  // against the catalogue, so a mistake shared by the program and the library's text still shows.
  EXPECT_EQ(r.Out, CliCallsListing());
  int lines = 0;
  for (std::size_t start = 0; start < r.Out.size(); ++lines) {
    const std::size_t end = r.Out.find('\n', start);
    const std::string line = r.Out.substr(start, end - start);
    SCOPED_TRACE(line);
    const CallCatalogueRow& row = CallCatalogue[lines];
    EXPECT_EQ(line.rfind(std::to_string(lines + 1) + "\t" + row.Enumerator + "\t", 0), 0u);
    // Four tabs make five columns. The last one, after the final tab, holds the options that the
    // call reads.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4);
    EXPECT_EQ(line.substr(line.rfind('\t') + 1), OptionsReadBy(row));
    start = end + 1;
  }
  // The loop checks only the lines that are there, so this catches a list that stops early.
  EXPECT_EQ(lines, CallTypeCount);
}

TEST_F(CliFiles, RenderedSamplesEqualTheFunctions) {
  // Static storage keeps the buffer off the stack and lets the lambdas below name it without a
  // capture. With a capture they would not convert to the Render pointer.
  static SampleBuffer buffer;
  static BitStream stream;
  struct Row {
    const char* Name;
    std::vector<std::string> Args;
    std::int32_t (*Render)();
    std::int32_t Count;  // 40 samples a bit, 48000 a second
  };
  // The counts follow from the rates: the distress call's 21600 samples are 540 bits, the
  // dotting's 40960 are 1024 bits, and 1.5 seconds of tone are 72000. Rows without --amplitude or
  // --seconds expect 0.7 and four seconds, which pins the program's defaults. "-1" also shows that
  // a value may begin with a dash.
  const Row rows[] = {
      {"distress call",
       {"render", "1", "--utc", "12:34"},
       [] {
         return RenderBitStream(PrepareCall(CallType::AlertDistressRt, Defaults(), At1234).Bits,
                                0.7, buffer);
       },
       21600},
      {"relay at half scale",
       {"render", "5", "--utc", "12:34", "--amplitude", "0.5"},
       [] {
         return RenderBitStream(PrepareCall(CallType::RelayIndividualRt, Defaults(), At1234).Bits,
                                0.5, buffer);
       },
       31200},
      {"routine call, inverted",
       {"render", "RoutineIndividual", "--to", "247365000", "--channel", "6", "--amplitude", "-1"},
       [] {
         MessageDetails d = Defaults();
         CopyField(d.CalledId, "247365000");
         CopyField(d.Channel, "6");
         return RenderBitStream(PrepareCall(CallType::RoutineIndividual, d, At1234).Bits, -1.0,
                                buffer);
       },
       25600},
      {"automatic VHF request",
       {"render", "32", "--number", "0012345678901234"},
       [] {
         MessageDetails d = Defaults();
         CopyField(d.Number, "0012345678901234");
         return RenderBitStream(PrepareCall(CallType::AutoVhfRequest, d, At1234).Bits, 0.7, buffer);
       },
       30400},
      {"tone 1300", {"tone", "1300"}, [] { return RenderTone(1300.0, 4.0, 0.7, buffer); }, 192000},
      {"tone 2100 for 1.5 s at full scale",
       {"tone", "2100", "--seconds", "1.5", "--amplitude", "1"},
       [] { return RenderTone(2100.0, 1.5, 1.0, buffer); },
       72000},
      {"dotting", {"dotting"}, [] { return RenderDotting(0.7, stream, buffer); }, 40960},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const std::int32_t count = r.Render();
    ASSERT_EQ(count, r.Count);
    // Takes exactly `count` samples, because the shared buffer may still hold the tail of a longer
    // row before this one: the dotting's 40960 follow a tone of 72000.
    const std::vector<std::int16_t> expected(buffer.Samples, buffer.Samples + count);

    std::vector<std::string> raw = r.Args;
    raw.insert(raw.end(), {"-o", "-"});
    const Result stdoutRun = RunCli(raw);
    // "-" without --format means raw samples with no header, so the bytes compare directly with
    // the rendered samples.
    ASSERT_EQ(stdoutRun.Status, 0) << stdoutRun.Err;
    EXPECT_EQ(Raw(stdoutRun.Out), expected);

    const std::string wav = Path("signal.wav");
    std::vector<std::string> file = r.Args;
    file.insert(file.end(), {"-o", wav});
    ASSERT_EQ(RunCli(file).Status, 0);
    SF_INFO info;
    EXPECT_EQ(ReadWav(wav, info), expected);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const std::string rawFile = Path("signal.s16");
    std::vector<std::string> forced = r.Args;
    forced.insert(forced.end(), {"--format", "raw", "-o", rawFile});
    ASSERT_EQ(RunCli(forced).Status, 0);
    EXPECT_EQ(Raw(ReadFile(rawFile)), expected);

    std::vector<std::string> wavOut = r.Args;
    wavOut.insert(wavOut.end(), {"--format", "wav", "-o", "-"});
    // A WAV header states the length of the data, and a pipe cannot be rewound to fill it in
    // later. Equal bytes show that the header sent down the pipe is already complete.
    EXPECT_EQ(RunCli(wavOut).Out, ReadFile(wav));

    // A path ending in .raw or .s16 implies raw, as - does; --format still overrides it.
    for (const char* name : {"signal.raw", "SIGNAL.S16"}) {
      // The upper-case name shows that the ending is matched without regard to case.
      const std::string implied = Path(name);
      std::vector<std::string> byName = r.Args;
      byName.insert(byName.end(), {"-o", implied});
      ASSERT_EQ(RunCli(byName).Status, 0);
      EXPECT_EQ(Raw(ReadFile(implied)), expected) << name;
    }
    std::vector<std::string> wavByFormat = r.Args;
    wavByFormat.insert(wavByFormat.end(), {"--format", "wav", "-o", Path("wav.raw")});
    ASSERT_EQ(RunCli(wavByFormat).Status, 0);
    EXPECT_EQ(ReadFile(Path("wav.raw")), ReadFile(wav));
  }
}

// A tone file is as long as --seconds asks, beyond the four seconds that play holds, and
// begins with the very samples of the played tone.
TEST_F(CliFiles, ToneFilesAreAsLongAsAsked) {
  static SampleBuffer buffer;
  // The four-second tone is the reference: `played` is 192000 samples, and both files below are
  // longer, 480000 and 2880000.
  const std::int32_t played = RenderTone(1700.0, 4.0, 0.7, buffer);
  for (const char* seconds : {"10", "60"}) {
    SCOPED_TRACE(seconds);
    const std::string wav = Path("long.wav");
    ASSERT_EQ(RunCli({"tone", "1700", "--seconds", seconds, "-o", wav}).Status, 0);
    SF_INFO info;
    const std::vector<std::int16_t> samples = ReadWav(wav, info);
    // An ASSERT, as the lines below index by these sizes and would run past the end of a shorter
    // file.
    ASSERT_EQ(samples.size(),
              static_cast<std::size_t>(std::stoi(seconds) * ProgramSampleFormat.RateHz));
    EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.begin() + played),
              std::vector<std::int16_t>(buffer.Samples, buffer.Samples + played));
    // The phase comes from the index, so the tone goes on as it began: 1700 Hz repeats
    // every 480 samples (to the rounding of a large phase).
    for (std::size_t i = samples.size() - 480; i < samples.size(); ++i) {
      // In 480 samples 1700 Hz makes 17 whole cycles, so sample i matches sample i % 480 of the
      // start. ASSERT stops at the first mismatch and spares the log hundreds of lines.
      ASSERT_NEAR(samples[i], buffer.Samples[i % 480], 1) << i;
    }
  }
}

// Under a file-size limit the write fails part-way: the file that was there stays as it
// was, no partial file is left, and the one line names the path.
TEST_F(CliFiles, AFailedWriteLeavesAnExistingFileAsItWas) {
  const std::string wav = Path("out.wav");
  const std::string old = "the recording that was here before\n";
  const struct {
    const char* Name;
    std::vector<std::string> Args;
  } rows[] = {
      {"call", {"render", "1", "--utc", "12:34", "-o", wav}},
      {"tone", {"tone", "1300", "-o", wav}},
      {"raw dotting", {"dotting", "--format", "raw", "-o", wav}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Written afresh for each row, so one row's damage does not carry over to the next.
    std::ofstream(wav, std::ios::binary) << old;
    ChildSetup limited;
    // The limit is in bytes and well below each output: the distress call is 43200 bytes of
    // samples, the dotting 81920 and the tone 384000. The write therefore starts and then fails on
    // the way.
    limited.FileSizeLimit = 8192;
    const Result r = RunCli(row.Args, limited);
    // Past the limit the kernel sends SIGXFSZ, which ends a program that neither ignores nor
    // handles it, and Status would then be -1. Status 1 means that the failure came back as an
    // ordinary write error and was reported.
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kovra-dsc-cli: " + EchoArgument(wav) + ": File too large\n");
    const std::string now = ReadFile(wav);
    // Compared inside EXPECT_TRUE so that a failure prints a size and not thousands of bytes of
    // sound.
    EXPECT_TRUE(now == old) << "the file now holds " << now.size() << " bytes";
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.wav"});
  }
}

// On Linux /dev/full accepts being opened and fails each write with "No space left on device". The
// symbols row matters for its shortness: a buffered stream may hold one line until it is flushed,
// so the error can first appear at the very end of the run.
TEST_F(CliFiles, AFullDeviceExitsOne) {
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    const char* Stdout;
  } rows[] = {
      {"raw samples on standard output", {"dotting", "-o", "-"}, "/dev/full"},
      {"WAV on standard output", {"tone", "1300", "--format", "wav", "-o", "-"}, "/dev/full"},
      {"WAV to the device by name", {"render", "1", "-o", "/dev/full"}, nullptr},
      {"symbols", {"symbols", "1"}, "/dev/full"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ChildSetup options;
    // Left empty, OutputPath makes RunCli use a pipe. The check also keeps a null pointer out of
    // the string.
    if (row.Stdout != nullptr) options.OutputPath = row.Stdout;
    const Result r = RunCli(row.Args, options);
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(IsOneLine(r.Err)) << r.Err;
    EXPECT_NE(r.Err.find("No space left on device"), std::string::npos) << r.Err;
  }
}

TEST_F(CliFiles, AMissingFolderExitsOneNamingThePath) {
  const std::string path = Path("missing/dir/out.wav");
  const Result r = RunCli({"dotting", "-o", path});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "kovra-dsc-cli: " + EchoArgument(path) + ": No such file or directory\n");
  // The empty folder shows that the program did not create "missing" or "missing/dir" on the way
  // to its error.
  EXPECT_TRUE(Entries().empty());
}

// A link keeps pointing where it did and its file gets the samples; a device or a pipe
// named by -o is written as it is.
TEST_F(CliFiles, LinksDevicesAndPipesAreWrittenThrough) {
  // The reference bytes need --format wav, because "-" alone would give raw samples.
  const std::string wav = RunCli({"dotting", "--format", "wav", "-o", "-"}).Out;
  ASSERT_FALSE(wav.empty());
  const std::string target = Path("target.wav");
  const std::string link = Path("link.wav");
  // A relative target is resolved from the folder that holds the link, not from the folder the
  // child runs in, so "target.wav" is the file beside the link.
  std::filesystem::create_symlink("target.wav", link);
  // The order matters: the first pass needs the target absent and creates it, and the second puts
  // older contents there to be replaced.
  for (const bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists ? "a link to a file" : "a link to no file");
    if (targetExists) std::ofstream(target, std::ios::binary) << "older samples";
    ASSERT_EQ(RunCli({"dotting", "-o", link}).Status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(ReadFile(target) == wav);
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"link.wav", "target.wav"}));
  }
  // Unlike "-", this is a path like any other, and its name does not end in .raw or .s16, so what
  // comes down the pipe is a WAV file.
  const Result pipe = RunCli({"dotting", "-o", "/dev/stdout"});
  EXPECT_EQ(pipe.Status, 0) << pipe.Err;
  EXPECT_TRUE(pipe.Out == wav);
}

// A new file has the permissions of a new file under the caller's umask; a file that is
// replaced keeps its permissions and, where the user may give it, its owner, as it would
// have had it been written in place.
TEST_F(CliFiles, ANewFileTakesTheUmaskAndAReplacedOneKeepsItsMode) {
  const std::string wav = Path("out.wav");
  for (const int mask : {022, 027, 077}) {
    SCOPED_TRACE(mask);
    // The file has to be gone before each run, or the program would keep the mode left by the mask
    // before.
    std::filesystem::remove(wav);
    ChildSetup options;
    options.Umask = mask;
    ASSERT_EQ(RunCli({"dotting", "-o", wav}, options).Status, 0);
    struct stat st {};
    ASSERT_EQ(stat(wav.c_str(), &st), 0);
    // Worked out: 022 gives 0644, 027 gives 0640 and 077 gives 0600.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~unsigned(mask));
  }
  const std::string target = Path("target.wav");
  std::filesystem::create_symlink("target.wav", Path("link.wav"));
  // The modes are chosen to differ from what the umask would give a new file. Under 077 a new file
  // would be 0600 where the row wants 0644, and under 022 it would be 0644 where the others want
  // 0600, 0660 and 0640. A replacement that took a new file's mode would fail each row.
  const struct {
    const char* Name;
    std::string Path;
    mode_t Mode;
    int Umask;
  } rows[] = {
      {"a private file", wav, 0600, 022},
      {"a file others read, under a private umask", wav, 0644, 077},
      {"a group's file", wav, 0660, 022},
      {"the file a link names", Path("link.wav"), 0640, 022},
  };
  // A file of another user's, as root replaces it, stays theirs.
  const bool asRoot = geteuid() == 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // For the link's row the mode, the owner and the contents to check are those of the file it
    // points to.
    const std::string file = row.Path == wav ? wav : target;
    std::ofstream(file, std::ios::binary) << "older samples";
    // Set with chmod because the mode of a file that the stream creates is cut by the test's own
    // umask, and one that exists keeps its old mode.
    ASSERT_EQ(chmod(file.c_str(), row.Mode), 0);
    // Giving a file to another user takes root, so without it the rows check the mode alone.
    if (asRoot) {
      ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    ChildSetup options;
    options.Umask = row.Umask;
    const Result r = RunCli({"dotting", "-o", row.Path}, options);
    ASSERT_EQ(r.Status, 0) << r.Err;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The wider mask takes in the set-user, set-group and sticky bits, so a replacement that
    // gained one of them would fail as well.
    EXPECT_EQ(st.st_mode & 07777, row.Mode);
    EXPECT_NE(ReadFile(file), "older samples");
    if (asRoot) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.wav", "out.wav", "target.wav"}));
}

// A link to no file gets its file as a regular file does, written whole under a new name
// beside it: a write that fails part-way leaves no file, and the link as it was.
TEST_F(CliFiles, AFailedWriteThroughALinkToNoFileLeavesNothing) {
  // The target lies in a folder other than the link's, so the new file's temporary name belongs in
  // "small". Entries() looks inside folders, and a leftover there would be listed as "small/...".
  std::filesystem::create_directory(Path("small"));
  const std::string link = Path("dl.wav");
  std::filesystem::create_symlink("small/target.wav", link);
  ChildSetup limited;
  limited.FileSizeLimit = 8192;
  const Result r = RunCli({"tone", "1000", "-o", link}, limited);
  EXPECT_EQ(r.Status, 1);
  // The message names the path as it was given, the link, and not the target that it leads to.
  EXPECT_EQ(r.Err, "kovra-dsc-cli: " + EchoArgument(link) + ": File too large\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dl.wav", "small"}));
  EXPECT_EQ(std::filesystem::read_symlink(link), "small/target.wav");
}

// In a sticky folder that everyone may write, as /tmp is, a link is followed only when it
// is the user's own or the folder owner's, as the kernel's protected links allow: another
// user's link there is refused, whichever file it names, and nothing is written.
TEST_F(CliFiles, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  // The rows need only an owner that differs from root's 0.
  constexpr uid_t Other = 65534;
  const std::string shared = Path("shared");
  const std::string kept = "the recording that was here before\n";
  // Root runs the program, so owner 0 stands for "my own". The row through "theirs.wav" makes a
  // chain whose first link is the user's own and whose second is not, so each link on the way has
  // to be checked, not just the one named. The last row has the same owners as the first and
  // differs in the sticky bit, which alone turns refusal into following.
  const struct {
    const char* Name;
    mode_t FolderMode;
    uid_t FolderOwner;
    uid_t LinkOwner;
    const char* Names;  // relative to the folder
    bool Followed;
  } rows[] = {
      {"another user's link to a file", 01777, 0, Other, "../victim.wav", false},
      {"another user's link to no file", 01777, 0, Other, "../created.wav", false},
      {"my own link", 01777, 0, 0, "../victim.wav", true},
      {"my own link to another user's link", 01777, 0, 0, "theirs.wav", false},
      {"the folder owner's link", 01777, Other, Other, "../victim.wav", true},
      {"another user's link in a folder that is not sticky", 0777, 0, Other, "../victim.wav",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // The folder is rebuilt for each row, since its mode and owner change and creating a link
    // fails where one exists.
    std::filesystem::remove_all(shared);
    std::filesystem::remove(Path("created.wav"));
    std::filesystem::create_directory(shared);
    // A separate chmod is needed because the umask would cut the write permissions from a folder
    // as it is created.
    ASSERT_EQ(chmod(shared.c_str(), row.FolderMode), 0);
    ASSERT_EQ(chown(shared.c_str(), row.FolderOwner, 0), 0);
    // Restored for each row, because the rows that follow their link overwrite it.
    std::ofstream(Path("victim.wav"), std::ios::binary) << kept;
    const std::string theirs = Path("shared/theirs.wav");
    std::filesystem::create_symlink("../victim.wav", theirs);
    // lchown changes the link itself. chown would go through it and give away victim.wav instead.
    ASSERT_EQ(lchown(theirs.c_str(), Other, Other), 0);
    const std::string link = Path("shared/x.wav");
    std::filesystem::create_symlink(row.Names, link);
    ASSERT_EQ(lchown(link.c_str(), row.LinkOwner, row.LinkOwner), 0);
    // Taken after the setup is complete, so a refused run can be held to adding nothing, neither
    // created.wav nor a temporary file.
    const std::vector<std::string> before = Entries();
    const Result r = RunCli({"dotting", "-o", link});
    if (row.Followed) {
      EXPECT_EQ(r.Status, 0) << r.Err;
      // The followed rows lead to victim.wav, so its old text being gone shows that the samples
      // went through the link.
      EXPECT_NE(ReadFile(Path("victim.wav")), kept);
      continue;
    }
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kovra-dsc-cli: " + EchoArgument(link) +
                         ": a link of another user in a shared sticky folder, not followed\n");
    EXPECT_EQ(ReadFile(Path("victim.wav")), kept);
    EXPECT_EQ(Entries(), before);
  }
}

}  // namespace

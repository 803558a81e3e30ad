// kovra-dsc-cli as scripts call it: its output, its files and its exit status.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "encoding/bit_stream.h"
#include "encoding/call_composer.h"
#include "encoding/transmit_sequence.h"
#include "encoding/utc_source.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  return text;
}

// Runs the command line with `args`; standard error goes to a file so that neither pipe
// can fill up while the other is read.
Result RunCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = KOVRA_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  char errPath[] = "/tmp/kovra-cli-test-XXXXXX";
  const int errFd = mkstemp(errPath);
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(errFd, 2);
    close(out[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  Result r;
  r.out = ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  lseek(errFd, 0, SEEK_SET);
  r.err = ReadAll(errFd);
  close(errFd);
  unlink(errPath);
  return r;
}

std::string Joined(const DscSymbol* s, int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += (i ? " " : "") + std::to_string(s[i]);
  return line + "\n";
}

UtcTime At1234() { return UtcTime{12, 34, 0}; }

// Picks `type` from the defaults at 12:34 in-process, as the dialog would.
CallSymbols PickDefaults(int type) {
  MessageDetails d{};
  ResetMessageDetails(d);
  SetUtcSource(At1234);
  const CallSymbols call = ComposeCall(static_cast<CallType>(type), d);
  SetUtcSource(nullptr);
  BuildTransmitSequence(call.Symbols, call.Count);
  BuildBitStream(TheTransmitSequence());
  return call;
}

std::vector<std::int16_t> Raw(const std::string& bytes) {
  std::vector<std::int16_t> s(bytes.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return s;
}

std::vector<std::int16_t> ReadWav(const std::string& path, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return {};
  std::vector<std::int16_t> s(static_cast<std::size_t>(info.frames));
  sf_read_short(f, s.data(), info.frames);
  sf_close(f);
  return s;
}

std::vector<std::int16_t> Buffer(std::int32_t count) {
  return {TheSampleBuffer().Samples, TheSampleBuffer().Samples + count};
}

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kovra-cli-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST(Cli, SymbolsSequenceAndBitsOfEveryCallType) {
  for (int type = 1; type <= CallTypeCount; ++type) {
    SCOPED_TRACE(type);
    const CallSymbols call = PickDefaults(type);
    const std::string n = std::to_string(type);
    EXPECT_EQ(RunCli({"symbols", n, "--utc", "12:34"}).out, Joined(call.Symbols, call.Count));
    const TransmitSequence& seq = TheTransmitSequence();
    EXPECT_EQ(RunCli({"sequence", n, "--utc", "12:34"}).out, Joined(seq.Symbols, seq.Length));
    std::string bits;
    for (int i = 0; i < TheCurrentBitStream().Count; ++i) bits += char('0' + TheCurrentBitStream().Bits[i]);
    const Result r = RunCli({"bits", DescribeCallType(static_cast<CallType>(type))->Enumerator,
                          "--utc=12:34"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, bits + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Cli, DetailsAsTyped) {
  struct Row {
    std::vector<std::string> args;
    const char* symbols;
  };
  const Row rows[] = {
      {{"symbols", "1", "--utc", "00:05", "--lat", "5::N", "--lon", "7:3:W"},
       "112 112 12 34 56 78 90 107 10 50 0 7 3 0 5 100 127 59 127 127\n"},
      {{"symbols", "alertdistressrt", "--utc", "12:34", "--self-id", "1234567895"},
       "112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127\n"},
      {{"symbols", "1", "--utc", "12:34", "--nature", "Sinking"},
       "112 112 12 34 56 78 90 105 23 40 0 18 0 12 34 100 127 3 127 127\n"},
      {{"symbols", "1", "--utc", "12:34", "--nature", "5"},
       "112 112 12 34 56 78 90 105 23 40 0 18 0 12 34 100 127 3 127 127\n"},
      {{"symbols", "8", "--utc", "12:34", "--area", "1:N:2:W:3:4"},
       "102 102 10 10 2 3 4 112 12 34 56 78 90 112 98 76 54 32 10 107 23 40 0 18 0 12 34 100 127 "
       "32 127 127\n"},
      {{"symbols", "1", "--utc", "12:34", "--area", "-1:N:2:W:3:4"},  // call 1 reads no area
       "112 112 12 34 56 78 90 107 23 40 0 18 0 12 34 100 127 1 127 127\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args[3] + " " + (r.args.size() > 4 ? r.args[4] : ""));
    const Result result = RunCli(r.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, r.symbols);
  }
}

TEST_F(TempDir, RefusalsExitTwoWithOneLineAndWriteNothing) {
  struct Row {
    std::vector<std::string> args;
    const char* names;  // what the message must name
  };
  const Row rows[] = {
      {{"--self-id", "12345678"}, "Self ID"},
      {{"--self-id", "12345678a"}, "Self ID"},
      {{"--self-id", "12345678901"}, "--self-id"},
      {{"--distress-id", "98765432x"}, "Distress ID"},
      {{"--mmsi", " 13579246"}, "MMSI"},
      {{"--lat", "-5:00:S"}, "Latitude degrees"},
      {{"--lat", "5:+1:S"}, "Latitude minutes"},
      {{"--lon", "-18:00:E"}, "Longitude degrees"},
      {{"--lon", "018:-1:E"}, "Longitude minutes"},
      {{"--lat", "123:00:S"}, "--lat"},
      {{"--lat", "12:00:X"}, "--lat"},
      {{"--lat", "12:00"}, "--lat"},
      {{"--nature", "12"}, "--nature"},
      {{"--nature", "sinking"}, "--nature"},
      {{"--utc", "24:00"}, "--utc"},
      {{"--utc", "12:60"}, "--utc"},
      {{"--utc", "1234"}, "--utc"},
      {{"--seconds", "2"}, "--seconds"},
      {{"--bogus", "1"}, "--bogus"},
      {{"--utc"}, "--utc"},
  };
  const std::string wav = Path("out.wav");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args[0] + (r.args.size() > 1 ? " " + r.args[1] : ""));
    std::vector<std::string> args = {"render", "5", "-o", wav};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const Result result = RunCli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(r.names), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_FALSE(std::filesystem::exists(wav));
  }
  // The area is read only by the geographic-area call.
  const Result area = RunCli({"symbols", "8", "--area", "22:S:-16:E:12:16"});
  EXPECT_EQ(area.status, 2);
  EXPECT_NE(area.err.find("NW Corner Lon"), std::string::npos);
}

TEST(Cli, UsageErrors) {
  const std::vector<std::vector<std::string>> rows = {
      {},
      {"frobnicate"},
      {"symbols"},
      {"symbols", "0"},
      {"symbols", "14"},
      {"symbols", "NoSuchCall"},
      {"symbols", "1", "2"},
      {"render", "1"},
      {"tone", "-o", "-"},
      {"tone", "abc", "-o", "-"},
      {"tone", "1300", "--seconds", "0", "-o", "-"},
      {"tone", "1300", "--amplitude", "nan", "-o", "-"},
      {"play", "tone"},
      {"play", "1", "--level", "65536"},
      {"play", "1", "--level", "-1"},
      {"play", "dotting", "--amplitude", "0.5"},
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const Result r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.out, "");
  }
}

TEST(Cli, HelpAndVersion) {
  for (const char* sub : {"symbols", "sequence", "bits", "render", "tone", "dotting", "play"}) {
    const Result r = RunCli({sub, "--help"});
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_NE(r.out.find(std::string("kovra-dsc-cli ") + sub), std::string::npos) << sub;
  }
  EXPECT_EQ(RunCli({"--help"}).status, 0);
  const Result v = RunCli({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("kovra-dsc-cli ", 0), 0u);
}

TEST_F(TempDir, RenderedSamplesEqualTheFunctions) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::int32_t (*render)();
    std::int32_t count;
  };
  const Row rows[] = {
      {"call 1", {"render", "1", "--utc", "12:34"},
       [] {
         PickDefaults(1);
         return RenderCurrentBitStream(0.7);
       },
       21600},
      {"call 5 at half scale", {"render", "5", "--utc", "12:34", "--amplitude", "0.5"},
       [] {
         PickDefaults(5);
         return RenderCurrentBitStream(0.5);
       },
       31200},
      {"tone 1300", {"tone", "1300"}, [] { return RenderTone(1300.0, 4.0, 0.7); }, 192000},
      {"tone 2100 for 1.5 s", {"tone", "2100", "--seconds", "1.5"},
       [] { return RenderTone(2100.0, 1.5, 0.7); }, 72000},
      {"dotting", {"dotting"}, [] { return RenderDotting(0.7); }, 40960},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::int32_t count = r.render();
    ASSERT_EQ(count, r.count);
    const std::vector<std::int16_t> expected = Buffer(count);

    std::vector<std::string> raw = r.args;
    raw.insert(raw.end(), {"-o", "-"});
    const Result stdoutRun = RunCli(raw);
    ASSERT_EQ(stdoutRun.status, 0) << stdoutRun.err;
    EXPECT_EQ(Raw(stdoutRun.out), expected);

    const std::string wav = Path("signal.wav");
    std::vector<std::string> file = r.args;
    file.insert(file.end(), {"-o", wav});
    ASSERT_EQ(RunCli(file).status, 0);
    SF_INFO info;
    EXPECT_EQ(ReadWav(wav, info), expected);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const std::string rawFile = Path("signal.s16");
    std::vector<std::string> forced = r.args;
    forced.insert(forced.end(), {"--format", "raw", "-o", rawFile});
    ASSERT_EQ(RunCli(forced).status, 0);
    std::ifstream in(rawFile, std::ios::binary);
    EXPECT_EQ(Raw(std::string(std::istreambuf_iterator<char>(in), {})), expected);
  }
}

TEST_F(TempDir, UnwritablePathExitsOne) {
  const Result r = RunCli({"dotting", "-o", Path("missing/dir/out.wav")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing/dir/out.wav"), std::string::npos);
}

}  // namespace

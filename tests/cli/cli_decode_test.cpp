// kovra-dsc-cli decode and render's impairments, the real binary in a child process: every
// call type round trip, sound files at other rates and with other channels, one line naming
// the file for each bad input, and a call cut off left unreported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/argument_echo.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"

namespace {

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  return text;
}

// Runs the command line with `args`, standard input from `input` (a path; "" for
// /dev/null); standard error goes to a file so that neither pipe can fill up.
Result Cli(const std::vector<std::string>& args, const std::string& input = "") {
  std::string program = KOVRA_CLI_PATH;
  std::vector<std::string> copies = args;
  std::vector<char*> argv = {program.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  char errPath[] = "/tmp/kovra-decode-test-XXXXXX";
  const int errFd = mkstemp(errPath);
  const std::string in = input.empty() ? "/dev/null" : input;
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    dup2(inFd, 0);
    dup2(out[1], 1);
    dup2(errFd, 2);
    close(out[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  Result r;
  r.Out = ReadAll(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  lseek(errFd, 0, SEEK_SET);
  r.Err = ReadAll(errFd);
  close(errFd);
  unlink(errPath);
  return r;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes `channels` interleaved channels of `frames` frames into a sound file of `format`.
void WriteSound(const std::string& path, int format, int rate, int channels,
                const std::vector<std::int16_t>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_writef_short(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size()) / channels);
  sf_close(f);
}

constexpr UtcTime At1234{12, 34, 0};

MessageDetails Defaults() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return d;
}

// The call modulated at `rate` samples per second, after `leadS` of silence.
std::vector<std::int16_t> CallAt(CallType type, double rate, double leadS) {
  const PreparedCall call = PrepareCall(type, Defaults(), At1234);
  const auto lead = static_cast<std::size_t>(std::lround(leadS * rate));
  std::vector<std::int16_t> samples(
      lead + static_cast<std::size_t>(std::lround(rate * call.Bits.Count / BitRate)) + 1);
  ModulateFsk(call.Bits.Bits, call.Bits.Count, CentreHz, ZeroDeviationHz, OneDeviationHz, rate,
              BitRate, 0.5, samples.data() + lead);
  return samples;
}

std::string SymbolsOf(CallType type) {
  const PreparedCall call = PrepareCall(type, Defaults(), At1234);
  std::string line;
  for (int i = 0; i < call.Symbols.Count; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(call.Symbols.Symbols[i]);
  }
  return line + "\n";
}

// The number after "key": in a JSON line.
double JsonNumber(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::atof(json.c_str() + at + key.size() + 3);
}

class CliDecode : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kovra-decode-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// render X -o - | decode - --format symbols prints what symbols X prints.
TEST_F(CliDecode, EveryCallTypeComesBackAsItsSymbols) {
  const std::string raw = Path("call.s16");
  for (const CallCatalogueRow& row : CallCatalogue) {
    SCOPED_TRACE(row.Enumerator);
    const Result render =
        Cli({"render", row.Enumerator, "--utc", "12:34", "--format", "raw", "-o", raw});
    ASSERT_EQ(render.Status, 0) << render.Err;
    const Result decode = Cli({"decode", "-", "--format", "symbols"}, raw);
    EXPECT_EQ(decode.Status, 0) << decode.Err;
    EXPECT_EQ(decode.Err, "");
    EXPECT_EQ(decode.Out, Cli({"symbols", row.Enumerator, "--utc", "12:34"}).Out);
  }
}

// A call at 10 dB after half a second of noise, as each format prints it. The offset is the
// dot pattern's start, which the receiver finds to well within a bit.
TEST_F(CliDecode, AnImpairedCallInEveryFormat) {
  const std::string wav = Path("call.wav");
  const Result render =
      Cli({"render", "TestCall", "--to", "003669928", "--self-id", "003669901", "--snr", "10",
           "--seed", "7", "--lead", "0.5", "--tail", "0.3", "--tone-balance", "2", "-o", wav});
  ASSERT_EQ(render.Status, 0) << render.Err;
  EXPECT_EQ(Cli({"decode", wav}).Out,
            "Test call from 003669901 to 003669928, safety, acknowledgement requested\n");
  EXPECT_EQ(Cli({"decode", wav, "--format", "nmea"}).Out, "$CDDSC,20,0036699010,08,18,26,,,,,R,*28\r\n");
  const Result json = Cli({"decode", wav, "--format", "json"});
  EXPECT_EQ(json.Status, 0) << json.Err;
  EXPECT_NEAR(JsonNumber(json.Out, "offset_s"), 0.5, 1.0 / BitRate);
  EXPECT_NEAR(JsonNumber(json.Out, "sample"), 24000, 40);
  // The impairments put the call 10 dB above the noise; the estimate is within a few dB.
  EXPECT_NEAR(JsonNumber(json.Out, "snr_db"), 10.0, 3.0);
  EXPECT_EQ(json.Out.find('\n'), json.Out.size() - 1);
}

struct FileRow {
  const char* Name;
  int Format;
  int Rate;
  int Channels;
  int CallChannel;  // where the call is; the others are silent
};

// Rates a receiver delivers, from a sound card's lowest to an SDR's, each made by the
// modulator itself at that rate, so that only decode's resampling stands between.
const FileRow FileRows[] = {
    {"WavAt8000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0},
    {"WavAt11025", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, 0},
    {"WavAt44100", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0},
    {"WavAt96000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 96000, 1, 0},
    {"WavAt288000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 288000, 1, 0},
    {"WavAt384000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 384000, 1, 0},
    {"FlacAt22050", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 0},
    {"StereoCallOnTheRight", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 1},
    {"FourChannelsCallOnTheLast", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 4, 3},
};

TEST_F(CliDecode, SoundFilesAtOtherRatesAndWithMoreChannels) {
  constexpr double LeadS = 0.25;
  for (const FileRow& row : FileRows) {
    SCOPED_TRACE(row.Name);
    const std::vector<std::int16_t> call = CallAt(CallType::RoutineIndividual, row.Rate, LeadS);
    std::vector<std::int16_t> frames(call.size() * static_cast<std::size_t>(row.Channels), 0);
    for (std::size_t i = 0; i < call.size(); ++i) {
      frames[i * static_cast<std::size_t>(row.Channels) + static_cast<std::size_t>(row.CallChannel)] = call[i];
    }
    const std::string path = Path("call.snd");
    WriteSound(path, row.Format, row.Rate, row.Channels, frames);
    const std::string index = std::to_string(row.CallChannel);
    const Result json = Cli({"decode", path, "--channel-index", index, "--format", "json"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_NE(json.Out.find("\"type\":\"RoutineIndividual\""), std::string::npos) << json.Out;
    // At the input's own rate, to within a bit of the lead.
    EXPECT_NEAR(JsonNumber(json.Out, "sample"), LeadS * row.Rate, row.Rate / BitRate);
    EXPECT_EQ(Cli({"decode", path, "--channel-index", index, "--format", "symbols"}).Out,
              SymbolsOf(CallType::RoutineIndividual));
    if (row.Channels == 1 && row.Format == (SF_FORMAT_WAV | SF_FORMAT_PCM_16)) {
      // The same samples raw on standard input at that rate.
      std::string bytes;
      for (const std::int16_t s : call) {
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xff);
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
      }
      const std::string raw = Path("call.s16");
      WriteBytes(raw, bytes);
      EXPECT_EQ(Cli({"decode", "-", "--rate", std::to_string(row.Rate), "--format", "symbols"}, raw).Out,
                SymbolsOf(CallType::RoutineIndividual));
    }
    if (row.CallChannel != 0) {
      const Result first = Cli({"decode", path});
      EXPECT_EQ(first.Status, 0);
      EXPECT_EQ(first.Out, "") << "a silent first channel holds no call";
    }
  }
}

struct BadInputRow {
  const char* Name;
  void (*Make)(const std::string& path);
  std::vector<std::string> Options;
  std::string Problem;
};

void WriteRendered(const std::string& path) {
  ASSERT_EQ(Cli({"render", "TestCall", "-o", path}).Status, 0);
}

const BadInputRow BadInputRows[] = {
    {"NotSound", [](const std::string& p) { WriteBytes(p, "Test call from 003669901\n"); }, {},
     "no sound file that libsndfile reads (format not recognised)"},
    {"TruncatedWav",
     [](const std::string& p) {
       WriteRendered(p);
       std::filesystem::resize_file(p, 20000);
     },
     {}, "truncated WAV file: its header gives 51200 bytes of samples, the file holds 19956"},
    {"Empty", [](const std::string& p) { WriteBytes(p, ""); }, {}, "empty file"},
    {"Missing", [](const std::string&) {}, {}, "No such file or directory"},
    {"AFolder", [](const std::string& p) { std::filesystem::create_directory(p); }, {},
     "Is a directory"},
    {"RateTooLow",
     [](const std::string& p) { WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000, 1, std::vector<std::int16_t>(400)); },
     {}, "4000 samples per second; decode takes 8000 to 384000"},
    {"RateTooHigh",
     [](const std::string& p) { WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 768000, 1, std::vector<std::int16_t>(400)); },
     {}, "768000 samples per second; decode takes 8000 to 384000"},
    {"TooManyChannels",
     [](const std::string& p) { WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 65, std::vector<std::int16_t>(650)); },
     {}, "65 channels; decode takes 1 to 64"},
    {"NoSuchChannel", WriteRendered, {"--channel-index", "1"}, "has 1 channel, no channel index 1"},
};

TEST_F(CliDecode, ABadInputExitsOneWithOneLineNamingTheFile) {
  for (const BadInputRow& row : BadInputRows) {
    SCOPED_TRACE(row.Name);
    const std::string path = Path(row.Name);
    row.Make(path);
    std::vector<std::string> args = {"decode", path};
    args.insert(args.end(), row.Options.begin(), row.Options.end());
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kovra-dsc-cli: " + EchoArgument(path) + ": " + row.Problem + "\n");
    EXPECT_EQ(r.Out, "");
  }
}

// Cut anywhere before its ECC's last copy, a call does not check; the whole one does.
TEST_F(CliDecode, ACallCutOffIsNotReported) {
  const std::string raw = Path("call.s16");
  const std::string whole = Cli({"render", "TestCall", "-o", "-"}).Out;
  struct Row {
    const char* Name;
    double Kept;  // of the rendered samples
  };
  const Row rows[] = {{"HalfTheCall", 0.5}, {"AllButItsLastTenth", 0.9}, {"Whole", 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto kept = static_cast<std::size_t>(static_cast<double>(whole.size()) * row.Kept);
    WriteBytes(raw, whole.substr(0, kept & ~std::size_t{1}));
    const Result r = Cli({"decode", "--format", "symbols"}, raw);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, row.Kept < 1.0 ? "" : SymbolsOf(CallType::TestCall).c_str());
  }
}

// Two calls in one input come out in their order, one record each.
TEST_F(CliDecode, CallsComeOutInTheOrderOfTheInput) {
  const std::string first = Cli({"render", "Polling", "--snr", "20", "--tail", "0.5", "-o", "-"}).Out;
  const std::string second = Cli({"render", "1", "--utc", "12:34", "--snr", "20", "--seed", "2", "-o", "-"}).Out;
  const std::string raw = Path("two.s16");
  WriteBytes(raw, first + second);
  const Result r = Cli({"decode", "-"}, raw);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "Polling from 123456789 to 234567890, routine, acknowledgement requested\n"
            "Distress (RT) from 123456789, undesignated distress, position 34°00'S 018°00'E, "
            "12:34 UTC\n");
}

// render with impairments writes what ApplyImpairments makes of the call; without any, the
// samples the sound card gets, and a seed alone changes nothing.
TEST_F(CliDecode, RenderWritesTheImpairedCall) {
  static SampleBuffer buffer;
  const std::int32_t n =
      RenderBitStream(PrepareCall(CallType::TestCall, Defaults(), At1234).Bits, 0.7, buffer);
  Impairments im;
  im.SnrDb = 6.0;
  im.Seed = 3;
  im.FrequencyOffsetHz = 12.5;
  im.RateErrorPpm = -80.0;
  im.ToneBalanceDb = -4.0;
  im.LeadS = 0.1;
  im.TailS = 0.2;
  std::vector<std::int16_t> want(static_cast<std::size_t>(ImpairedLength(n, im)));
  ASSERT_EQ(ApplyImpairments(buffer.Samples, n, im, want.data(), static_cast<std::int32_t>(want.size())),
            static_cast<std::int32_t>(want.size()));
  std::string bytes;
  for (const std::int16_t s : want) {
    bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xff);
    bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
  }
  const Result r = Cli({"render", "TestCall", "--utc", "12:34", "--snr", "6", "--seed", "3",
                        "--freq-offset", "12.5", "--rate-error", "-80", "--tone-balance", "-4",
                        "--lead", "0.1", "--tail", "0.2", "-o", "-"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(r.Out == bytes) << r.Out.size() << " bytes, want " << bytes.size();
  EXPECT_EQ(Cli({"render", "TestCall", "--utc", "12:34", "--seed", "3", "-o", "-"}).Out,
            Cli({"render", "TestCall", "--utc", "12:34", "-o", "-"}).Out);
}

}  // namespace

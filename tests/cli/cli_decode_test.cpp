// kovra-dsc-cli decode and render's impairments, the real binary in a child process: every
// call type round trip, sound files at other rates and with other channels, one line naming
// the file for each bad input, a call cut off left unreported, and the warning when render's
// noise clips.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/argument_echo.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/impairments.h"
#include "tests/cli/cli_run.h"

namespace {

using Result = CliRun;

// Runs the command line with `args`, standard input from `input` (a path; "" for
// /dev/null).
Result Cli(const std::vector<std::string>& args, const std::string& input = "") {
  ChildSetup setup;
  setup.Input = input;
  return RunCli(args, setup);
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
      lead + static_cast<std::size_t>(std::lround(rate * call.Bits.Count / VhfModem.BitRate)) + 1);
  ModulateFsk(call.Bits.Bits, call.Bits.Count, VhfModem.CentreHz, VhfModem.ZeroDeviationHz,
              VhfModem.OneDeviationHz, rate, VhfModem.BitRate, 0.5, samples.data() + lead);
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

// render X -o - | decode - --format symbols prints what symbols X prints, and --format nmea
// what nmea X prints.
TEST_F(CliDecode, EveryCallTypeComesBackAsItsSymbolsAndItsNmea) {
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
    const Result nmea = Cli({"nmea", row.Enumerator, "--utc", "12:34"});
    EXPECT_EQ(nmea.Status, 0) << nmea.Err;
    EXPECT_EQ(Cli({"decode", "-", "--format", "nmea"}, raw).Out, nmea.Out);
    EXPECT_EQ(nmea.Out.substr(0, 7), "$CDDSC,");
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
  EXPECT_NEAR(JsonNumber(json.Out, "offset_s"), 0.5, 1.0 / VhfModem.BitRate);
  EXPECT_NEAR(JsonNumber(json.Out, "sample"), 24000, 40);
  // The impairments put the call 10 dB above the noise; the estimate is within a few dB.
  EXPECT_NEAR(JsonNumber(json.Out, "snr_db"), 10.0, 3.0);
  EXPECT_EQ(json.Out.find('\n'), json.Out.size() - 1);
  // A call is the same record with --damaged, and says it is a call.
  EXPECT_EQ(Cli({"decode", wav, "--damaged"}).Out, Cli({"decode", wav}).Out);
  EXPECT_EQ(Cli({"decode", wav, "--damaged", "--format", "nmea"}).Out,
            "$CDDSC,20,0036699010,08,18,26,,,,,R,*28\r\n");
  const Result damaged = Cli({"decode", wav, "--damaged", "--format", "json"});
  EXPECT_EQ(damaged.Status, 0) << damaged.Err;
  EXPECT_EQ(damaged.Out, json.Out);
  EXPECT_NE(json.Out.find(",\"damaged\":false,\"undecodable\":false,\"doubtful_symbols\":[]}"),
            std::string::npos);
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
    {"WavAt12000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 12000, 1, 0},
    {"WavAt24000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 24000, 1, 0},
    {"WavAt44100", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0},
    {"WavAt48000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 0},
    {"WavAt96000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 96000, 1, 0},
    {"WavAt192000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 192000, 1, 0},
    {"WavAt288000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 288000, 1, 0},
    {"WavAt384000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 384000, 1, 0},
    {"FlacAt22050", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 0},
    {"StereoCallOnTheRight", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 1},
    {"FourChannelsCallOnTheLast", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 4, 3},
};

TEST_F(CliDecode, SoundFilesAtOtherRatesAndWithMoreChannels) {
  constexpr double LeadS = 0.25;
  // Where the receiver places the call at its own rate.
  {
    const std::vector<std::int16_t> call = CallAt(CallType::RoutineIndividual, SampleRateHz, LeadS);
    WriteSound(Path("call.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, ProgramSampleFormat.RateHz, 1, call);
  }
  const double CallS =
      JsonNumber(Cli({"decode", Path("call.wav"), "--format", "json"}).Out, "sample") / SampleRateHz;
  ASSERT_NEAR(CallS, LeadS, 1.0 / VhfModem.BitRate);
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
    // Where the call began in the input: the same instant at every rate, to a fifth of a bit
    // (the resampler's delay taken off; the receiver's estimate of a call's start moves by up
    // to 5 samples at its rate with the shape of the call's abrupt first edge), in the
    // input's own samples and in seconds.
    EXPECT_NEAR(JsonNumber(json.Out, "sample") / row.Rate, CallS, 0.2 / VhfModem.BitRate) << json.Out;
    // offset_s, to its four places, is that sample's time.
    EXPECT_NEAR(JsonNumber(json.Out, "offset_s"), JsonNumber(json.Out, "sample") / row.Rate,
                0.00005 + 0.5 / row.Rate + 1e-9)
        << json.Out;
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

// A sound file cut short anywhere after the bytes that name its kind, by a recording that
// was stopped or a copy that did not finish, is refused: exit 1 and one line saying so,
// also where the samples it holds are all the reader sees (libsndfile reads what is there
// of a PCM file without a word).
TEST_F(CliDecode, ATruncatedSoundFileExitsOneWithOneLine) {
  const struct {
    const char* Kind;  // as the message names it
    int Format;
    std::size_t Magic;  // bytes that tell the kind
  } rows[] = {
      {"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 12},
      {"WAV", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 12},
      {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 12},
      {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 12},
      {"AU", SF_FORMAT_AU | SF_FORMAT_PCM_16, 4},
      {"AU", SF_FORMAT_AU | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 4},
      {"W64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 40},
      {"CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 8},
      {"Ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 4},
  };
  const std::vector<std::int16_t> call = CallAt(CallType::TestCall, 48000, 0.1);
  const std::string whole = Path("whole.snd");
  const std::string cut = Path("cut.snd");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Kind + std::string(" ") + std::to_string(row.Format));
    WriteSound(whole, row.Format, 48000, 1, call);
    const Result full = Cli({"decode", whole, "--format", "symbols"});
    ASSERT_EQ(full.Status, 0) << full.Err;
    ASSERT_EQ(full.Out, SymbolsOf(CallType::TestCall));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const std::size_t kept : {row.Magic, std::size_t{30}, std::size_t{41}, std::size_t{43},
                                   std::size_t{60}, std::size_t{100}, bytes.size() / 2,
                                   bytes.size() - 1}) {
      if (kept < row.Magic) continue;
      SCOPED_TRACE(kept);
      WriteBytes(cut, bytes.substr(0, kept));
      const Result r = Cli({"decode", cut});
      EXPECT_EQ(r.Status, 1);
      const std::string lead =
          "kovra-dsc-cli: " + EchoArgument(cut) + ": truncated " + row.Kind + " file: ";
      EXPECT_EQ(r.Err.rfind(lead, 0), 0u) << r.Err;
      EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
      EXPECT_EQ(r.Out, "");
    }
  }
  // A FLAC file's frames are checked as they are decoded: cut off within its metadata, or
  // between two frames, where the decoder finds nothing amiss, it is refused alike.
  WriteSound(whole, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, call);
  std::ifstream in(whole, std::ios::binary);
  const std::string flac((std::istreambuf_iterator<char>(in)), {});
  // The last frame starts with a frame's sync code: 14 bits set, then 0, then the fixed
  // block size's 0.
  const std::size_t lastFrame = flac.rfind("\xff\xf8");
  ASSERT_NE(lastFrame, std::string::npos);
  const struct {
    std::size_t Kept;
    const char* Problem;
  } flacRows[] = {
      {30, "it ends after 30 bytes, within its header"},
      {lastFrame, "its header gives "},
  };
  for (const auto& row : flacRows) {
    SCOPED_TRACE(row.Kept);
    WriteBytes(cut, flac.substr(0, row.Kept));
    const Result r = Cli({"decode", cut});
    EXPECT_EQ(r.Status, 1);
    const std::string lead =
        "kovra-dsc-cli: " + EchoArgument(cut) + ": truncated FLAC file: " + row.Problem;
    EXPECT_EQ(r.Err.rfind(lead, 0), 0u) << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
  }
}

// A WAV file's header as libsndfile reads it for MPEG layer III samples (format 0x55, a
// 30-byte format chunk), before `data`.
std::string Mp3Wav(const std::string& data) {
  const auto le = [](std::uint32_t v, int bytes) {
    std::string b;
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
  };
  const std::string format = le(0x55, 2) + le(1, 2) + le(48000, 4) + le(8000, 4) + le(1, 2) +
                             le(0, 2) + le(12, 2) + le(1, 2) + le(2, 4) + le(417, 2) +
                             le(1, 2) + le(1393, 2);
  const std::string body = "WAVEfmt " + le(static_cast<std::uint32_t>(format.size()), 4) + format +
                           "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// libsndfile decodes MPEG through a library that writes its own notes on standard error:
// none of them come out, and a file it cannot decode is one line in the program's words,
// not libsndfile's guess that it might not exist.
TEST_F(CliDecode, AnMp3FileItCannotDecodeIsOneLineOfOurOwn) {
  const std::string mp3 = Path("call.mp3");
  WriteSound(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000, 1,
             CallAt(CallType::TestCall, 48000, 0.1));
  std::ifstream in(mp3, std::ios::binary);
  std::string frames((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(frames.size(), 3000u);
  const std::string pcm(20000, '\0');
  std::string damaged = frames;
  damaged.replace(frames.size() / 2, 600, std::string(600, 'U'));
  const struct {
    const char* Name;
    std::string Bytes;
    int Status;
    const char* Problem;  // nullptr: no line at all
  } rows[] = {
      {"a WAV file of MPEG samples", Mp3Wav(frames), 0, nullptr},
      {"a WAV file of MPEG format holding no MPEG frame", Mp3Wav(pcm), 1,
       "MPEG audio that libsndfile cannot decode"},
      {"MPEG frames damaged in the middle", damaged, 0, nullptr},
      {"a WAV file of them", Mp3Wav(damaged), 0, nullptr},
  };
  const std::string path = Path("input");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    WriteBytes(path, row.Bytes);
    const Result r = Cli({"decode", path});
    EXPECT_EQ(r.Status, row.Status);
    EXPECT_EQ(r.Err, row.Problem == nullptr ? ""
                                            : "kovra-dsc-cli: " + EchoArgument(path) + ": " +
                                                  row.Problem + "\n");
  }
}

// A writer to a pipe cannot go back to put the length in its header: it leaves all ones,
// zero, or (sox) a length near 2 GiB. Such a file saved from the pipe is read to its end.
TEST_F(CliDecode, ASoundFileWrittenToAPipeIsReadToItsEnd) {
  const struct {
    const char* Name;
    int Format;
    const char* Chunk;  // whose size, and the container's, the writer did not know
    bool BigEndian;
    std::uint32_t Size;
  } rows[] = {
      {"WAV, all ones", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "data", false, 0xffffffffu},
      {"WAV, zero", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "data", false, 0},
      {"WAV as sox writes to a pipe", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "data", false, 0x7ffff000u},
      {"AIFF as sox writes to a pipe", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "SSND", true, 0x7f000008u},
  };
  const std::string path = Path("piped.snd");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    WriteSound(path, row.Format, 48000, 1, CallAt(CallType::TestCall, 48000, 0.1));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const auto put = [&](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(row.BigEndian ? 3 - i : i)] =
            static_cast<char>((value >> (8 * i)) & 0xff);
      }
    };
    const std::size_t chunk = bytes.find(row.Chunk);
    ASSERT_NE(chunk, std::string::npos);
    put(chunk + 4, row.Size);
    put(4, row.Size == 0xffffffffu || row.Size == 0 ? row.Size : row.Size + 0x40);
    WriteBytes(path, bytes);
    const Result r = Cli({"decode", path, "--format", "symbols"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, SymbolsOf(CallType::TestCall));
  }
}

// --rate reads a file as raw samples: a sound file, whose header gives its rate, is a usage
// error (exit 2, one line naming --rate) rather than noise read as samples; a raw file is
// read at that rate.
TEST_F(CliDecode, RateWithASoundFileIsAUsageError) {
  const std::vector<std::int16_t> call = CallAt(CallType::TestCall, 44100, 0.1);
  const struct {
    const char* Kind;
    int Format;
  } rows[] = {
      {"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"Ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  const std::string path = Path("call.snd");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Kind);
    WriteSound(path, row.Format, 44100, 1, call);
    const Result r = Cli({"decode", path, "--rate", "44100"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "kovra-dsc-cli: --rate: " + EchoArgument(path) + " is a " + row.Kind +
                         " file, whose header gives its rate; --rate is for raw s16le input\n");
    EXPECT_EQ(r.Out, "");
  }
  std::string bytes;
  for (const std::int16_t s : call) {
    bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xff);
    bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
  }
  WriteBytes(path, bytes);
  const Result raw = Cli({"decode", path, "--rate", "44100", "--format", "symbols"});
  EXPECT_EQ(raw.Status, 0) << raw.Err;
  EXPECT_EQ(raw.Out, SymbolsOf(CallType::TestCall));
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
  im.CallEmphasis = Emphasis::Pre;
  im.BandPass = true;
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
                        "--emphasis", "pre", "--band-pass", "--lead", "0.1", "--tail", "0.2",
                        "-o", "-"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(r.Out == bytes) << r.Out.size() << " bytes, want " << bytes.size();
  EXPECT_EQ(Cli({"render", "TestCall", "--utc", "12:34", "--seed", "3", "-o", "-"}).Out,
            Cli({"render", "TestCall", "--utc", "12:34", "-o", "-"}).Out);
}

// Noise or impairments that take samples beyond the 16 bits still give the file, whole, and
// exit status 0, with one line on standard error saying how much clipped and what helps.
TEST_F(CliDecode, RenderWarnsOfClippedSamples) {
  struct Row {
    const char* Name;
    std::vector<std::string> Options;
    std::size_t Samples;  // written, clipped or not
    const char* Warning;
  };
  const Row rows[] = {
      {"NoiseAtTheDefaultAmplitude", {"--snr", "6", "--lead", "0.5"}, 49600,
       "kovra-dsc-cli: warning: 20.2% of the samples clipped, 10007 of 49600 (lower --amplitude "
       "or raise --snr)\n"},
      {"ASingleSample", {"--amplitude", "0.2", "--snr", "6", "--lead", "0.5"}, 49600,
       "kovra-dsc-cli: warning: less than 0.1% of the samples clipped, 1 of 49600 (lower "
       "--amplitude or raise --snr)\n"},
      {"OneToneStrongerWithoutNoise", {"--amplitude", "1", "--tone-balance", "8"}, 25600,
       "kovra-dsc-cli: warning: 22.4% of the samples clipped, 5737 of 25600 (lower "
       "--amplitude)\n"},
      {"NoiseBelowFullScale", {"--amplitude", "0.15", "--snr", "6", "--lead", "0.5"}, 49600, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> args = {"render", "TestCall"};
    args.insert(args.end(), row.Options.begin(), row.Options.end());
    args.insert(args.end(), {"-o", "-"});
    const Result r = Cli(args);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, row.Warning);
    EXPECT_EQ(r.Out.size(), 2 * row.Samples);
  }
}

}  // namespace

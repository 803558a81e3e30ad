// The Windows kovra-dsc-cli's decode under Wine against the Linux one's: WAV files and raw
// samples that the Linux build renders, clean and in noise, decoded to the same records in
// every format (its lines ended CR LF, as Windows's text output ends them), also raw samples
// at other rates; and a bad input ending it with exit status 1 and one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/argument_echo.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "tests/audio/private_pulse_server.h"
#include "tests/windows/cli_folder_test.h"

namespace {

const std::string linuxCli = KOVRA_CLI_PATH;

class WindowsDecodeTest : public CliFolderTest {};

struct DecodeRow {
  const char* Name;
  std::vector<std::string> Render;  // the Linux build's, before -o
  const char* File;                 // what it writes: a .wav file, or raw .s16 samples
  std::vector<std::string> Decode;  // after decode FILE, or decode - for raw samples
};

const DecodeRow DecodeRows[] = {
    {"DistressAlertAsText", {"render", "1", "--utc", "12:34"}, "distress.wav", {}},
    {"TestCallAt6dBAfterNoiseAsJson",
     {"render", "TestCall", "--self-id", "003669901", "--to", "003669928", "--amplitude", "0.3",
      "--snr", "6", "--seed", "11", "--lead", "0.5", "--tail", "0.2"},
     "noisy.wav", {"--format", "json"}},
    // A sentence ends CR LF on both: the Windows text output must not make it CR CR LF.
    {"RoutineIndividualAsNmea",
     {"render", "RoutineIndividual", "--to", "247365000", "--channel", "06"}, "routine.wav",
     {"--format", "nmea"}},
    {"AutoVhfRequestRawOnStandardInputAsSymbols",
     {"render", "AutoVhfRequest", "--to", "002320001", "--mode", "data", "--number", "0012345",
      "--snr", "12", "--lead", "0.1", "--format", "raw"},
     "auto.s16", {"--format", "symbols"}},
    {"PositionReplyAsNmea",
     {"render", "PositionReply", "--to", "247365000", "--lat", "51:30:N", "--lon", "000:07:W",
      "--utc", "10:15"},
     "position.wav", {"--format", "nmea"}},
};

TEST_F(WindowsDecodeTest, RecordsAreTheLinuxOnes) {
  for (const DecodeRow& row : DecodeRows) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> render = row.Render;
    render.insert(render.end(), {"-o", LinuxPath(row.File)});
    const ProcessResult rendered = RunLinux(render);
    ASSERT_EQ(rendered.ExitStatus, 0) << rendered.Err;
    const bool raw = std::string(row.File).ends_with(".s16");
    std::vector<std::string> decode = {"decode", raw ? "-" : WindowsPath(row.File)};
    decode.insert(decode.end(), row.Decode.begin(), row.Decode.end());

    // Linux reads the raw samples from the file named, with their rate.
    std::vector<std::string> linuxDecode = {"decode", LinuxPath(row.File)};
    if (raw) linuxDecode.insert(linuxDecode.end(), {"--rate", "48000"});
    linuxDecode.insert(linuxDecode.end(), row.Decode.begin(), row.Decode.end());
    const ProcessResult onLinux = RunLinux(linuxDecode);
    ASSERT_EQ(onLinux.ExitStatus, 0) << onLinux.Err;
    ASSERT_NE(onLinux.Out, "") << "the Linux build decodes no call";

    const ProcessResult onWindows = RunWindows(decode, raw ? LinuxPath(row.File) : "");
    ASSERT_TRUE(onWindows.Finished) << "the Windows program did not end";
    EXPECT_EQ(onWindows.ExitStatus, 0) << onWindows.Err;
    EXPECT_EQ(onWindows.Err, "");
    EXPECT_EQ(onWindows.Out, WithCrLf(onLinux.Out));
    if (raw) {
      // The raw file named, and read from its first sample: the offsets in JSON show it.
      const std::vector<std::string> json = {"--rate", "48000", "--format", "json"};
      std::vector<std::string> linuxJson = {"decode", LinuxPath(row.File)};
      std::vector<std::string> windowsJson = {"decode", WindowsPath(row.File)};
      linuxJson.insert(linuxJson.end(), json.begin(), json.end());
      windowsJson.insert(windowsJson.end(), json.begin(), json.end());
      const ProcessResult byPath = RunWindows(windowsJson);
      EXPECT_EQ(byPath.ExitStatus, 0) << byPath.Err;
      EXPECT_EQ(byPath.Out, WithCrLf(RunLinux(linuxJson).Out));
    }
  }
}

struct BadRow {
  const char* Name;
  void (*Make)(const std::string& path);
  std::vector<std::string> Options;
  std::string Problem;  // after "kovra-dsc-cli: PATH: "
};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void RenderTestCall(const std::string& path) {
  const ProcessResult r = RunProcess({linuxCli, "render", "TestCall", "-o", path}, ThisEnvironment(),
                                     std::filesystem::path(path).parent_path().string(), 30000);
  ASSERT_EQ(r.ExitStatus, 0) << r.Err;
}

const BadRow BadRows[] = {
    {"TruncatedWav",
     [](const std::string& p) {
       RenderTestCall(p);
       std::filesystem::resize_file(p, 20000);
     },
     {}, "truncated WAV file: its header gives 51200 bytes of samples, the file holds 19956"},
    {"Text", [](const std::string& p) { Write(p, "Test call from 003669901\n"); }, {},
     "no WAV file (it does not start with a RIFF WAVE header)"},
    {"WavWithoutData",
     [](const std::string& p) {
       RenderTestCall(p);
       std::filesystem::resize_file(p, 36);  // RIFF header and format chunk only
     },
     {}, "truncated WAV file: it ends after 36 bytes, within its header"},
    {"Empty", [](const std::string& p) { Write(p, ""); }, {}, "empty file"},
    {"Missing", [](const std::string&) {}, {}, "No such file or directory"},
    {"AFolder", [](const std::string& p) { std::filesystem::create_directory(p); }, {},
     "Is a directory"},
    {"NoSuchChannel", RenderTestCall, {"--channel-index", "1"}, "has 1 channel, no channel index 1"},
};

// Raw samples of a call modulated at another rate, rising to the receiver's rate and falling
// to it: the Windows build resamples them as the Linux one does, to the same records.
TEST_F(WindowsDecodeTest, RawSamplesAtOtherRatesAreTheLinuxOnes) {
  MessageDetails details{};
  ResetMessageDetails(details);
  const PreparedCall call = PrepareCall(CallType::RoutineIndividual, details, UtcTime{12, 34, 0});
  for (const int rate : {11025, 192000}) {
    SCOPED_TRACE(rate);
    const auto lead = static_cast<std::size_t>(rate / 4);
    std::vector<std::int16_t> samples(
        lead + static_cast<std::size_t>(std::lround(rate * call.Bits.Count / VhfModem.BitRate)) + 1);
    ModulateFsk(call.Bits.Bits, call.Bits.Count, VhfModem.CentreHz, VhfModem.ZeroDeviationHz,
                VhfModem.OneDeviationHz, rate, VhfModem.BitRate, 0.5, samples.data() + lead);
    std::string bytes;
    for (const std::int16_t v : samples) {
      bytes += static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
      bytes += static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
    }
    Write(LinuxPath("call.s16"), bytes);
    const std::vector<std::string> options = {"--rate", std::to_string(rate), "--format", "json"};
    std::vector<std::string> linuxDecode = {"decode", LinuxPath("call.s16")};
    std::vector<std::string> windowsDecode = {"decode", WindowsPath("call.s16")};
    linuxDecode.insert(linuxDecode.end(), options.begin(), options.end());
    windowsDecode.insert(windowsDecode.end(), options.begin(), options.end());
    const ProcessResult onLinux = RunLinux(linuxDecode);
    ASSERT_EQ(onLinux.ExitStatus, 0) << onLinux.Err;
    ASSERT_NE(onLinux.Out.find("\"type\":\"RoutineIndividual\""), std::string::npos) << onLinux.Out;
    const ProcessResult onWindows = RunWindows(windowsDecode);
    ASSERT_TRUE(onWindows.Finished) << "the Windows program did not end";
    EXPECT_EQ(onWindows.ExitStatus, 0) << onWindows.Err;
    EXPECT_EQ(onWindows.Err, "");
    EXPECT_EQ(onWindows.Out, WithCrLf(onLinux.Out));
  }
}

TEST_F(WindowsDecodeTest, ABadInputExitsOneWithOneLine) {
  for (const BadRow& row : BadRows) {
    SCOPED_TRACE(row.Name);
    row.Make(LinuxPath(row.Name));
    std::vector<std::string> args = {"decode", WindowsPath(row.Name)};
    args.insert(args.end(), row.Options.begin(), row.Options.end());
    const ProcessResult r = RunWindows(args);
    ASSERT_TRUE(r.Finished) << "the Windows program did not end";
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Err,
              "kovra-dsc-cli: " + EchoArgument(WindowsPath(row.Name)) + ": " + row.Problem + "\r\n");
    EXPECT_EQ(r.Out, "");
  }
}

}  // namespace

// The Windows kovra-dsc-cli under Wine against the Linux one: every signal, raw on standard
// output and as a WAV file, byte for byte, although the two builds have different C runtimes
// (mathematics libraries, number parsing, text and binary streams).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "encoding/call_catalogue.h"
#include "tests/audio/private_pulse_server.h"
#include "tests/windows/cli_folder_test.h"

namespace {

struct Row {
  std::string Name;
  std::vector<std::string> Args;  // before -o
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.Name; }

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (int call = 1; call <= CallTypeCount; ++call) {
    rows.push_back({"Call" + std::to_string(call), {"render", std::to_string(call), "--utc", "12:34"}});
  }
  const Row others[] = {
      {"RelayAtAmplitude035", {"render", "5", "--utc", "12:34", "--amplitude", "0.35"}},
      {"RoutineInverted",
       {"render", "RoutineIndividual", "--to", "247365000", "--channel", "6", "--amplitude", "-1"}},
      {"Tone1300", {"tone", "1300"}},
      {"Tone1700", {"tone", "1700"}},
      {"Tone2100", {"tone", "2100"}},
      // Phases up to several hundred thousand radians, and a duration parsed from text.
      {"Tone23456HzFor3p3sAtFullScale",
       {"tone", "23456.789", "--seconds", "3.3", "--amplitude", "1"}},
      {"Dotting", {"dotting"}},
      {"DottingAt0p123", {"dotting", "--amplitude", "0.123"}},
      // The impairments take cos and log from the C runtime, whose last bits are not
      // glibc's: a minute of noise, every stage of them, must still come out the same.
      {"DistressImpaired",
       {"render", "1", "--utc", "12:34", "--snr", "0", "--seed", "5", "--lead", "30", "--tail", "30",
        "--amplitude", "0.2", "--freq-offset", "7.25", "--rate-error", "33", "--tone-balance", "2.5"}},
  };
  rows.insert(rows.end(), std::begin(others), std::end(others));
  return rows;
}

class WindowsCliFiles : public CliFolderTest {};

class WindowsCliTest : public WindowsCliFiles, public testing::WithParamInterface<Row> {};

// Where two sample streams differ: how many samples, and the first.
std::string Differences(const std::string& linuxBytes, const std::string& windowsBytes) {
  const std::vector<std::int16_t> a = SamplesFromBytes(linuxBytes);
  const std::vector<std::int16_t> b = SamplesFromBytes(windowsBytes);
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i] && differing++ == 0) first = i;
  }
  std::string text = std::to_string(a.size()) + " samples on Linux, " +
                     std::to_string(b.size()) + " on Windows; " + std::to_string(differing) +
                     " differ";
  if (differing > 0) {
    text += ", first at " + std::to_string(first) + ": " + std::to_string(a[first]) + " on Linux, " +
            std::to_string(b[first]) + " on Windows";
  }
  return text;
}

TEST_P(WindowsCliTest, RawSamplesOnStandardOutputAreTheLinuxOnes) {
  std::vector<std::string> args = GetParam().Args;
  args.insert(args.end(), {"-o", "-"});
  const ProcessResult onLinux = RunLinux(args);
  ASSERT_TRUE(onLinux.Finished);
  ASSERT_EQ(onLinux.ExitStatus, 0) << onLinux.Err;
  ASSERT_FALSE(onLinux.Out.empty());
  const ProcessResult onWindows = RunWindows(args);
  ASSERT_TRUE(onWindows.Finished) << "the Windows program did not end";
  ASSERT_EQ(onWindows.ExitStatus, 0) << onWindows.Err;
  // Nothing, or the same warning of clipped samples.
  EXPECT_EQ(onWindows.Err, WithCrLf(onLinux.Err));
  EXPECT_TRUE(onWindows.Out == onLinux.Out) << Differences(onLinux.Out, onWindows.Out);
}

// The WAV writer is the same code on both; a call, a tone and the dot pattern show it.
TEST_F(WindowsCliFiles, AWavFileIsTheLinuxOne) {
  const Row rows[] = {
      {"call", {"render", "1", "--utc", "12:34"}},
      {"tone", {"tone", "2100", "--seconds", "0.5"}},
      {"dotting", {"dotting"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> linuxArgs = row.Args, windowsArgs = row.Args;
    linuxArgs.insert(linuxArgs.end(), {"-o", folder + "/linux.wav"});
    // Wine's drive Z: is the Linux root.
    windowsArgs.insert(windowsArgs.end(), {"-o", "Z:" + folder + "/windows.wav"});
    const ProcessResult onLinux = RunLinux(linuxArgs);
    ASSERT_EQ(onLinux.ExitStatus, 0) << onLinux.Err;
    const ProcessResult onWindows = RunWindows(windowsArgs);
    ASSERT_TRUE(onWindows.Finished);
    ASSERT_EQ(onWindows.ExitStatus, 0) << onWindows.Err;
    const std::string linuxWav = ReadWholeFile(folder + "/linux.wav");
    const std::string windowsWav = ReadWholeFile(folder + "/windows.wav");
    ASSERT_GT(linuxWav.size(), 44u);
    EXPECT_TRUE(windowsWav == linuxWav)
        << Differences(linuxWav.substr(44), windowsWav.size() > 44 ? windowsWav.substr(44) : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowsCliTest, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.Name; });

}  // namespace

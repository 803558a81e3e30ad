// The WAV reader of the Windows build against libsndfile, which reads the same files on
// Linux: every file libsndfile writes in each sample format decode takes, plain and
// extensible, read back to the same floats, bit for bit, in blocks that end mid-file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/wav_reader.h"

namespace {

struct FormatRow {
  const char* Name;
  int Format;
};

const FormatRow FormatRows[] = {
    {"Pcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},     {"Pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"Pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},    {"Pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
    {"Float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},     {"Double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
    {"ExtensiblePcm16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
    {"ExtensiblePcm24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
    {"ExtensibleFloat", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
};

// Writes `written` (frames of `channels` ints) to `path` with libsndfile in `format` at
// `rateHz`, and gives what libsndfile reads back as floats.
std::vector<float> WriteWithLibsndfile(const std::string& path, const std::vector<int>& written,
                                       int channels, int rateHz, int format) {
  const auto frames = static_cast<sf_count_t>(written.size() / static_cast<std::size_t>(channels));
  SF_INFO info{};
  info.samplerate = rateHz;
  info.channels = channels;
  info.format = format;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
  if (out == nullptr) return {};
  sf_writef_int(out, written.data(), frames);
  sf_close(out);
  SF_INFO readInfo{};
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
  EXPECT_NE(in, nullptr);
  if (in == nullptr) return {};
  std::vector<float> theirs(written.size());
  EXPECT_EQ(sf_readf_float(in, theirs.data(), frames), frames);
  sf_close(in);
  return theirs;
}

// What our reader reads from `path`, in blocks of `blockFrames`; its header's rate and
// channels in `rateHz` and `channels`, and any problem in `problem`.
std::vector<float> ReadWithOurs(const std::string& path, int blockFrames, int& rateHz,
                                int& channels, std::string& problem) {
  const int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  WavReader reader;
  std::vector<float> ours;
  if (OpenWavReader(fd, reader, problem)) {
    rateHz = reader.RateHz;
    channels = reader.Channels;
    std::vector<float> block(static_cast<std::size_t>(blockFrames * reader.Channels));
    for (std::int64_t n; (n = ReadWavFrames(reader, block.data(), blockFrames, problem)) > 0;) {
      ours.insert(ours.end(), block.begin(), block.begin() + n * reader.Channels);
    }
  }
  close(fd);
  return ours;
}

std::string ScratchPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string(name) + "-" + std::to_string(getpid()) + ".wav")).string();
}

TEST(WavReaderAgainstLibsndfile, ReadsWhatLibsndfileReads) {
  constexpr int Channels = 3;
  constexpr int Frames = 5003;
  // Every bit pattern's worth: the extremes, then a scrambled sequence over the range.
  std::vector<int> written(static_cast<std::size_t>(Frames) * Channels);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < written.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    written[i] = i == 0 ? INT_MIN : i == 1 ? INT_MAX : static_cast<int>(x);
  }
  const std::string path = ScratchPath("kovra-wav-reader");
  for (const FormatRow& row : FormatRows) {
    SCOPED_TRACE(row.Name);
    const std::vector<float> theirs = WriteWithLibsndfile(path, written, Channels, 44100, row.Format);
    int rate = 0, channels = 0;
    std::string problem;
    const std::vector<float> ours = ReadWithOurs(path, 1000, rate, channels, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, Channels);
    ASSERT_EQ(ours.size(), theirs.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
    EXPECT_EQ(differing, 0u) << "first samples: ours " << ours[0] << ", libsndfile's " << theirs[0];
  }
  std::filesystem::remove(path);
}

// Past the first window of the file mapped on Linux (8 MiB): frames of nine bytes straddle
// its end and its pages, and blocks of 4099 frames end anywhere.
TEST(WavReaderAgainstLibsndfile, ReadsPastTheWindowsItMaps) {
  constexpr int Channels = 3;
  constexpr int Frames = 1'200'000;
  std::vector<int> written(static_cast<std::size_t>(Frames) * Channels);
  std::uint32_t x = 99;
  for (int& v : written) v = static_cast<int>(x = x * 1664525u + 1013904223u);
  const std::string path = ScratchPath("kovra-wav-window");
  const std::vector<float> theirs =
      WriteWithLibsndfile(path, written, Channels, 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  int rate = 0, channels = 0;
  std::string problem;
  const std::vector<float> ours = ReadWithOurs(path, 4099, rate, channels, problem);
  std::filesystem::remove(path);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(ours == theirs);
}

}  // namespace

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
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kovra-wav-reader-" + std::to_string(getpid()) + ".wav")).string();
  for (const FormatRow& row : FormatRows) {
    SCOPED_TRACE(row.Name);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = Channels;
    info.format = row.Format;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    sf_writef_int(out, written.data(), Frames);
    sf_close(out);

    SF_INFO readInfo{};
    SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
    ASSERT_NE(in, nullptr);
    std::vector<float> theirs(written.size());
    ASSERT_EQ(sf_readf_float(in, theirs.data(), Frames), Frames);
    sf_close(in);

    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    WavReader reader;
    std::string problem;
    ASSERT_TRUE(OpenWavReader(fd, reader, problem)) << problem;
    EXPECT_EQ(reader.RateHz, 44100);
    EXPECT_EQ(reader.Channels, Channels);
    std::vector<float> ours;
    std::vector<float> block(1000 * Channels);
    for (std::int64_t n; (n = ReadWavFrames(reader, block.data(), 1000, problem)) > 0;) {
      ours.insert(ours.end(), block.begin(), block.begin() + n * Channels);
    }
    close(fd);
    EXPECT_EQ(problem, "");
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
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kovra-wav-window-" + std::to_string(getpid()) + ".wav")).string();
  SF_INFO info{};
  info.samplerate = 96000;
  info.channels = Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  sf_writef_int(out, written.data(), Frames);
  sf_close(out);
  SF_INFO readInfo{};
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
  ASSERT_NE(in, nullptr);
  std::vector<float> theirs(written.size());
  ASSERT_EQ(sf_readf_float(in, theirs.data(), Frames), Frames);
  sf_close(in);

  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  WavReader reader;
  std::string problem;
  ASSERT_TRUE(OpenWavReader(fd, reader, problem)) << problem;
  std::vector<float> ours;
  std::vector<float> block(4099 * Channels);
  for (std::int64_t n; (n = ReadWavFrames(reader, block.data(), 4099, problem)) > 0;) {
    ours.insert(ours.end(), block.begin(), block.begin() + n * Channels);
  }
  close(fd);
  std::filesystem::remove(path);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(ours == theirs);
}

}  // namespace

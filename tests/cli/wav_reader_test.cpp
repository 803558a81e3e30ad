// The WAV reader on files made byte by byte, on Linux and on Windows alike: every kind of
// sample it reads with its extremes, chunks it must skip or stop before, a data chunk that
// runs to the end, read two frames at a time; and one row per file it refuses, with why.
#include "cli/wav_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Builds small WAV files as strings and runs the reader over them from a real file descriptor. Le
// makes the fields, Format and Chunk the chunks, and Riff the whole file; the two tables pair such
// bytes with the samples or the refusal expected. For each row the fixture writes the bytes to one
// scratch file and opens it, OpenWavReader parses the header, and ReadWavFrames is called until it
// gives 0.
constexpr int ReadFlags = O_RDONLY | O_BINARY;
#else
constexpr int ReadFlags = O_RDONLY;
#endif

// The lowest byte goes first and whatever lies above `bytes` bytes is dropped: Le(0x8000, 2) gives
// 00 80.
std::string Le(std::uint64_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xff);
  return s;
}

// The size field holds `size` as given, while the pad byte depends on the body's own length and is
// not counted: "abc" has size 3 but takes 4 bytes, so that the next chunk starts at an even
// offset.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size) {
  std::string c = id + Le(size, 4) + body;
  if (body.size() % 2 == 1) c += '\0';
  return c;
}
std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// The RIFF size leaves out its own 8 bytes of id and size, hence 4 for "WAVE" plus the chunks.
std::string Riff(const std::string& chunks) {
  return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks;
}

// A format chunk's body; `subTag` >= 0 makes it WAVE_FORMAT_EXTENSIBLE around that tag.
std::string Format(int tag, int channels, int rate, int sampleBytes, int subTag = -1) {
  const int align = channels * sampleBytes;
  std::string body = Le(subTag >= 0 ? 0xfffe : tag, 2) + Le(channels, 2) + Le(rate, 4) +
                     Le(rate * align, 4) + Le(align, 2) + Le(8 * sampleBytes, 2);
  // The extension adds 24 bytes to the plain 16: its size (22), the valid bits, an empty channel
  // mask, and a GUID that starts with the tag. The explicit 14 is needed because the GUID's tail
  // contains zero bytes, at which a plain literal would end.
  if (subTag >= 0) {
    body += Le(22, 2) + Le(8 * sampleBytes, 2) + Le(0, 4) + Le(subTag, 2) +
            std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
  }
  return body;
}

// Copies the host's byte order, which matches the file's only on a little-endian machine.
std::string FloatBytes(float f) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &f, 4);
  return s;
}
std::string DoubleBytes(double d) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &d, 8);
  return s;
}

struct ReadRow {
  const char* Name;
  std::string Bytes;
  int Channels;
  std::vector<float> Samples;  // interleaved
};

// Two frames, left then right. As signed 16-bit values they are -32768, 32767, 1 and -1, each
// divided by 32768 below. Both constants must stay above ReadRows, which copies them while globals
// are initialised in order of definition.
const std::string Pcm16Stereo = Le(0x8000, 2) + Le(0x7fff, 2) + Le(1, 2) + Le(0xffff, 2);
const std::vector<float> Pcm16StereoValues = {-1.0f, 32767.0f / 32768, 1.0f / 32768, -1.0f / 32768};

// Integer samples are divided by half their range: 0xc0 in 8 bits is (192 - 128) / 128 = 0.5, and
// 0x40000000 in 32 bits is 0.5 as well.
const ReadRow ReadRows[] = {
    {"Pcm16StereoAfterAChunkOfOddSize",
     Riff(Chunk("LIST", "abc") + Chunk("fmt ", Format(1, 2, 48000, 2)) + Chunk("data", Pcm16Stereo)),
     2, Pcm16StereoValues},
    {"Pcm8IsOffsetBy128",
     Riff(Chunk("fmt ", Format(1, 1, 48000, 1)) + Chunk("data", std::string("\x00\x80\xff", 3))), 1,
     {-1.0f, 0.0f, 127.0f / 128}},
    {"Pcm24",
     Riff(Chunk("fmt ", Format(1, 1, 48000, 3)) +
          Chunk("data", Le(0x800000, 3) + Le(0x7fffff, 3) + Le(1, 3) + Le(0xffffff, 3))),
     1, {-1.0f, 8388607.0f / 8388608, 1.0f / 8388608, -1.0f / 8388608}},
    {"Pcm32InAnExtensibleChunk",
     Riff(Chunk("fmt ", Format(0, 1, 48000, 4, 1)) +
          Chunk("data", Le(0x80000000u, 4) + Le(0x40000000, 4))),
     1, {-1.0f, 0.5f}},
    {"Float32AfterAFactChunk",
     Riff(Chunk("fmt ", Format(3, 1, 48000, 4)) + Chunk("fact", Le(2, 4)) +
          Chunk("data", FloatBytes(0.25f) + FloatBytes(-1.5f))),
     1, {0.25f, -1.5f}},
    {"Float64Extensible",
     Riff(Chunk("fmt ", Format(0, 1, 48000, 8, 3)) + Chunk("data", DoubleBytes(-0.125))), 1,
     {-0.125f}},
    // A writer to a pipe cannot know the length: the samples run to the end of the file,
    // where a frame cut short is none.
    {"DataOfSizeZeroRunsToTheEnd",
     Riff(Chunk("fmt ", Format(1, 2, 48000, 2)) + "data" + Le(0, 4) + Pcm16Stereo + "\x01\x02\x03"),
     2, Pcm16StereoValues},
    {"DataOfAllOnesRunsToTheEnd",
     Riff(Chunk("fmt ", Format(1, 2, 48000, 2)) + "data" + Le(0xffffffffu, 4) + Pcm16Stereo), 2,
     Pcm16StereoValues},
    {"AChunkAfterTheDataIsNoSamples",
     Riff(Chunk("fmt ", Format(1, 2, 48000, 2)) + Chunk("data", Pcm16Stereo) +
          Chunk("LIST", "INFOtext")),
     2, Pcm16StereoValues},
    {"AnOddDataChunkEndsBeforeItsPadByte",
     Riff(Chunk("fmt ", Format(1, 1, 48000, 1)) + Chunk("data", std::string("\x80\xc0\xff", 3)) +
          Chunk("LIST", "x")),
     1, {0.0f, 0.5f, 127.0f / 128}},
};

// Problem is compared whole, so a change to the reader's wording has to be made here too.
struct RefusedRow {
  const char* Name;
  std::string Bytes;
  std::string Problem;
};

const RefusedRow RefusedRows[] = {
    {"Text", "Test call from 003669901\n", "no WAV file (it does not start with a RIFF WAVE header)"},
    {"RiffOfAnotherKind", "RIFF" + Le(4, 4) + "AVI ", "no WAV file (it does not start with a RIFF WAVE header)"},
    {"ShorterThanItsHeader", "RIFF", "no WAV file (it does not start with a RIFF WAVE header)"},
    {"NoFormatChunk", Riff(Chunk("LIST", "abcd")), "WAV file without a format chunk"},
    {"NoDataChunk", Riff(Chunk("fmt ", Format(1, 1, 48000, 2))), "WAV file without a data chunk"},
    {"DataBeforeFormat", Riff(Chunk("data", Le(0, 2)) + Chunk("fmt ", Format(1, 1, 48000, 2))),
     "WAV file with its data before its format chunk"},
    {"FormatChunkTooShort", Riff(Chunk("fmt ", Le(1, 2) + Le(1, 2)) + Chunk("data", Le(0, 2))),
     "WAV file with a format chunk of 4 bytes"},
    {"FormatChunkCutOff", Riff("fmt " + Le(16, 4) + Le(1, 2)), "WAV file cut off in its format chunk"},
    {"Adpcm", Riff(Chunk("fmt ", Format(2, 1, 48000, 2)) + Chunk("data", Le(0, 2))),
     "WAV file of format 2 in 16-bit samples, which decode does not read (integer PCM of 8 to "
     "32 bits, or float of 32 or 64)"},
    {"Pcm48Bit", Riff(Chunk("fmt ", Format(1, 1, 48000, 6)) + Chunk("data", Le(0, 6))),
     "WAV file of format 1 in 48-bit samples, which decode does not read (integer PCM of 8 to "
     "32 bits, or float of 32 or 64)"},
    {"Float16", Riff(Chunk("fmt ", Format(3, 1, 48000, 2)) + Chunk("data", Le(0, 2))),
     "WAV file of format 3 in 16-bit samples, which decode does not read (integer PCM of 8 to "
     "32 bits, or float of 32 or 64)"},
    {"ExtensibleOfAnotherKind",
     [] {
       // The tag inside stays 1, PCM, and only the GUID's last byte changes, so this row passes
       // only if the reader looks at more than the tag.
       std::string f = Format(0, 1, 48000, 2, 1);
       f[f.size() - 1] = 'x';
       return Riff(Chunk("fmt ", f) + Chunk("data", Le(0, 2)));
     }(),
     "WAV file of an extensible format that is not PCM or float"},
    {"NoChannels", Riff(Chunk("fmt ", Format(1, 0, 48000, 2)) + Chunk("data", Le(0, 2))),
     "WAV file with 0 channels in frames of 0 bytes"},
};

// Each test has a scratch file named after it, rewritten for every row. The fixture owns the
// descriptor: Open closes the one before, and TearDown the last.
class WavReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("kovra-wav-reader-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(path_);
  }
  void TearDown() override {
    // Closed before the file is removed, as Windows does not delete a file held open this way.
    if (fd_ >= 0) close(fd_);
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  // The file of `bytes`, open for reading.
  int Open(const std::string& bytes) {
    if (fd_ >= 0) close(fd_);
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
    // before the file is opened for reading.
    std::ofstream(path_, std::ios::binary) << bytes;
    // On Windows, O_BINARY in the flags keeps sample bytes that look like line ends or an
    // end-of-file mark from being translated.
    fd_ = open(path_.string().c_str(), ReadFlags);
    return fd_;
  }
  fs::path path_;
  int fd_ = -1;
};

TEST_F(WavReaderTest, ReadsEveryKindOfSampleAsLibsndfileScalesIt) {
  for (const ReadRow& row : ReadRows) {
    SCOPED_TRACE(row.Name);
    WavReader reader;
    std::string problem;
    ASSERT_TRUE(OpenWavReader(Open(row.Bytes), reader, problem)) << problem;
    EXPECT_EQ(reader.RateHz, 48000);
    EXPECT_EQ(reader.Channels, row.Channels);
    // Two frames at a time, so that blocks end inside the data chunk.
    std::vector<float> got;
    // Room for two frames of two channels; a row with more channels would need a larger block.
    float block[2 * 2];
    // The cap ends the test even if the reader never reports the end. It allows 20 frames, and the
    // longest row has 4.
    for (int reads = 0; reads < 10; ++reads) {
      const std::int64_t n = ReadWavFrames(reader, block, 2, problem);
      ASSERT_GE(n, 0) << problem;
      if (n == 0) break;
      got.insert(got.end(), block, block + n * row.Channels);
    }
    // Exact equality holds because every expected value is a whole number over a power of two,
    // which a float represents without rounding.
    EXPECT_EQ(got, row.Samples);
    EXPECT_EQ(ReadWavFrames(reader, block, 2, problem), 0) << "the end stays the end";
  }
}

TEST_F(WavReaderTest, RefusesWhatItDoesNotReadAndSaysWhy) {
  for (const RefusedRow& row : RefusedRows) {
    SCOPED_TRACE(row.Name);
    WavReader reader;
    // Fresh for each row, so that a reason left by the row before cannot pass for this one's.
    std::string problem;
    EXPECT_FALSE(OpenWavReader(Open(row.Bytes), reader, problem));
    EXPECT_EQ(problem, row.Problem);
  }
}

}  // namespace

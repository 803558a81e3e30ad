// The WAV writer against libsndfile, which the command line used before it wrote its own
// files: the same samples give the same bytes, header included.
#include "cli/wav_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "encoding/modem.h"

namespace {

// Checks the bytes AppendWav makes against a WAV file libsndfile writes in memory. LibsndfileWav
// gives sf_open_virtual the five callbacks below and a MemoryFile, which comes back to each
// callback as `user`; its bytes and position are all the state they share. The tests then compare
// the two byte vectors whole, and check that AppendWav adds to its output rather than replacing
// it.
struct MemoryFile {
  std::vector<unsigned char> Bytes;
  sf_count_t Position = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->Bytes.size());
}

// A position before the start becomes 0. One past the end is kept as it is: Read then gives 0, and
// Write fills the gap with zeros.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_CUR   ? f->Position
                          : whence == SEEK_END ? static_cast<sf_count_t>(f->Bytes.size())
                                               : 0;
  f->Position = base + offset < 0 ? 0 : base + offset;
  return f->Position;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->Bytes.size());
  if (f->Position >= size) return 0;
  if (count > size - f->Position) count = size - f->Position;
  std::memcpy(out, f->Bytes.data() + f->Position, static_cast<std::size_t>(count));
  f->Position += count;
  return count;
}

// Grows the file only when the write passes its end, so a header rewritten at position 0 leaves
// the samples behind it in place.
sf_count_t Write(const void* in, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto end = static_cast<std::size_t>(f->Position + count);
  if (f->Bytes.size() < end) f->Bytes.resize(end);
  std::memcpy(f->Bytes.data() + f->Position, in, static_cast<std::size_t>(count));
  f->Position += count;
  return count;
}

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->Position; }

// libsndfile's WAV file of the samples in the ProgramSampleFormat.
std::vector<unsigned char> LibsndfileWav(const std::vector<std::int16_t>& samples) {
  // The order is that of SF_VIRTUAL_IO's members, which are filled by position.
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  MemoryFile file;
  SF_INFO info{};
  info.samplerate = ProgramSampleFormat.RateHz;
  info.channels = ProgramSampleFormat.Channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  EXPECT_NE(wav, nullptr) << sf_strerror(nullptr);
  if (wav == nullptr) return {};
  EXPECT_EQ(sf_write_short(wav, samples.data(), static_cast<sf_count_t>(samples.size())),
            static_cast<sf_count_t>(samples.size()));
  // Closing comes before the bytes are taken, since libsndfile brings the sizes in the header up
  // to date then.
  EXPECT_EQ(sf_close(wav), 0);
  return file.Bytes;
}

TEST(WavFile, BytesEqualLibsndfiles) {
  const struct {
    const char* Name;
    std::vector<std::int16_t> Samples;
  } rows[] = {
      {"no samples", {}},
      {"one sample", {-1}},
      {"the extremes and both bytes of each", {0, 32767, -32768, 0x0102, -0x0102, 0x00ff}},
      {"a whole sample buffer", std::vector<std::int16_t>(SampleBufferCapacity, 0x1234)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    std::vector<unsigned char> ours;
    AppendWav(row.Samples.data(), static_cast<std::int32_t>(row.Samples.size()), ours);
    const std::vector<unsigned char> theirs = LibsndfileWav(row.Samples);
    // The header takes 44 bytes: 12 of RIFF and WAVE, 24 of format chunk, 8 of data chunk header.
    // One sample thus makes 46.
    EXPECT_EQ(ours.size(), 44 + 2 * row.Samples.size());
    EXPECT_TRUE(ours == theirs) << "ours " << ours.size() << " bytes, libsndfile's "
                                << theirs.size();
  }
}

TEST(WavFile, AppendsToWhatIsThere) {
  std::vector<unsigned char> out = {'x'};
  const std::int16_t one = 7;
  AppendWav(&one, 1, out);
  ASSERT_EQ(out.size(), 1u + 46u);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(std::memcmp(out.data() + 1, "RIFF", 4), 0);
  std::vector<unsigned char> none;
  // A negative count is taken as no samples: the header alone comes out.
  AppendWav(&one, -5, none);
  EXPECT_EQ(none.size(), 44u);
}

}  // namespace

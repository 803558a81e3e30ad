// The WAV file, written byte by byte in little-endian order whatever the host's.
#include "cli/wav_file.h"

#include "synthesis/fsk_modulator.h"

namespace {

// Builds a complete WAV file in memory, behind whatever the vector already holds. AppendWav works
// out the sizes first, because they stand ahead of the samples, then puts tags, numbers and
// samples in file order through Put, Put16 and Put32.
constexpr std::uint16_t PcmFormat = 1;
constexpr auto Channels = static_cast<std::uint16_t>(ProgramSampleFormat.Channels);
constexpr auto BitsPerSample = static_cast<std::uint16_t>(ProgramSampleFormat.BitsPerSample);
constexpr std::uint32_t FormatChunkBytes = 16;
// What the RIFF size counts besides the samples: "WAVE", the format chunk with its chunk
// header, and the data chunk's header.
constexpr std::uint32_t HeaderBytesAfterRiffSize = 4 + (8 + FormatChunkBytes) + 8;

// Takes exactly four characters and the terminator, which is not copied; a tag of another length
// does not compile.
void Put(std::vector<unsigned char>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

void Put16(std::vector<unsigned char>& out, std::uint16_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xff));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value & 0xffff));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

void AppendWav(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& out) {
  // Without this, -1 would become 4294967295 in the unsigned sizes below.
  if (count < 0) count = 0;
  const auto rate = static_cast<std::uint32_t>(ProgramSampleFormat.RateHz);
  const auto blockAlign = static_cast<std::uint16_t>(Channels * BitsPerSample / 8);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(count) * blockAlign;
  out.reserve(out.size() + HeaderBytesAfterRiffSize + 8 + dataBytes);
  Put(out, "RIFF");
  // For 100 mono 16-bit samples this is 36 + 200 = 236.
  Put32(out, HeaderBytesAfterRiffSize + dataBytes);
  Put(out, "WAVE");
  Put(out, "fmt ");
  Put32(out, FormatChunkBytes);
  Put16(out, PcmFormat);
  Put16(out, Channels);
  Put32(out, rate);
  Put32(out, rate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, BitsPerSample);
  Put(out, "data");
  Put32(out, dataBytes);
  for (std::int32_t i = 0; i < count; ++i) Put16(out, static_cast<std::uint16_t>(samples[i]));
}

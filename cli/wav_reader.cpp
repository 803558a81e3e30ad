// The WAV reader: the chunks are walked in order, anything before the data chunk but the
// format chunk is skipped, and the samples are converted a block at a time.
#include "cli/wav_reader.h"

#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xfffe;
// The GUID of an extensible format chunk's sub-format after its first two bytes, which
// carry the plain format's tag.
constexpr unsigned char SubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

std::uint16_t Little16(const unsigned char* b) {
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t Little32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Reads `count` bytes unless the file ends first; gives how many, -1 when a read fails.
std::int64_t ReadFully(int fd, unsigned char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const auto n = read(fd, bytes + done, static_cast<unsigned>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

bool SkipBytes(int fd, std::int64_t count) {
#ifdef _WIN32
  return _lseeki64(fd, count, SEEK_CUR) >= 0;
#else
  return lseek(fd, static_cast<off_t>(count), SEEK_CUR) >= 0;
#endif
}

bool No(std::string& problem, const std::string& why) {
  problem = why;
  return false;
}

// The format chunk's body: the kind of sample and the frame's shape.
bool TakeFormat(WavReader& w, const unsigned char* body, std::uint32_t size,
                std::string& problem) {
  if (size < 16) return No(problem, "WAV file with a format chunk of " + std::to_string(size) + " bytes");
  std::uint16_t tag = Little16(body);
  w.Channels = Little16(body + 2);
  w.RateHz = static_cast<int>(Little32(body + 4));
  const std::uint16_t blockAlign = Little16(body + 12);
  if (tag == FormatExtensible) {
    if (size < 40 || std::memcmp(body + 26, SubFormatTail, sizeof SubFormatTail) != 0) {
      return No(problem, "WAV file of an extensible format that is not PCM or float");
    }
    tag = Little16(body + 24);
  }
  if (w.Channels == 0 || blockAlign % w.Channels != 0) {
    return No(problem, "WAV file with " + std::to_string(w.Channels) + " channels in frames of " +
                           std::to_string(blockAlign) + " bytes");
  }
  // The container's width counts; an extensible chunk may give fewer valid bits.
  w.SampleBytes = blockAlign / w.Channels;
  w.Float = tag == FormatFloat;
  const bool pcm = tag == FormatPcm && w.SampleBytes >= 1 && w.SampleBytes <= 4;
  const bool ieee = w.Float && (w.SampleBytes == 4 || w.SampleBytes == 8);
  if (!pcm && !ieee) {
    return No(problem, "WAV file of format " + std::to_string(tag) + " in " +
                           std::to_string(8 * w.SampleBytes) +
                           "-bit samples, which decode does not read (integer PCM of 8 to 32 "
                           "bits, or float of 32 or 64)");
  }
  return true;
}

float Sample(const WavReader& w, const unsigned char* b) {
  if (w.Float) {
    if (w.SampleBytes == 4) {
      float f;
      std::memcpy(&f, b, 4);
      return f;
    }
    double d;
    std::memcpy(&d, b, 8);
    return static_cast<float>(d);
  }
  switch (w.SampleBytes) {
    case 1:
      return static_cast<float>(b[0] - 128) * (1.0f / 128.0f);
    case 2:
      return static_cast<float>(static_cast<std::int16_t>(Little16(b))) * (1.0f / 32768.0f);
    case 3: {
      // The top byte's sign carried through a shift into an int32.
      const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) << 8 |
                                               static_cast<std::uint32_t>(b[1]) << 16 |
                                               static_cast<std::uint32_t>(b[2]) << 24);
      return static_cast<float>(v) * (1.0f / 2147483648.0f);
    }
    default:
      return static_cast<float>(static_cast<std::int32_t>(Little32(b))) * (1.0f / 2147483648.0f);
  }
}

}  // namespace

bool OpenWavReader(int fd, WavReader& w, std::string& problem) {
  w = WavReader{};
  w.Fd = fd;
#ifdef _WIN32
  if (_lseeki64(fd, 0, SEEK_SET) != 0) return No(problem, std::strerror(errno));
#else
  if (lseek(fd, 0, SEEK_SET) != 0) return No(problem, std::strerror(errno));
#endif
  unsigned char head[12];
  const std::int64_t got = ReadFully(fd, head, sizeof head);
  if (got < 0) return No(problem, std::strerror(errno));
  if (got != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return No(problem, "no WAV file (it does not start with a RIFF WAVE header)");
  }
  bool haveFormat = false;
  for (;;) {
    unsigned char chunk[8];
    const std::int64_t n = ReadFully(fd, chunk, sizeof chunk);
    if (n < 0) return No(problem, std::strerror(errno));
    if (n < 8) {
      return No(problem, haveFormat ? "WAV file without a data chunk"
                                    : "WAV file without a format chunk");
    }
    const std::uint32_t size = Little32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size > 4096) return No(problem, "WAV file with a format chunk of " + std::to_string(size) + " bytes");
      unsigned char body[4096 + 1];
      const std::uint32_t padded = size + (size & 1u);
      if (ReadFully(fd, body, padded) != padded) return No(problem, "WAV file cut off in its format chunk");
      if (!TakeFormat(w, body, size, problem)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return No(problem, "WAV file with its data before its format chunk");
      w.ToTheEnd = size == 0 || size == 0xffffffffu;
      w.DataLeft = size;
      return true;
    } else if (!SkipBytes(fd, static_cast<std::int64_t>(size) + (size & 1u))) {
      return No(problem, std::strerror(errno));
    }
  }
}

std::int64_t ReadWavFrames(WavReader& w, float* interleaved, std::int32_t frames,
                           std::string& problem) {
  const std::size_t frameBytes = static_cast<std::size_t>(w.SampleBytes) * w.Channels;
  std::size_t want = frameBytes * static_cast<std::size_t>(frames > 0 ? frames : 0);
  if (!w.ToTheEnd && want > w.DataLeft + w.HeldBytes) {
    want = static_cast<std::size_t>(w.DataLeft) + w.HeldBytes;
  }
  if (want <= w.HeldBytes) return 0;
  w.Bytes.resize(want);
  const std::int64_t n = ReadFully(w.Fd, w.Bytes.data() + w.HeldBytes, want - w.HeldBytes);
  if (n < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  if (!w.ToTheEnd) w.DataLeft -= static_cast<std::uint64_t>(n);
  const std::size_t bytes = w.HeldBytes + static_cast<std::size_t>(n);
  const std::size_t count = bytes / frameBytes;
  const unsigned char* b = w.Bytes.data();
  for (std::size_t i = 0; i < count * w.Channels; ++i, b += w.SampleBytes) {
    interleaved[i] = Sample(w, b);
  }
  w.HeldBytes = bytes - count * frameBytes;
  if (w.HeldBytes != 0) std::memmove(w.Bytes.data(), w.Bytes.data() + count * frameBytes, w.HeldBytes);
  return static_cast<std::int64_t>(count);
}

// The WAV reader: the chunks are walked in order, anything before the data chunk but the
// format chunk is skipped, and the samples are converted a block at a time.
#include "cli/wav_reader.h"

#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/mman.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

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
  w.BitsPerSample = Little16(body + 14);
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

// Loads of little-endian samples: the host's own order where it is little-endian.
template <typename T>
T Load(const unsigned char* b) {
  T v;
  std::memcpy(&v, b, sizeof v);
  if constexpr (std::endian::native != std::endian::little) {
    unsigned char r[sizeof v];
    for (std::size_t i = 0; i < sizeof v; ++i) r[i] = b[sizeof v - 1 - i];
    std::memcpy(&v, r, sizeof v);
  }
  return v;
}

// `n` samples from `b` into `out`, one loop for each kind of sample, eight at a time where
// the compiler's vectors make that plain; each sample is converted exactly as one alone.
void Convert(const WavReader& w, const unsigned char* b, std::size_t n, float* out) {
  std::size_t i = 0;
  if (w.Float && w.SampleBytes == 4) {
    for (; i < n; ++i) out[i] = Load<float>(b + 4 * i);
  } else if (w.Float) {
    for (; i < n; ++i) out[i] = static_cast<float>(Load<double>(b + 8 * i));
  } else if (w.SampleBytes == 1) {
    for (; i < n; ++i) out[i] = static_cast<float>(b[i] - 128) * (1.0f / 128.0f);
  } else if (w.SampleBytes == 2) {
    using Shorts = std::int16_t __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(32)));
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= n; i += 8) {
        Shorts v;
        std::memcpy(&v, b + 2 * i, sizeof v);
        const Floats f = __builtin_convertvector(v, Floats) * (1.0f / 32768.0f);
        std::memcpy(out + i, &f, sizeof f);
      }
    }
    for (; i < n; ++i) {
      out[i] = static_cast<float>(Load<std::int16_t>(b + 2 * i)) * (1.0f / 32768.0f);
    }
  } else if (w.SampleBytes == 3) {
    // The top byte's sign carried through a shift into an int32.
    for (; i < n; ++i, b += 3) {
      const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) << 8 |
                                               static_cast<std::uint32_t>(b[1]) << 16 |
                                               static_cast<std::uint32_t>(b[2]) << 24);
      out[i] = static_cast<float>(v) * (1.0f / 2147483648.0f);
    }
  } else {
    for (; i < n; ++i) {
      out[i] = static_cast<float>(Load<std::int32_t>(b + 4 * i)) * (1.0f / 2147483648.0f);
    }
  }
}

std::int64_t ReadWavBytes(WavReader& w, std::int32_t frames, const unsigned char*& bytes,
                          std::string& problem);

#ifndef _WIN32
// Bytes of the file mapped at a time: few enough mappings that making them costs nothing,
// few enough pages that the reader's memory stays small.
constexpr std::size_t WindowBytes = std::size_t{8} << 20;

// Up to `frames` frames from the mapped file, the file's current length bounding them
// (as a read would), taken again for each block. When a window cannot be mapped, the rest
// is read as from a pipe. A file cut shorter by another program in the moment between that
// length and the samples' conversion ends decode with SIGBUS, as it would any program that
// maps it.
std::int64_t ReadMappedFrames(WavReader& w, std::int32_t frames, const unsigned char*& bytes,
                              std::string& problem) {
  const std::size_t frameBytes = static_cast<std::size_t>(w.SampleBytes) * w.Channels;
  std::uint64_t want = frameBytes * static_cast<std::uint64_t>(frames > 0 ? frames : 0);
  if (!w.ToTheEnd) want = std::min(want, w.DataLeft);
  struct stat info {};
  if (fstat(w.Fd, &info) != 0) {
    problem = std::strerror(errno);
    return -1;
  }
  const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
  want = std::min(want, fileBytes > w.Position ? fileBytes - w.Position : 0);
  want -= want % frameBytes;
  if (want == 0) return 0;
  WavWindow& win = w.Window;
  if (w.Position < win.Offset || w.Position + want > win.Offset + win.Bytes) {
    win = WavWindow{};
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = w.Position / page * page;
    const std::uint64_t mapped = std::min(
        std::max<std::uint64_t>(WindowBytes, w.Position - start + want), fileBytes - start);
    void* at = mmap(nullptr, mapped, PROT_READ, MAP_SHARED, w.Fd, static_cast<off_t>(start));
    if (at == MAP_FAILED) {
      w.Mapped = false;
      if (lseek(w.Fd, static_cast<off_t>(w.Position), SEEK_SET) < 0) {
        problem = std::strerror(errno);
        return -1;
      }
      return ReadWavBytes(w, frames, bytes, problem);
    }
    madvise(at, mapped, MADV_SEQUENTIAL);
    win.Start = static_cast<const unsigned char*>(at);
    win.Bytes = mapped;
    win.Offset = start;
  }
  bytes = win.Start + (w.Position - win.Offset);
  w.Position += want;
  if (!w.ToTheEnd) w.DataLeft -= want;
  return static_cast<std::int64_t>(want / frameBytes);
}
#endif

// Up to `frames` frames as they lie in the file, at `bytes` until the next read: mapped, or
// read into Bytes after the part of a frame held from the read before.
std::int64_t ReadWavBytes(WavReader& w, std::int32_t frames, const unsigned char*& bytes,
                          std::string& problem) {
#ifndef _WIN32
  if (w.Mapped) return ReadMappedFrames(w, frames, bytes, problem);
#endif
  if (w.HeldBytes != 0 && w.HeldAt != 0) {
    std::memmove(w.Bytes.data(), w.Bytes.data() + w.HeldAt, w.HeldBytes);
  }
  w.HeldAt = 0;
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
  const std::size_t got = w.HeldBytes + static_cast<std::size_t>(n);
  const std::size_t count = got / frameBytes;
  bytes = w.Bytes.data();
  w.HeldBytes = got - count * frameBytes;
  w.HeldAt = count * frameBytes;
  return static_cast<std::int64_t>(count);
}

}  // namespace

WavWindow::WavWindow(WavWindow&& other) noexcept
    : Start(std::exchange(other.Start, nullptr)),
      Bytes(std::exchange(other.Bytes, 0)),
      Offset(std::exchange(other.Offset, 0)) {}

WavWindow& WavWindow::operator=(WavWindow&& other) noexcept {
  std::swap(Start, other.Start);
  std::swap(Bytes, other.Bytes);
  std::swap(Offset, other.Offset);
  return *this;
}

WavWindow::~WavWindow() {
#ifndef _WIN32
  if (Start != nullptr) munmap(const_cast<unsigned char*>(Start), Bytes);
#endif
}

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
#ifndef _WIN32
      struct stat info {};
      const off_t at = lseek(fd, 0, SEEK_CUR);
      w.Mapped = at >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
      w.Position = static_cast<std::uint64_t>(at);
#endif
      return true;
    } else if (!SkipBytes(fd, static_cast<std::int64_t>(size) + (size & 1u))) {
      return No(problem, std::strerror(errno));
    }
  }
}

std::int64_t ReadWavFrames(WavReader& w, float* interleaved, std::int32_t frames,
                           std::string& problem) {
  const unsigned char* bytes = nullptr;
  const std::int64_t count = ReadWavBytes(w, frames, bytes, problem);
  if (count > 0) Convert(w, bytes, static_cast<std::size_t>(count) * w.Channels, interleaved);
  return count;
}

bool WavHasShorts(const WavReader& w) {
  return std::endian::native == std::endian::little && !w.Float && w.SampleBytes == 2 &&
         w.Channels == 1;
}

std::int64_t ReadWavShorts(WavReader& w, std::int32_t frames, const unsigned char*& samples,
                           std::string& problem) {
  return ReadWavBytes(w, frames, samples, problem);
}

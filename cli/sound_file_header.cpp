// The headers walked: the chunks of WAV, AIFF, W64 and CAF files up to the one that holds
// the samples, AU's fixed header, an Ogg file's pages to its last, and a FLAC file's
// metadata blocks.
#include "cli/sound_file_header.h"

#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cstring>
#include <limits>

namespace {

// `count` bytes at `offset` of `fd`, or fewer at the end, and the descriptor where it was:
// raw samples are read from it next. Windows's C runtime has no pread: there the read is
// made at the offset, and the descriptor set back.
std::int64_t ReadAt(int fd, void* bytes, std::size_t count, std::int64_t offset) {
#ifdef _WIN32
  const std::int64_t was = _lseeki64(fd, 0, SEEK_CUR);
  if (was < 0 || _lseeki64(fd, offset, SEEK_SET) != offset) return -1;
  const int got = read(fd, bytes, static_cast<unsigned>(count));
  if (_lseeki64(fd, was, SEEK_SET) != was) return -1;
  return got;
#else
  return pread(fd, bytes, count, static_cast<off_t>(offset));
#endif
}

// An unsigned number of `bytes` bytes in either order.
std::uint64_t Number(const unsigned char* b, int bytes, bool bigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{b[bigEndian ? bytes - 1 - i : i]} << (8 * i);
  return value;
}

// The GUID of a Sony Wave64 file, after its first four bytes "riff" and "wave".
constexpr unsigned char W64GuidTail[12] = {0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6,
                                           0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00};
constexpr unsigned char W64WaveTail[12] = {0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1,
                                           0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};

// A 32-bit length from this one up is taken for what a writer to a pipe leaves when it
// cannot go back to put the real one: sox gives 0x7ffff000 for a WAV file's samples and
// 0x7f000000 for an AIFF file's. (A file of 2 GiB that lost its end is read as far as it
// goes.)
constexpr std::uint64_t PipeLength = 0x7f000000u;

// Whether a length of `bytes` bytes is one that a writer left unknown: 0, all ones, or, in
// 32 bits, a pipe writer's.
bool Unknown(std::uint64_t size, int bytes) {
  const std::uint64_t ones = bytes == 8 ? ~std::uint64_t{0} : 0xffffffffu;
  return size == 0 || size == ones || (bytes == 4 && size >= PipeLength);
}

bool Truncated(const char* kind, const std::string& how, std::string& problem) {
  problem = std::string("truncated ") + kind + " file: " + how;
  return true;
}

bool EndsInHeader(const char* kind, std::int64_t fileBytes, std::string& problem) {
  return Truncated(kind, "it ends after " + std::to_string(fileBytes) + " bytes, within its header",
                   problem);
}

bool EndsInSamples(const char* kind, std::uint64_t given, std::int64_t held, std::string& problem) {
  return Truncated(kind, "its header gives " + std::to_string(given) +
                             " bytes of samples, the file holds " + std::to_string(held),
                   problem);
}

// How a chunked file lays out its chunks.
struct Chunks {
  std::int64_t First;    // where the first chunk starts
  int IdBytes;           // of a chunk's name; the first four are compared
  int SizeBytes;         // of a chunk's size
  bool BigEndian;
  int Align;             // chunks start at multiples of this
  bool SizeHasHeader;    // the size counts the name and the size too
  const char* Samples;   // the name of the chunk that holds the samples
  std::int64_t End;      // where the container's own size says the file ends; max: unknown
};

bool WalkChunks(int fd, std::int64_t fileBytes, const char* kind, const Chunks& c,
                std::string& problem) {
  const int header = c.IdBytes + c.SizeBytes;
  unsigned char chunk[24];
  for (std::int64_t at = c.First;;) {
    // A file that holds all its container says and no chunk of samples is no truncated one.
    if (at >= c.End && c.End <= fileBytes) return false;
    if (at + header > fileBytes) return EndsInHeader(kind, fileBytes, problem);
    if (ReadAt(fd, chunk, static_cast<std::size_t>(header), at) != header) return false;
    const std::uint64_t size = Number(chunk + c.IdBytes, c.SizeBytes, c.BigEndian);
    if (c.SizeHasHeader && size < static_cast<std::uint64_t>(header)) return false;
    const std::uint64_t body = c.SizeHasHeader ? size - static_cast<std::uint64_t>(header) : size;
    const std::int64_t held = fileBytes - (at + header);
    if (std::memcmp(chunk, c.Samples, 4) == 0) {
      if (Unknown(size, c.SizeBytes) || body <= static_cast<std::uint64_t>(held)) return false;
      return EndsInSamples(kind, body, held, problem);
    }
    if (body > static_cast<std::uint64_t>(held)) return EndsInHeader(kind, fileBytes, problem);
    at += header + static_cast<std::int64_t>(body);
    at += (c.Align - at % c.Align) % c.Align;
  }
}

// The end a container's size of `bytes` bytes gives, or the largest number when a writer
// left it unknown.
std::int64_t DeclaredEnd(std::uint64_t size, int bytes, std::int64_t header) {
  if (Unknown(size, bytes) || size > std::uint64_t{1} << 62) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(size) + header;
}

bool IsTruncatedAu(int fd, std::int64_t fileBytes, std::string& problem) {
  unsigned char head[24];
  if (fileBytes < 24 || ReadAt(fd, head, sizeof head, 0) != 24) return EndsInHeader("AU", fileBytes, problem);
  const bool big = std::memcmp(head, ".snd", 4) == 0;
  const std::uint64_t offset = Number(head + 4, 4, big);
  const std::uint64_t size = Number(head + 8, 4, big);
  if (offset > static_cast<std::uint64_t>(fileBytes)) return EndsInHeader("AU", fileBytes, problem);
  const std::int64_t held = fileBytes - static_cast<std::int64_t>(offset);
  if (Unknown(size, 4) || size <= static_cast<std::uint64_t>(held)) return false;
  return EndsInSamples("AU", size, held, problem);
}

// An Ogg file is whole when its pages run to its end and the last one ends its stream.
bool IsTruncatedOgg(int fd, std::int64_t fileBytes, std::string& problem) {
  constexpr unsigned char EndOfStream = 0x04;
  const std::string ends = "it ends after " + std::to_string(fileBytes) + " bytes, ";
  unsigned char page[27 + 255];
  unsigned char flags = 0;
  std::int64_t at = 0;
  while (at < fileBytes) {
    const std::int64_t got = ReadAt(fd, page, sizeof page, at);
    if (got < 0) return false;
    if (got >= 4 && std::memcmp(page, "OggS", 4) != 0) return false;  // not for us to judge
    const int segments = got >= 27 ? page[26] : 256;
    if (got < 27 + segments) break;
    std::int64_t body = 0;
    for (int i = 0; i < segments; ++i) body += page[27 + i];
    flags = page[5];
    at += 27 + segments + body;
  }
  if (at != fileBytes) return Truncated("Ogg", ends + "within a page", problem);
  if ((flags & EndOfStream) == 0) {
    return Truncated("Ogg", ends + "before the last page of its stream", problem);
  }
  return false;
}

// A FLAC file's metadata blocks, up to the one marked last; its frames are its reader's.
bool IsTruncatedFlac(int fd, std::int64_t fileBytes, std::string& problem) {
  unsigned char block[4];
  for (std::int64_t at = 4;;) {
    if (at + 4 > fileBytes || ReadAt(fd, block, sizeof block, at) != 4) {
      return EndsInHeader("FLAC", fileBytes, problem);
    }
    at += 4 + static_cast<std::int64_t>(Number(block + 1, 3, true));
    if (at > fileBytes) return EndsInHeader("FLAC", fileBytes, problem);
    if ((block[0] & 0x80) != 0) return false;
  }
}

}  // namespace

const char* SoundFileKind(int fd) {
  unsigned char head[40] = {};
  const std::int64_t got = ReadAt(fd, head, sizeof head, 0);
  const auto starts = [&](const char* magic, std::int64_t at = 0) {
    const auto length = static_cast<std::int64_t>(std::strlen(magic));
    return got >= at + length && std::memcmp(head + at, magic, static_cast<std::size_t>(length)) == 0;
  };
  if ((starts("RIFF") || starts("RIFX") || starts("RF64")) && starts("WAVE", 8)) return "WAV";
  if (starts("FORM") && (starts("AIFF", 8) || starts("AIFC", 8))) return "AIFF";
  if (starts(".snd") || starts("dns.")) return "AU";
  if (got == 40 && starts("riff") && std::memcmp(head + 4, W64GuidTail, 12) == 0 &&
      starts("wave", 24) && std::memcmp(head + 28, W64WaveTail, 12) == 0) {
    return "W64";
  }
  if (starts("caff")) return "CAF";
  if (starts("OggS")) return "Ogg";
  if (starts("fLaC")) return "FLAC";
  return nullptr;
}

bool IsTruncatedSoundFile(int fd, std::int64_t fileBytes, const char* kind,
                          std::string& problem) {
  if (kind == nullptr) return false;
  const std::string k = kind;
  unsigned char head[24] = {};
  if (ReadAt(fd, head, sizeof head, 0) < 0) return false;
  if (k == "WAV") {
    const bool big = std::memcmp(head, "RIFX", 4) == 0;
    const std::int64_t end = DeclaredEnd(Number(head + 4, 4, big), 4, 8);
    return WalkChunks(fd, fileBytes, kind, {12, 4, 4, big, 2, false, "data", end}, problem);
  }
  if (k == "AIFF") {
    const std::int64_t end = DeclaredEnd(Number(head + 4, 4, true), 4, 8);
    return WalkChunks(fd, fileBytes, kind, {12, 4, 4, true, 2, false, "SSND", end}, problem);
  }
  if (k == "W64") {
    const std::int64_t end = DeclaredEnd(Number(head + 16, 8, false), 8, 0);
    return WalkChunks(fd, fileBytes, kind, {40, 16, 8, false, 8, true, "data", end}, problem);
  }
  if (k == "CAF") {
    return WalkChunks(fd, fileBytes, kind,
                      {8, 4, 8, true, 1, false, "data", std::numeric_limits<std::int64_t>::max()},
                      problem);
  }
  if (k == "AU") return IsTruncatedAu(fd, fileBytes, problem);
  if (k == "Ogg") return IsTruncatedOgg(fd, fileBytes, problem);
  if (k == "FLAC") return IsTruncatedFlac(fd, fileBytes, problem);
  return false;
}

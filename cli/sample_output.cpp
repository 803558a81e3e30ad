// WAV through libsndfile's virtual I/O into memory, raw as it is; then one write.
#include "cli/sample_output.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct MemoryFile {
  std::vector<unsigned char> Bytes;
  sf_count_t Position = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->Bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_CUR   ? f->Position
                          : whence == SEEK_END ? static_cast<sf_count_t>(f->Bytes.size())
                                               : 0;
  f->Position = base + offset;
  if (f->Position < 0) f->Position = 0;
  return f->Position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->Bytes.size());
  if (f->Position >= size) return 0;
  if (count > size - f->Position) count = size - f->Position;
  std::memcpy(out, f->Bytes.data() + f->Position, static_cast<std::size_t>(count));
  f->Position += count;
  return count;
}

sf_count_t MemoryWrite(const void* in, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto end = static_cast<std::size_t>(f->Position + count);
  if (f->Bytes.size() < end) f->Bytes.resize(end);
  std::memcpy(f->Bytes.data() + f->Position, in, static_cast<std::size_t>(count));
  f->Position += count;
  return count;
}

sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->Position; }

bool MakeWav(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& out,
             std::string& error) {
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  MemoryFile file;
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* wav = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (wav == nullptr) {
    error = std::string("cannot make the WAV file: ") + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t written = sf_write_short(wav, samples, count);
  const int closed = sf_close(wav);
  if (written != count || closed != 0) {
    error = "cannot make the WAV file";
    return false;
  }
  out = std::move(file.Bytes);
  return true;
}

void AppendRaw(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& out) {
  out.reserve(static_cast<std::size_t>(count) * 2);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
  }
}

}  // namespace

bool WriteSamples(const std::string& path, SampleFormat format, const std::int16_t* samples,
                  std::int32_t count, std::string& error) {
  const bool toStdout = path == "-";
  const bool wav = format == SampleFormat::Wav || (format == SampleFormat::FromPath && !toStdout);
  std::vector<unsigned char> bytes;
  if (wav) {
    if (!MakeWav(samples, count, bytes, error)) return false;
  } else {
    AppendRaw(samples, count, bytes);
  }

  std::FILE* out = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), out);
  const bool flushed = std::fflush(out) == 0;
  const int savedErrno = errno;
  const bool closed = toStdout || std::fclose(out) == 0;
  if (written != bytes.size() || !flushed || !closed) {
    error = (toStdout ? std::string("standard output") : path) + ": " + std::strerror(savedErrno);
    return false;
  }
  return true;
}

// WAV through libsndfile's virtual I/O into memory, raw as it is; then one write, into a
// new file beside the target that replaces it only once it is whole.
#include "cli/sample_output.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/argument_echo.h"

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
  info.samplerate = static_cast<int>(SampleRateHz);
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

// Writes all of `bytes` to `fd`; false with errno set when a write fails.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Failure(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// The permissions a file created with 0666 gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A device or a pipe named as the path is written as it is (`flags` 0): replacing it would
// put a file where it was. A link to no file has its file created (O_CREAT | O_TRUNC).
bool WriteInPlace(const std::string& path, int flags, const std::vector<unsigned char>& bytes,
                  std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    error = Failure(EchoArgument(path), errno);
    return false;
  }
  const bool written = WriteAll(fd, bytes);
  const int writeError = errno;
  if (close(fd) != 0 && written) {
    error = Failure(EchoArgument(path), errno);
    return false;
  }
  if (!written) error = Failure(EchoArgument(path), writeError);
  return written;
}

// Writes a new file "<path>.XXXXXX" and renames it over `path` once it is written and
// closed; on any failure the new file is removed and `path` is left as it was. Messages
// name `shown`, the path as the user gave it.
bool ReplaceFile(const std::string& path, const std::string& shown,
                 const std::vector<unsigned char>& bytes, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = Failure(EchoArgument(shown), errno);
    return false;
  }
  bool ok = fchmod(fd, NewFileMode()) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int failure = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    error = Failure(EchoArgument(shown), failure);
  }
  return ok;
}

// The file that writing to `path` replaces: `path`, or the file a symbolic link names, so
// that the link stays and its target gets the samples. False for a link that names no file.
bool FileToReplace(const std::string& path, std::string& target) {
  target = path;
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  target = resolved;
  std::free(resolved);
  return true;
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

  if (toStdout) {
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (written && std::fflush(stdout) == 0) return true;
    error = Failure("standard output", errno != 0 ? errno : EIO);
    return false;
  }
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    return WriteInPlace(path, 0, bytes, error);
  }
  std::string target;
  if (!FileToReplace(path, target)) return WriteInPlace(path, O_CREAT | O_TRUNC, bytes, error);
  return ReplaceFile(target, path, bytes, error);
}

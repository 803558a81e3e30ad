// The whole-file write on POSIX: mkstemp beside the target, fchmod to the umask's mode,
// fsync, rename; devices and pipes are written in place, and symbolic links followed.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/argument_echo.h"

namespace {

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

bool WriteOutputFile(const std::string& path, const std::vector<unsigned char>& bytes,
                     std::string& error) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    return WriteInPlace(path, 0, bytes, error);
  }
  std::string target;
  if (!FileToReplace(path, target)) return WriteInPlace(path, O_CREAT | O_TRUNC, bytes, error);
  return ReplaceFile(target, path, bytes, error);
}

bool WriteStandardOutput(const std::vector<unsigned char>& bytes, std::string& error) {
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (written && std::fflush(stdout) == 0) return true;
  error = Failure("standard output", errno != 0 ? errno : EIO);
  return false;
}

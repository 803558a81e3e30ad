// The whole-file write on POSIX: a new file beside the target, fsync, rename; devices and
// pipes are written in place, and symbolic links followed by hand, as the kernel would. The
// file of lines: O_APPEND and O_DSYNC, and the folder of a new one synchronised.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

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

// A device or a pipe named as the path is written as it is: replacing it would put a file
// where it was.
bool WriteInPlace(const std::string& path, const std::vector<unsigned char>& bytes,
                  std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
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

// Creates "<path>.XXXXXX", a name that did not exist, with `mode` as open(2) takes it (the
// umask and a folder's default ACL applied by the system); -1 with errno set when none can
// be made.
int CreateBeside(const std::string& path, mode_t mode, std::string& name) {
  static constexpr char Letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".";
    for (int i = 0; i < 6; ++i) name += Letters[entropy() % (sizeof Letters - 1)];
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes a new file beside `path` and renames it over `path` once it is written and
// closed; on any failure the new file is removed and `path` is left as it was. A new file
// gets the mode a file created with 0666 gets; one that replaces a file gets that file's
// permissions and, as far as the user may give them, its owner and group. Messages name
// `shown`, the path as the user gave it.
bool ReplaceFile(const std::string& path, const std::string& shown,
                 const std::vector<unsigned char>& bytes, std::string& error) {
  struct stat old {};
  const bool replacing = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string temporary;
  const int fd = CreateBeside(path, replacing ? 0600 : 0666, temporary);
  if (fd < 0) {
    error = Failure(EchoArgument(shown), errno);
    return false;
  }
  bool ok = true;
  if (replacing) {
    // Only root may give a file away, and only a member of the group set it; where neither
    // is allowed the file is the user's own, as any file the user writes. The set-ID bits
    // are not kept, as a write into the file would have cleared them.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    }
    ok = fchmod(fd, old.st_mode & 01777) == 0;
  }
  ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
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

// The folder part of `path` with its final slash; "" for a name alone.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether the kernel's rule for links in sticky folders that everyone may write (as /tmp
// is) lets this user follow the link `link` (lstat'ed as `info`): only a link of the
// user's own or of the folder's owner is followed there, so that no other user can point
// the program at a file of their choice.
bool MayFollow(const std::string& link, const struct stat& info) {
  struct stat folder {};
  const std::string name = FolderOf(link);
  if (stat(name.empty() ? "." : name.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || info.st_uid == geteuid() || info.st_uid == folder.st_uid;
}

// The file that writing to `path` replaces or creates: `path`, or the file its symbolic
// links name in the end, followed one by one here (as the kernel does, within 40 links),
// so that a link stays and the file it names gets the samples, also when that file does
// not exist yet. The folders on the way are the kernel's to resolve. False with a one-line
// `error` for a link the rule above does not let this user follow, or a loop of links.
bool FileToReplace(const std::string& path, std::string& target, std::string& error) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (!MayFollow(target, info)) {
      error = EchoArgument(path) + ": a link of another user in a shared sticky folder, not followed";
      return false;
    }
    if (links == 40) {
      error = Failure(EchoArgument(path), ELOOP);
      return false;
    }
    std::string names(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(target.c_str(), names.data(), names.size());
    if (length < 0 || static_cast<std::size_t>(length) >= names.size()) {
      error = Failure(EchoArgument(path), length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    names.resize(static_cast<std::size_t>(length));
    target = names[0] == '/' ? names : FolderOf(target) + names;
  }
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::vector<unsigned char>& bytes,
                     std::string& error) {
  std::string target;
  if (!FileToReplace(path, target, error)) return false;
  // What the links name in the end, as the kernel resolves them: /dev/stdout is a link to
  // /proc/self/fd/1, whose own name for a pipe is no path.
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    return WriteInPlace(path, bytes, error);
  }
  return ReplaceFile(target, path, bytes, error);
}

bool WriteStandardOutput(const std::vector<unsigned char>& bytes, std::string& error) {
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (written && std::fflush(stdout) == 0) return true;
  error = Failure("standard output", errno != 0 ? errno : EIO);
  return false;
}

bool OpenLineFile(const std::string& path, LineFile& file, std::string& error) {
  CloseLineFile(file);
  file.Shown = path;
  const bool existed = access(path.c_str(), F_OK) == 0;
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_DSYNC, 0666);
  if (fd < 0) {
    error = Failure(EchoArgument(path), errno);
    return false;
  }
  file.Handle = fd;
  // The new file's name in its folder, so that the file is there after a power loss. A
  // folder that cannot be synchronised (some file systems refuse) leaves the file as
  // durable as that file system makes names.
  if (!existed) {
    const std::string folder = FolderOf(path);
    const int folderFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
      fsync(folderFd);
      close(folderFd);
    }
  }
  return true;
}

bool AppendLine(LineFile& file, const std::string& text, std::string& error) {
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  if (WriteAll(static_cast<int>(file.Handle), bytes)) return true;
  error = Failure(EchoArgument(file.Shown), errno);
  return false;
}

void CloseLineFile(LineFile& file) {
  if (file.Handle >= 0) close(static_cast<int>(file.Handle));
  file.Handle = -1;
}

// The whole-file write on Windows: a CREATE_NEW file beside the target, FlushFileBuffers,
// MoveFileExA over the target; devices and pipes written in place, symbolic links followed
// (one to no file replaced itself), and standard output in binary mode, so that raw
// samples are not taken for text. The file of lines: each written at the file's end and
// flushed with FlushFileBuffers, its line ends CR LF.
#include "cli/output_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/argument_echo.h"
#include "cli/system_reason_windows.h"

namespace {

std::string Failure(const std::string& shown, DWORD code) {
  return EchoArgument(shown) + ": " + SystemReason(code);
}

// Writes all of `bytes` to `file`; false when a write fails (the reason in GetLastError).
bool WriteAll(HANDLE file, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

// What `path` names now: nothing, a file or folder on a disk, or a device or pipe.
enum class Existing { None, OnDisk, DeviceOrPipe };

Existing WhatIs(const std::string& path) {
  // No access asked for: the answer is only the kind of object, and a file that cannot be
  // written is still found to be a file.
  const HANDLE object =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (object == INVALID_HANDLE_VALUE) return Existing::None;
  const DWORD type = GetFileType(object);
  CloseHandle(object);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE ? Existing::DeviceOrPipe
                                                          : Existing::OnDisk;
}

// A device or a pipe is written as it is.
bool WriteInPlace(const std::string& path, const std::vector<unsigned char>& bytes,
                  std::string& error) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Failure(path, GetLastError());
    return false;
  }
  const bool written = WriteAll(file, bytes);
  const DWORD writeError = GetLastError();
  if (!CloseHandle(file) && written) {
    error = Failure(path, GetLastError());
    return false;
  }
  if (!written) error = Failure(path, writeError);
  return written;
}

// Creates a new file "<path>.XXXXXX" that did not exist before; INVALID_HANDLE_VALUE with
// the reason in GetLastError when none can be made.
HANDLE CreateNewBeside(const std::string& path, std::string& name) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  unsigned long long seed = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 20);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long value = seed + 7919ull * ++counter;
    name = path + ".";
    for (int i = 0; i < 6; ++i) {
      name += Letters[value % 36];
      value /= 36;
    }
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// Writes the new file beside `path` and moves it over `path` once it is written, flushed
// and closed; on any failure the new file is removed and `path` is left as it was.
// Messages name `shown`, the path as the user gave it.
bool ReplaceWhole(const std::string& path, const std::string& shown,
                  const std::vector<unsigned char>& bytes, std::string& error) {
  std::string temporary;
  const HANDLE file = CreateNewBeside(path, temporary);
  if (file == INVALID_HANDLE_VALUE) {
    error = Failure(shown, GetLastError());
    return false;
  }
  bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
  DWORD failure = ok ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file) && ok) {
    ok = false;
    failure = GetLastError();
  }
  if (ok && !MoveFileExA(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    failure = GetLastError();
  }
  if (!ok) {
    DeleteFileA(temporary.c_str());
    error = Failure(shown, failure);
  }
  return ok;
}

// The file that writing to `path` replaces: `path`, or the file a symbolic link names, so
// that the link stays and its target gets the samples. A link that names no file is itself
// replaced by the file, written whole as any other.
std::string FileToReplace(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  const HANDLE linked = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (linked == INVALID_HANDLE_VALUE) return path;
  char resolved[MAX_PATH * 4] = {};
  const DWORD length = GetFinalPathNameByHandleA(linked, resolved, sizeof resolved,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(linked);
  if (length == 0 || length >= sizeof resolved) return path;
  std::string target(resolved, length);
  // The final path comes as "\\?\C:\..."; the plain form is what the other calls take.
  if (target.rfind("\\\\?\\", 0) == 0) target.erase(0, 4);
  return target;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::vector<unsigned char>& bytes,
                     std::string& error) {
  if (WhatIs(path) == Existing::DeviceOrPipe) return WriteInPlace(path, bytes, error);
  return ReplaceWhole(FileToReplace(path), path, bytes, error);
}

bool WriteStandardOutput(const std::vector<unsigned char>& bytes, std::string& error) {
  std::fflush(stdout);
  if (_setmode(_fileno(stdout), _O_BINARY) == -1) {
    error = std::string("standard output: ") + std::strerror(errno);
    return false;
  }
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (written && std::fflush(stdout) == 0) return true;
  error = std::string("standard output: ") + std::strerror(errno != 0 ? errno : EIO);
  return false;
}

bool OpenLineFile(const std::string& path, LineFile& file, std::string& error) {
  CloseLineFile(file);
  file.Shown = path;
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = Failure(path, GetLastError());
    return false;
  }
  file.Handle = reinterpret_cast<std::intptr_t>(handle);
  return true;
}

bool AppendLine(LineFile& file, const std::string& text, std::string& error) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file.Handle);
  std::vector<unsigned char> bytes;
  for (const char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(static_cast<unsigned char>(c));
  }
  // On a disk each write goes at the file's end, as another program may have appended
  // meanwhile (an offset of all ones says so), and is flushed; a device or a pipe has no end
  // and nothing to flush.
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  bool ok = true;
  if (disk) {
    OVERLAPPED atEnd = {};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd) &&
         written == bytes.size() && FlushFileBuffers(handle);
    if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  } else {
    ok = WriteAll(handle, bytes);
  }
  if (ok) return true;
  error = Failure(file.Shown, GetLastError());
  return false;
}

void CloseLineFile(LineFile& file) {
  if (file.Handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.Handle));
  file.Handle = -1;
}

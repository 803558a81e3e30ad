// Where kovra-dsc-cli's samples go once they are made: a whole file that replaces the one
// named only when it is complete, or standard output; and a file that lines are appended to
// one by one, the station's log. One implementation per platform: output_file_posix.cpp,
// output_file_windows.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` as the file `path`. The file is written under a new name in the same
// folder and renamed to `path` only when it is complete, so a failure (a full disk, a
// file-size limit) leaves an existing file of that name as it was and no partial file
// behind. A new file gets the permissions a new file gets; a file replaced keeps its own.
// A symbolic link is followed: the file it names is replaced, or created the same way when
// there is none (on Windows such a link is itself replaced), and the link stays. On POSIX
// a link that another user put in a sticky folder everyone may write (as /tmp) is refused,
// unless the folder is theirs, as the kernel's protected links do. A device or a pipe
// named by `path`, also through a link such as /dev/stdout, is written directly. Gives
// false with a one-line `error` naming the path and the reason.
bool WriteOutputFile(const std::string& path, const std::vector<unsigned char>& bytes,
                     std::string& error);

// Writes `bytes` to standard output as they are (no line-end translation) and flushes it.
// Gives false with a one-line `error`.
bool WriteStandardOutput(const std::vector<unsigned char>& bytes, std::string& error);

// A file that lines are appended to, each on the disk before AppendLine returns, so that a
// crash or a power loss loses at most the line being written: on POSIX the file is opened
// with O_DSYNC (every write is written through, with the file's new size), and a file it
// creates has its folder synchronised too, so that its name survives; on Windows each line
// is flushed with FlushFileBuffers and ends CR LF, as text files there do. A new file gets
// the permissions a new file gets. A device or a pipe is written as it is.
struct LineFile {
  std::string Shown;           // the path as the user gave it, for messages
  std::intptr_t Handle = -1;   // the descriptor, or the HANDLE on Windows; -1: not open
};

// Opens `path` for appending, creating it when there is none. False with a one-line `error`
// naming the path and the reason.
bool OpenLineFile(const std::string& path, LineFile& file, std::string& error);

// Appends `text` (one line and its end, or more) whole, durably. False with a one-line
// `error` naming the path and the reason; the file stays open for the next line.
bool AppendLine(LineFile& file, const std::string& text, std::string& error);

// Closes the file if it is open.
void CloseLineFile(LineFile& file);

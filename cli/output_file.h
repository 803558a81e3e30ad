// Where kovra-dsc-cli's samples go once they are made: a whole file that replaces the one
// named only when it is complete, or standard output. One implementation per platform:
// output_file_posix.cpp, output_file_windows.cpp.
#pragma once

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

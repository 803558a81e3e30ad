// The tests' one way of running a program: the command line, the sound server and its
// recorder, Wine. Every process is started and stopped by its PID, and every wait is
// bounded. Linux only.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Whether `until` holds within `timeoutMs`, asked every 20 ms.
template <typename Until>
bool Within(int timeoutMs, Until until) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!until()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// What a child gets beside its arguments and environment.
struct ChildSetup {
  std::string Input;  // standard input from this file; "" for /dev/null
  // Standard output into this file, opened for writing as it is (a device such as
  // /dev/full), instead of the output file; RunProcess then leaves Out empty.
  std::string OutputPath;
  bool OutputToPipe = false;  // RunProcess: Out through a pipe instead of a file
  rlim_t FileSizeLimit = RLIM_INFINITY;
  int Umask = -1;  // -1 leaves this process's
};

// Starts `argv` (its first word found on PATH) in `env`, standard output and error into
// the files at `outPath` and `errPath` (made or emptied) unless `setup` says otherwise; it
// is killed when the process that started it ends. -1 when it could not be started.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& outPath, const std::string& errPath,
                   const ChildSetup& setup = {});

// Waits at most `timeoutMs` for `pid` to end; true with its wait status in `status`.
bool WaitForProcess(pid_t pid, int timeoutMs, int& status);

// Sends `signal`, waits at most `timeoutMs`, then SIGKILL and waits for it.
void StopProcess(pid_t pid, int signal, int timeoutMs);

struct ProcessResult {
  bool Finished = false;  // false: killed after the timeout
  int ExitStatus = -1;    // when it exited normally; -1 when a signal ended it
  std::string Out;
  std::string Err;
};

// Runs a program to its end (killed after `timeoutMs`), its standard output and error
// through files in `folder`, which are removed once read.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& folder, int timeoutMs, const ChildSetup& setup = {});

// This process's environment.
std::vector<std::string> ThisEnvironment();

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// How often `part` occurs in `text`, overlaps included; Count(out, "\n") is its lines.
std::size_t Count(const std::string& text, const std::string& part);

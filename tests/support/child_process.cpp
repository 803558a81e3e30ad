// Child processes of the tests: fork and exec with the standard streams and limits a test
// asks for, bounded waits, and a whole run with its output read back.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Starts programs and collects what they leave behind. Both public ways to launch go through
// Spawn; SpawnProcess returns the pid at once, so its caller must later reap it with
// WaitForProcess or StopProcess. RunProcess does the whole cycle under one deadline: it launches,
// drains the pipe if there is one, waits, kills a child that overruns, then reads back and removes
// its temporary files.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// SpawnProcess, with standard output to `stdoutFd` when it is not -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& outPath, const std::string& errPath, const ChildSetup& setup,
            int stdoutFd) {
  // Everything the child needs is made before the fork: it only makes system calls.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string inPath = setup.Input.empty() ? "/dev/null" : setup.Input;
  const pid_t parent = getpid();
  sigset_t none;
  sigemptyset(&none);

  const pid_t pid = fork();
  if (pid != 0) return pid;
  // A test that crashes, or is killed at its timeout, takes its server and recorder with
  // it instead of leaving them running.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, no death signal would ever come; a changed parent
  // pid reveals that.
  if (getppid() != parent) _exit(127);
  const int in = open(inPath.c_str(), O_RDONLY);
  int out = stdoutFd;
  if (!setup.OutputPath.empty()) {
    out = open(setup.OutputPath.c_str(), O_WRONLY);
  } else if (stdoutFd < 0) {
    out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Setup failures and a failed exec both end in status 127, so the caller sees an ordinary exit
  // rather than an error from Spawn.
  if (in < 0 || out < 0 || err < 0) _exit(127);
  // The copies made by dup2 don't inherit close-on-exec, so a pipe opened with O_CLOEXEC stays
  // open as standard output after exec.
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // Set after the output files are opened, so it affects only files the program itself creates.
  if (setup.Umask >= 0) umask(static_cast<mode_t>(setup.Umask));
  if (setup.FileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{setup.FileSizeLimit, setup.FileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The test runner's signal mask and dispositions must not reach the child.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

// Everything on `fd` until its end, or until `until`.
std::string ReadUntilEnd(int fd, Clock::time_point until) {
  std::string text;
  char buffer[65536];
  for (;;) {
    // Recomputed each round, so a child that keeps trickling output can't extend the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return text;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

pid_t SpawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& outPath, const std::string& errPath,
                   const ChildSetup& setup) {
  return Spawn(argv, env, outPath, errPath, setup, -1);
}

// Polls every 5 ms. True means the child is reaped and `status` is filled; false means either the
// time ran out or waitpid failed. A timeout of 0 still checks once.
bool WaitForProcess(pid_t pid, int timeoutMs, int& status) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void StopProcess(pid_t pid, int signal, int timeoutMs) {
  // kill treats 0 and negative pids as process groups, which could hit the test runner itself.
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  if (WaitForProcess(pid, timeoutMs, status)) return;
  kill(pid, SIGKILL);
  // May block, since SIGKILL can't be caught or ignored.
  waitpid(pid, &status, 0);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& folder, int timeoutMs, const ChildSetup& setup) {
  static int run = 0;
  // The third run in process 4120 uses run4120-3.out and run4120-3.err, so runs sharing a folder
  // don't collide.
  const std::string stem = folder + "/run" + std::to_string(getpid()) + "-" + std::to_string(++run);
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  ProcessResult result;
  int out[2] = {-1, -1};
  if (setup.OutputToPipe && pipe2(out, O_CLOEXEC) != 0) {
    result.Err = "cannot make a pipe for " + argv[0];
    return result;
  }
  const pid_t pid = Spawn(argv, env, stem + ".out", stem + ".err", setup, out[1]);
  // While the parent holds a write end, the reader would never see the end of the output.
  if (out[1] >= 0) close(out[1]);
  if (pid < 0) {
    if (out[0] >= 0) close(out[0]);
    result.Err = "cannot start " + argv[0];
    return result;
  }
  if (out[0] >= 0) {
    // Drained before waiting, because a child blocked on a full pipe can't exit.
    result.Out = ReadUntilEnd(out[0], until);
    close(out[0]);
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  int status = 0;
  // Waits only for what reading left over: of 5000 ms with 4800 spent, 200 remain.
  if (WaitForProcess(pid, left.count() > 0 ? static_cast<int>(left.count()) : 0, status)) {
    result.Finished = true;
    // A child ended by a signal counts as finished, but ExitStatus keeps its initial value.
    if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  } else {
    StopProcess(pid, SIGKILL, 1000);
  }
  if (!setup.OutputToPipe && setup.OutputPath.empty()) result.Out = ReadWholeFile(stem + ".out");
  result.Err = ReadWholeFile(stem + ".err");
  unlink((stem + ".out").c_str());
  unlink((stem + ".err").c_str());
  return result;
}

std::vector<std::string> ThisEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  return env;
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Advancing by one counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// The private PulseAudio server of the audio tests and the recorder on its monitor.
#include "tests/audio/private_pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "encoding/modem.h"

// Runs a throwaway PulseAudio daemon in its own scratch folder and records what its null sinks
// play. The server struct carries the shared state: starting fills in the folder, the socket path
// and the pid, and the environment builders derive the clients' settings from them. A recording is
// a parec process on a sink's monitor, writing raw samples to a file in that folder, and the wait
// functions read that file again while it grows. Stopping the server deletes the folder, so
// recordings must be stopped and read before that.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string Setting(const std::string& name, const std::string& value) {
  return name + "=" + value;
}

}  // namespace

// Inherited values of the three variables are dropped before the new ones are appended, since with
// duplicates a lookup commonly finds the first one and the client would leave the private server.
std::vector<std::string> PrivatePulseEnvironment(const PrivatePulseServer& server) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string e = *entry;
    // The equals sign is part of each prefix, so a variable such as HOMEPAGE is still passed on.
    if (e.rfind("PULSE_SERVER=", 0) == 0 || e.rfind("HOME=", 0) == 0 ||
        e.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
      continue;
    }
    env.push_back(e);
  }
  env.push_back(Setting("PULSE_SERVER", "unix:" + server.Socket));
  env.push_back(Setting("HOME", server.Folder + "/home"));
  env.push_back(Setting("XDG_RUNTIME_DIR", server.Folder + "/runtime"));
  return env;
}

std::string TriedServerLine(const std::string& pulseServer) {
  return "kovra-dsc-cli: tried the PulseAudio or PipeWire sound server at PULSE_SERVER=" +
         pulseServer + "\n";
}

// Changes the calling process itself, for client code running inside it. The folder must have been
// made first, or the paths would be built from empty strings.
void UsePrivatePulseServer(const PrivatePulseServer& server) {
  setenv("PULSE_SERVER", ("unix:" + server.Socket).c_str(), 1);
  setenv("HOME", (server.Folder + "/home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (server.Folder + "/runtime").c_str(), 1);
}

const char* NullSinkName(NullSink sinks) {
  return sinks == NullSink::Stock ? "Stock" : "NoRewinds";
}

bool MakePrivatePulseFolder(PrivatePulseServer& server, std::string& error) {
  // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the X
  // characters.
  char pattern[] = "/tmp/kovra-pulse-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "cannot make a scratch folder";
    return false;
  }
  server.Folder = pattern;
  server.Socket = server.Folder + "/native";
  server.Sink = "kovra_test";
  mkdir((server.Folder + "/home").c_str(), 0700);
  mkdir((server.Folder + "/runtime").c_str(), 0700);
  return true;
}

// An existing folder is reused, so a server ended by a signal can be started again at the same
// socket path. After a timeout the pid stays set and the process may still run, so
// StopPrivatePulseServer is needed after a failure too.
bool StartPrivatePulseServer(PrivatePulseServer& server, std::string& error) {
  if (server.Pid > 0) {
    error = "the server runs already";
    return false;
  }
  if (server.Folder.empty() && !MakePrivatePulseFolder(server, error)) return false;
  // A server that was killed leaves its socket file, which would stop the new one
  // listening there.
  unlink(server.Socket.c_str());

  const std::vector<std::string> env = PrivatePulseEnvironment(server);
  const std::string rate = " rate=" + std::to_string(ProgramSampleFormat.RateHz);
  const std::string sinkOptions = server.Sinks == NullSink::Stock ? rate : rate + " norewinds=1";
  // Staying in the foreground keeps the spawned pid the daemon's own, which waitpid and the
  // signals rely on. With -n no default script is loaded, so the sinks are just those named here,
  // and the idle time of -1 keeps the server up between clients.
  std::vector<std::string> argv = {
      "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n",
      "--use-pid-file=no", "--realtime=no", "--high-priority=no",
      "--load=module-null-sink sink_name=" + server.Sink + sinkOptions};
  // The first sink loaded is the default. The description is quoted for the module's
  // arguments and again for the property list inside them.
  if (!server.SecondSink.empty()) {
    argv.push_back("--load=module-null-sink sink_name=" + server.SecondSink + sinkOptions +
                   " sink_properties=\"device.description='" + server.SecondSinkDescription +
                   "'\"");
  }
  argv.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + server.Socket);
  server.Pid = SpawnProcess(argv, env, server.Folder + "/pulseaudio.out",
                            server.Folder + "/pulseaudio.log");
  if (server.Pid < 0) {
    error = "cannot start pulseaudio";
    return false;
  }

  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until) {
    int status = 0;
    // A match means the child has been reaped, so the pid is forgotten before the system can give
    // it to another process.
    if (waitpid(server.Pid, &status, WNOHANG) == server.Pid) {
      server.Pid = -1;
      error = "pulseaudio ended at start:\n" + ReadWholeFile(server.Folder + "/pulseaudio.log");
      return false;
    }
    // An answer to pactl proves that the socket accepts clients. The deadline is tested only
    // between probes, so the last one can run past it.
    const ProcessResult info = RunProcess({"pactl", "info"}, env, server.Folder, 2000);
    if (info.Finished && info.ExitStatus == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "pulseaudio did not answer within 10 s:\n" +
          ReadWholeFile(server.Folder + "/pulseaudio.log");
  return false;
}

void SignalPrivatePulseServer(PrivatePulseServer& server, int signal) {
  // kill with 0 or -1 would reach a whole group of processes instead of one server.
  if (server.Pid <= 0) return;
  if (signal == SIGKILL || signal == SIGTERM) {
    StopProcess(server.Pid, signal, 5000);
    server.Pid = -1;
  } else {
    kill(server.Pid, signal);
  }
}

// Freezes the server for the lifetime of this object, which keeps a reference, so the server
// struct must outlive it. If the server is ended meanwhile through these functions, the pid is -1
// and the destructor does nothing.
FrozenPulseServer::FrozenPulseServer(PrivatePulseServer& server) : server_(server) {
  SignalPrivatePulseServer(server_, SIGSTOP);
}

FrozenPulseServer::~FrozenPulseServer() { SignalPrivatePulseServer(server_, SIGCONT); }

// Can be called twice or after a failed start, since the pid and folder are cleared once dealt
// with.
void StopPrivatePulseServer(PrivatePulseServer& server) {
  if (server.Pid > 0) {
    kill(server.Pid, SIGCONT);  // a server a test froze must be able to end
    StopProcess(server.Pid, SIGTERM, 5000);
    server.Pid = -1;
  }
  if (!server.Folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(server.Folder, ignored);
    server.Folder.clear();
  }
}

bool StartMonitorRecording(const PrivatePulseServer& server, MonitorRecording& recording,
                           std::string& error) {
  return StartMonitorRecording(server, server.Sink, recording, error);
}

bool StartMonitorRecording(const PrivatePulseServer& server, const std::string& sink,
                           MonitorRecording& recording, std::string& error) {
  // Counts across all servers of the process, so no two recordings share a file name.
  static int count = 0;
  recording.Path = server.Folder + "/monitor" + std::to_string(++count) + ".raw";
  std::vector<std::string> argv = {"parec", "-d", sink + ".monitor",
                                   "--rate=" + std::to_string(ProgramSampleFormat.RateHz),
                                   "--channels=1", "--format=s16le", "--raw"};
  // A low latency asked of the monitor is asked of its sink too.
  if (server.Sinks != NullSink::Stock) argv.push_back("--latency-msec=20");
  recording.Pid =
      SpawnProcess(argv, PrivatePulseEnvironment(server), recording.Path, recording.Path + ".log");
  if (recording.Pid < 0) {
    error = "cannot start parec";
    return false;
  }
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until) {
    struct stat info {};
    // The first bytes show that parec is capturing, so sound played after the return is not
    // missed.
    if (stat(recording.Path.c_str(), &info) == 0 && info.st_size > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  error = "parec wrote nothing within 5 s:\n" + ReadWholeFile(recording.Path + ".log");
  return false;
}

// Joins little-endian byte pairs: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF becomes -1. An odd last
// byte, possible while the file is still being written, is dropped, so 5 bytes give 2 samples.
std::vector<std::int16_t> SamplesFromBytes(const std::string& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Without the unsigned cast a byte of 0x80 or more could sign-extend and overwrite the high
    // half.
    const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  return samples;
}

std::vector<std::int16_t> ReadRecording(const MonitorRecording& recording) {
  return SamplesFromBytes(ReadWholeFile(recording.Path));
}

void StopMonitorRecording(MonitorRecording& recording) {
  StopProcess(recording.Pid, SIGINT, 5000);
  recording.Pid = -1;
}

std::int64_t FindFirstNonZero(const std::vector<std::int16_t>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// Returns the whole recording with its leading silence, at the timeout as well, so the caller must
// check what it got. The count runs from the first non-zero sample: with 4800 zeros ahead and 480
// wanted, it returns once 5280 samples are there.
std::vector<std::int16_t> WaitForRecordedSignal(const MonitorRecording& recording,
                                                std::size_t count, int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::vector<std::int16_t> samples = ReadRecording(recording);
    const std::int64_t first = FindFirstNonZero(samples);
    if ((first >= 0 && samples.size() - static_cast<std::size_t>(first) >= count) ||
        Clock::now() >= until) {
      return samples;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

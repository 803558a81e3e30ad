// A private PulseAudio server for the tests that play for real: a null sink on a unix
// socket of its own, with HOME and XDG_RUNTIME_DIR in a scratch folder, recorded from the
// sink's monitor with parec. Works as root, without systemd or a D-Bus session. Every
// process is started and stopped by its PID (tests/support/child_process.h), and every
// wait is bounded.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// How the server's null sinks are loaded. NoRewinds, for exact captures: without it the
// monitor loses the first milliseconds of every new stream. Stock: as module-null-sink
// comes, with its rewinds and a latency of up to 2 s, the way a desktop routes sound into
// a software decoder; a player must not take that latency for a fault.
enum class NullSink { NoRewinds, Stock };

// The sink kind as a test's name shows it ("NoRewinds", "Stock").
const char* NullSinkName(NullSink sinks);
inline void PrintTo(NullSink sinks, std::ostream* out) { *out << NullSinkName(sinks); }

// For tests run on both kinds: INSTANTIATE_TEST_SUITE_P(Sinks, Test,
// testing::ValuesIn(BothNullSinks), NullSinkTestName()).
inline constexpr NullSink BothNullSinks[] = {NullSink::NoRewinds, NullSink::Stock};
struct NullSinkTestName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return NullSinkName(info.param);
  }
};

struct PrivatePulseServer {
  std::string Folder;  // scratch: home/, runtime/, the socket, the logs
  std::string Socket;  // the unix socket clients connect to
  std::string Sink;    // the null sink's name; its monitor is Sink + ".monitor"
  pid_t Pid = -1;
  // When named before the start, a second null sink, described by SecondSinkDescription;
  // Sink stays the default.
  std::string SecondSink;
  std::string SecondSinkDescription;
  NullSink Sinks = NullSink::NoRewinds;  // set before the start
};

// Makes the scratch folder and names the socket and the sink, and starts nothing: clients
// can be pointed at a server that is not there yet. Gives false with a reason in `error`.
bool MakePrivatePulseFolder(PrivatePulseServer& server, std::string& error);

// Starts the server and waits (at most 10 s) until `pactl info` answers. Gives false
// with a reason (and the server's log) in `error`. A server with a folder already (from
// MakePrivatePulseFolder, or one that was killed or terminated) starts there, on the
// same socket, so that clients pointed at it find the new one.
bool StartPrivatePulseServer(PrivatePulseServer& server, std::string& error);

// Stops the server if it still runs (SIGTERM, after 5 s SIGKILL), waits for it, removes
// the scratch folder.
void StopPrivatePulseServer(PrivatePulseServer& server);

// Sends `signal` to the server; for SIGKILL and SIGTERM also waits (bounded) until it is
// gone. The folder stays for StopPrivatePulseServer.
void SignalPrivatePulseServer(PrivatePulseServer& server, int signal);

// Freezes the server (SIGSTOP) while it lives, the way a hung sound server looks to its
// clients, and thaws it (SIGCONT) when it goes, also when an assertion ends the test
// early, so that the server can still be stopped by its PID.
class FrozenPulseServer {
 public:
  explicit FrozenPulseServer(PrivatePulseServer& server);
  ~FrozenPulseServer();
  FrozenPulseServer(const FrozenPulseServer&) = delete;
  FrozenPulseServer& operator=(const FrozenPulseServer&) = delete;

 private:
  PrivatePulseServer& server_;
};

// The line the command line adds to "Unable To Initialize Sound Card" when PULSE_SERVER
// names the server it tried, as `pulseServer`.
std::string TriedServerLine(const std::string& pulseServer);

// Points this process's own libpulse clients at the server: PULSE_SERVER, HOME,
// XDG_RUNTIME_DIR. Call before any thread starts.
void UsePrivatePulseServer(const PrivatePulseServer& server);

// This process's environment with PULSE_SERVER, HOME and XDG_RUNTIME_DIR set for the server.
std::vector<std::string> PrivatePulseEnvironment(const PrivatePulseServer& server);

struct MonitorRecording {
  std::string Path;  // raw samples in the ProgramSampleFormat
  pid_t Pid = -1;
};

// Starts parec on the sink's monitor and waits (at most 5 s) until it has written. On
// stock sinks it asks for no latency of its own, as a decoder reading the monitor would
// not, so that the sink keeps its long one.
bool StartMonitorRecording(const PrivatePulseServer& server, MonitorRecording& recording,
                           std::string& error);
// The same on the monitor of the server's sink named `sink`.
bool StartMonitorRecording(const PrivatePulseServer& server, const std::string& sink,
                           MonitorRecording& recording, std::string& error);

// The samples recorded so far.
std::vector<std::int16_t> ReadRecording(const MonitorRecording& recording);

// Stops parec (SIGINT, after 5 s SIGKILL) and waits for it.
void StopMonitorRecording(MonitorRecording& recording);

// The index of the first non-zero sample; -1 when all are zero. A capture and the
// samples played are lined up there.
std::int64_t FindFirstNonZero(const std::vector<std::int16_t>& samples);

// Waits (at most `timeoutMs`) until the recording holds `count` samples from its first
// non-zero one on, and gives the recording.
std::vector<std::int16_t> WaitForRecordedSignal(const MonitorRecording& recording,
                                                std::size_t count, int timeoutMs);

// The raw signed 16-bit little-endian samples in `bytes`.
std::vector<std::int16_t> SamplesFromBytes(const std::string& bytes);

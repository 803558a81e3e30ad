// The live receive loop. A signal only sets a flag; each read waits a bounded time, so the
// loop sees the flag soon after and ends as cleanly as it would at the end of a file.
#include "cli/listen_session.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_input.h"
#include "cli/argument_echo.h"
#include "cli/decode_session.h"
#include "encoding/modem.h"

namespace {

// A tenth of the time a call's record may take after its end, so that a block reaches the
// receiver well within it.
constexpr int BlockSamples = 480;
constexpr int ReadWaitMs = 50;
constexpr const char* CannotOpen = "Unable To Initialize Sound Card";

// Set by a signal handler, which on Windows runs on a thread of its own: a lock-free atomic
// serves both.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void RequestStop(int) { stopRequested.store(true); }

bool inputLost = false;  // main thread

#ifdef _WIN32
// Windows's C runtime turns Ctrl+C into SIGINT and Ctrl+Break into SIGBREAK, each on a thread
// of its own, and puts the default back before it calls the handler: one is all it takes.
void InstallStopHandlers() {
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGBREAK, RequestStop);
}
#else
void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
#endif

// Where a call began: seconds and samples since listening began.
CallPlace PlaceSinceStart(const void*, std::int64_t index) {
  return CallPlace{static_cast<double>(index) / SampleRateHz, index};
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "kovra-dsc-cli: %s\n", message.c_str());
  return 1;
}

// CannotOpen, and the line that names the server the system was asked through, if any.
int CannotReachServer() {
  char server[512];
  AudioDeviceDescribeServer(server, sizeof server);
  if (server[0] == '\0') return Failed(CannotOpen);
  Failed(CannotOpen);
  return Failed(std::string("tried ") + EscapeTerminalText(server));
}

}  // namespace

int ListenLive(const CliRequest& r) {
  stopRequested.store(false);
  inputLost = false;
  InstallStopHandlers();
  NmeaSink nmea;
  std::string error;
  if (!OpenNmeaSink(r.Nmea, nmea, error)) return Failed(error);
  const int opened = OpenAudioInput(r.Device.c_str());
  if (opened != AudioInputOk) {
    CloseNmeaSink(nmea);
    if (opened != AudioInputNoSuchSource) return CannotReachServer();
    return Failed("no such input device '" + EchoArgument(r.Device) +
                  "' (kovra-dsc-cli devices lists them)");
  }

  CallPrinter printer;
  InitCallPrinter(printer, r, PlaceSinceStart, nullptr, &nmea);
  std::int16_t block[BlockSamples];
  int status = 0;
  while (!stopRequested.load()) {
    const int n = ReadAudioInput(block, BlockSamples, ReadWaitMs);
    if (n < 0) {
      status = Failed("the sound input was lost");
      inputLost = true;
      break;
    }
    if (!FeedCallPrinter(printer, block, n)) {
      status = Failed(std::string("standard output: ") + std::strerror(errno));
      break;
    }
    ServeNmeaClients(nmea);
  }
  CloseAudioInput();
  if (status == 0 && !FinishCallPrinter(printer)) {
    status = Failed(std::string("standard output: ") + std::strerror(errno));
  }
  CloseNmeaSink(nmea);
  return status;
}

bool ListenLostItsInput() { return inputLost; }

void CatchStopSignals() {
  stopRequested.store(false);
  InstallStopHandlers();
}

bool StopRequested() { return stopRequested.load(); }

int OpenLiveInput(const std::string& device) {
  const int opened = OpenAudioInput(device.c_str());
  if (opened == AudioInputNoSuchSource) {
    return Failed("no such input device '" + EchoArgument(device) +
                  "' (kovra-dsc-cli devices lists them)");
  }
  return opened == AudioInputOk ? 0 : CannotReachServer();
}

int ListInputDevices(std::string& listing) {
  std::vector<AudioInputInfo> inputs(16);
  int count = AudioDeviceListInputs(inputs.data(), static_cast<int>(inputs.size()));
  if (count > static_cast<int>(inputs.size())) {
    inputs.resize(static_cast<std::size_t>(count));
    count = AudioDeviceListInputs(inputs.data(), count);
  }
  if (count < 0) return CannotReachServer();
  for (int i = 0; i < count && i < static_cast<int>(inputs.size()); ++i) {
    const AudioInputInfo& input = inputs[static_cast<std::size_t>(i)];
    std::string description = input.Description;
    for (char& c : description) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    listing += "input\t" + EscapeTerminalText(input.Name) + "\t" +
               EscapeTerminalText(description) + "\t" + (input.IsDefault ? "default" : "") +
               "\n";
  }
  return 0;
}

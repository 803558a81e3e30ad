// The audio output on the real libpulse device, against a private server with a null
// sink whose monitor is recorded: what is played is captured sample for sample, the
// level scales it, and a missing, frozen or vanishing server ends in a clean state.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <semaphore>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "audio/pulse_library_internal.h"
#include "tests/audio/private_pulse_server.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Notice {
  std::string Text;
  std::string Caption;
};
std::vector<Notice> notices;
std::counting_semaphore<64> playbackDone{0};
std::atomic<int> posts{0};

void RecordNotice(const char* text, const char* caption) {
  notices.push_back(Notice{text, caption});
}

// The audio service's thread: only post.
void PostToTest(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == WM_PLAYBACK_DONE && wParam == 1 && lParam == 0) {
    posts.fetch_add(1);
    playbackDone.release();
  }
}

bool WaitForPlaybackDone(int seconds) {
  return playbackDone.try_acquire_for(std::chrono::seconds(seconds));
}

// A signal that shows any lost, repeated or altered sample: a pseudo-random sequence
// that starts with a non-zero sample (so the capture lines up at once).
std::vector<std::int16_t> MakeSignal(std::size_t count, std::uint32_t seed) {
  std::vector<std::int16_t> samples(count);
  std::uint32_t state = seed;
  for (std::int16_t& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) % 40001 - 20000);
    if (s == 0) s = 1;
  }
  return samples;
}

void ResetOutput() {
  ResetAudioOutput();
  notices.clear();
  posts.store(0);
  while (playbackDone.try_acquire()) {
  }
  SetAudioOutputNotice(RecordNotice);
  SetAudioOutputOwner(PostToTest);
}

// The recording from the first non-zero sample on, `count` samples long (shorter if it
// never got that far).
std::vector<std::int16_t> Captured(const MonitorRecording& recording, std::size_t count) {
  const std::vector<std::int16_t> samples = WaitForRecordedSignal(recording, count, 10000);
  const std::int64_t first = FindFirstNonZero(samples);
  if (first < 0) return {};
  const auto begin = samples.begin() + first;
  const std::size_t have = samples.size() - static_cast<std::size_t>(first);
  return std::vector<std::int16_t>(begin, begin + static_cast<std::ptrdiff_t>(std::min(have, count)));
}

// Sample indices where `got` differs from `want` by more than `tolerance`; at most a few.
std::string Differences(const std::vector<std::int16_t>& want,
                        const std::vector<std::int16_t>& got, int tolerance) {
  std::string text;
  int shown = 0;
  for (std::size_t i = 0; i < want.size() && i < got.size() && shown < 5; ++i) {
    if (std::abs(want[i] - got[i]) > tolerance) {
      text += " [" + std::to_string(i) + "] want " + std::to_string(want[i]) + " got " +
              std::to_string(got[i]);
      ++shown;
    }
  }
  return text;
}

class PulseDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    UsePrivatePulseServer(server);
    ResetOutput();
    ASSERT_TRUE(StartMonitorRecording(server, recording, error)) << error;
  }
  void TearDown() override {
    CloseAudioOutput();
    SetAudioOutputNotice(nullptr);
    StopMonitorRecording(recording);
    StopPrivatePulseServer(server);
    ResetAudioOutput();
  }

  PrivatePulseServer server;
  MonitorRecording recording;
};

TEST_F(PulseDeviceTest, ABufferIsCapturedSampleExactAndASecondRequestWhileItPlaysIsRefused) {
  const std::vector<std::int16_t> first = MakeSignal(48000, 1);
  const std::vector<std::int16_t> second = MakeSignal(24000, 2);
  ASSERT_EQ(OpenAudioOutput(), 0);
  SaveOutputLevel();
  EXPECT_EQ(SavedOutputLevel(), 0xFFFFFFFFu) << "a new stream plays at full level";

  PlaySamples(first.data(), static_cast<std::int32_t>(first.size()));
  EXPECT_FALSE(IsAudioOutputReady());
  PlaySamples(second.data(), static_cast<std::int32_t>(second.size()));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Busy playing buffer");

  ASSERT_TRUE(WaitForPlaybackDone(10)) << "no WM_PLAYBACK_DONE";
  EXPECT_TRUE(IsAudioOutputReady());
  ReleaseFinishedBuffer();
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(posts.load(), 1);

  const std::vector<std::int16_t> got = Captured(recording, first.size() + 4800);
  ASSERT_GE(got.size(), first.size());
  EXPECT_EQ(std::vector<std::int16_t>(got.begin(), got.begin() + 48000), first)
      << Differences(first, got, 0);
  EXPECT_EQ(FindFirstNonZero(std::vector<std::int16_t>(got.begin() + 48000, got.end())), -1)
      << "nothing after the buffer: the refused one did not play";
}

TEST_F(PulseDeviceTest, BuffersOneAfterAnotherAreEachCapturedSampleExact) {
  ASSERT_EQ(OpenAudioOutput(), 0);
  // Short and long, below and above what the server buffers before it starts.
  const std::size_t lengths[] = {4800, MaxPlaySamples};
  for (std::size_t n = 0; n < std::size(lengths); ++n) {
    SCOPED_TRACE(lengths[n]);
    const std::vector<std::int16_t> signal = MakeSignal(lengths[n], 10 + static_cast<std::uint32_t>(n));
    if (n > 0) {
      StopMonitorRecording(recording);
      std::string error;
      ASSERT_TRUE(StartMonitorRecording(server, recording, error)) << error;
    }
    PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
    ASSERT_TRUE(WaitForPlaybackDone(15));
    ReleaseFinishedBuffer();
    const std::vector<std::int16_t> got = Captured(recording, signal.size());
    EXPECT_EQ(got, signal) << Differences(signal, got, 0);
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(PulseDeviceTest, HalfLevelHalvesTheCapturedSamples) {
  const std::vector<std::int16_t> signal = MakeSignal(24000, 3);
  ASSERT_EQ(OpenAudioOutput(), 0);
  SetOutputLevel(32768);
  SaveOutputLevel();
  EXPECT_EQ(SavedOutputLevel(), 0x80008000u) << "the level reads back as set";

  PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
  ASSERT_TRUE(WaitForPlaybackDone(10));
  ReleaseFinishedBuffer();

  std::vector<std::int16_t> half(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    half[i] = static_cast<std::int16_t>(signal[i] * 32768.0 / 65535.0);
  }
  const std::vector<std::int16_t> got = Captured(recording, signal.size());
  ASSERT_EQ(got.size(), half.size());
  EXPECT_EQ(Differences(half, got, 1), "");
  EXPECT_TRUE(notices.empty());
}

TEST_F(PulseDeviceTest, AnEmptyBufferCompletesAndLeavesTheOutputReady) {
  const std::int16_t none[1] = {0};
  ASSERT_EQ(OpenAudioOutput(), 0);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    PlaySamples(none, 0);
    ASSERT_TRUE(WaitForPlaybackDone(5));
    EXPECT_TRUE(IsAudioOutputReady());
    ReleaseFinishedBuffer();
  }
  // And the stream still plays afterwards.
  const std::vector<std::int16_t> signal = MakeSignal(4800, 4);
  PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
  ASSERT_TRUE(WaitForPlaybackDone(10));
  EXPECT_EQ(Captured(recording, signal.size()), signal);
  EXPECT_TRUE(notices.empty());
}

// How many samples from the start of `signal` are missing where `heard` holds its end (all of
// them when its end is not there either).
std::size_t MissingFromTheStart(const std::vector<std::int16_t>& heard,
                                const std::vector<std::int16_t>& signal) {
  constexpr std::size_t Tail = 64;
  const auto end = std::search(heard.begin(), heard.end(), signal.end() - Tail, signal.end());
  if (end == heard.end()) return signal.size();
  const std::size_t last = static_cast<std::size_t>(end - heard.begin()) + Tail;
  std::size_t whole = 0;
  while (whole < signal.size() && whole < last &&
         heard[last - 1 - whole] == signal[signal.size() - 1 - whole]) {
    ++whole;
  }
  return signal.size() - whole;
}

// A stock null sink read through the program's own input (10 ms fragments, as listen and
// station read a monitor). To mix a buffer in at once, the server takes back what the sink
// has rendered ahead, and the monitor's streams lose what it takes back beyond what they
// still hold: the first milliseconds of every buffer, unless silence comes first.
class PulseStockSinkTest : public PulseDeviceTest {
 protected:
  void SetUp() override {
    server.Sinks = NullSink::Stock;
    PulseDeviceTest::SetUp();
  }
  void TearDown() override {
    CloseAudioInput();
    PulseDeviceTest::TearDown();
  }

  // What the input gives for `ms`.
  void Listen(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    std::int16_t block[480];
    while (Clock::now() < until) {
      const int n = ReadAudioInput(block, 480, 20);
      ASSERT_GE(n, 0) << "the input was lost";
      heard.insert(heard.end(), block, block + n);
    }
  }

  std::vector<std::int16_t> heard;
};

TEST_F(PulseStockSinkTest, EachBufferReachesARecorderOfTheMonitorWhole) {
  ASSERT_EQ(OpenAudioInput((server.Sink + ".monitor").c_str()), AudioInputOk);
  // The sink renders up to 2 s ahead before the input asks for less.
  Listen(2500);
  ASSERT_EQ(OpenAudioOutput(), 0);
  std::vector<std::vector<std::int16_t>> signals;
  for (std::uint32_t round = 0; round < 3; ++round) {
    signals.push_back(MakeSignal(4800, 20 + round));
    PlaySamples(signals.back().data(), static_cast<std::int32_t>(signals.back().size()));
    ASSERT_TRUE(WaitForPlaybackDone(10));
    ReleaseFinishedBuffer();
    Listen(200);
  }
  Listen(500);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    EXPECT_EQ(MissingFromTheStart(heard, signals[i]), 0u) << "buffer " << i;
  }
  EXPECT_TRUE(notices.empty());
}

struct VanishRow {
  const char* Name;
  int Signal;
};

void PrintTo(const VanishRow& row, std::ostream* out) { *out << row.Name; }

class PulseServerVanishesTest : public PulseDeviceTest,
                                public ::testing::WithParamInterface<VanishRow> {};

TEST_P(PulseServerVanishesTest, PlaybackEndsInterruptedAndLaterRequestsFailCleanly) {
  const std::vector<std::int16_t> signal = MakeSignal(MaxPlaySamples, 5);
  ASSERT_EQ(OpenAudioOutput(), 0);
  SaveOutputLevel();
  PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
  // Let it start playing, then take the server away.
  ASSERT_FALSE(Captured(recording, 4800).empty());
  SignalPrivatePulseServer(server, GetParam().Signal);

  ASSERT_TRUE(WaitForPlaybackDone(10)) << "the output stayed busy";
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_TRUE(notices.empty()) << "not from the audio thread";
  ReleaseFinishedBuffer();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Playback interrupted");
  EXPECT_EQ(notices[0].Caption, "Audio");

  notices.clear();
  PlaySamples(signal.data(), 4800);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Prepare failed");
  EXPECT_EQ(notices[0].Caption, "Error");
  EXPECT_TRUE(IsAudioOutputReady());
  SetOutputLevel(1000);
  RestoreOutputLevel();
  CloseAudioOutput();
  EXPECT_EQ(AudioOutputDevice(), nullptr);
  EXPECT_EQ(posts.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, PulseServerVanishesTest,
                         ::testing::Values(VanishRow{"Killed", SIGKILL},
                                           VanishRow{"Terminated", SIGTERM}),
                         [](const ::testing::TestParamInfo<VanishRow>& row) {
                           return row.param.Name;
                         });

TEST_F(PulseDeviceTest, AFrozenServerFailsTheOpenInsteadOfBlocking) {
  SignalPrivatePulseServer(server, SIGSTOP);
  const auto start = Clock::now();
  EXPECT_EQ(OpenAudioOutput(), -1);
  // libpulse alone would wait 30 s for the frozen server.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(IsAudioOutputReady());
  SignalPrivatePulseServer(server, SIGCONT);
}

// A server that stops while a buffer plays never ends it: its silence does, as a server
// that goes away would, well before the buffer's own length.
TEST_F(PulseDeviceTest, AServerThatFreezesWhileABufferPlaysEndsItInterrupted) {
  const std::vector<std::int16_t> signal = MakeSignal(MaxPlaySamples, 7);
  ASSERT_EQ(OpenAudioOutput(), 0);
  PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
  ASSERT_FALSE(Captured(recording, 4800).empty());
  const FrozenPulseServer frozen(server);
  const auto start = Clock::now();
  ASSERT_TRUE(WaitForPlaybackDone(10)) << "the output stayed busy";
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_TRUE(IsAudioOutputLost());
  ReleaseFinishedBuffer();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Playback interrupted");
  CloseAudioOutput();
  EXPECT_EQ(AudioOutputDevice(), nullptr);
}

// A level request the server lets time out counts it as gone: the device is lost, and the
// requests after it give up at once instead of each waiting for its own timeout.
TEST_F(PulseDeviceTest, ALevelRequestAFrozenServerLetsTimeOutLeavesTheDeviceLost) {
  ASSERT_EQ(OpenAudioOutput(), 0);
  SaveOutputLevel();
  const FrozenPulseServer frozen(server);
  const auto start = Clock::now();
  SetOutputLevel(1000);
  EXPECT_TRUE(IsAudioOutputLost());
  SaveOutputLevel();
  SetOutputLevel(2000);
  RestoreOutputLevel();
  // One request's timeout and no other.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1800));
  EXPECT_EQ(SavedOutputLevel(), 0xFFFFFFFFu) << "the level read before the freeze is kept";
  const std::int16_t samples[3] = {1, 2, 3};
  PlaySamples(samples, 3);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Prepare failed");
}

// The clients connected to the server, as pactl lists them, but for pactl itself.
std::string ServerClients(const PrivatePulseServer& server) {
  const std::string listed = RunProcess({"pactl", "list", "short", "clients"},
                                        PrivatePulseEnvironment(server), server.Folder, 5000)
                                 .Out;
  std::string others;
  std::size_t start = 0;
  while (start < listed.size()) {
    std::size_t end = listed.find('\n', start);
    if (end == std::string::npos) end = listed.size();
    const std::string line = listed.substr(start, end - start);
    if (line.size() < 6 || line.compare(line.size() - 6, 6, "\tpactl") != 0) others += line + "\n";
    start = end + 1;
  }
  return others;
}

int FailToStart(pa_threaded_mainloop*) { return -1; }

TEST_F(PulseDeviceTest, AMainLoopThatFailsToStartTakesItsConnectionDown) {
  const std::string clientsBefore = ServerClients(server);
  const int disconnectsBefore = PulseContextDisconnectCalls();
  SetPulseMainloopStartForTests(FailToStart);
  EXPECT_EQ(OpenAudioOutput(), -1);
  SetPulseMainloopStartForTests(nullptr);
  EXPECT_EQ(PulseContextDisconnectCalls() - disconnectsBefore, 1);
  EXPECT_EQ(ServerClients(server), clientsBefore) << "a client of ours is left";
  EXPECT_FALSE(IsAudioOutputReady());

  // Nothing of the failed open is left in the way of the next.
  const std::vector<std::int16_t> signal = MakeSignal(4800, 6);
  ASSERT_EQ(OpenAudioOutput(), 0);
  PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
  ASSERT_TRUE(WaitForPlaybackDone(10));
  EXPECT_EQ(Captured(recording, signal.size()), signal);
  EXPECT_TRUE(notices.empty());
}

// The desktop program started before its sound server, which later restarts: clients are
// pointed at a socket where no server runs yet, and servers come and go there.
class PulseReopenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(MakePrivatePulseFolder(server, error)) << error;
    UsePrivatePulseServer(server);
    ResetOutput();
  }
  void TearDown() override {
    CloseAudioOutput();
    SetAudioOutputNotice(nullptr);
    StopMonitorRecording(recording);
    StopPrivatePulseServer(server);
    ResetAudioOutput();
  }

  void StartServerAndRecording() {
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    ASSERT_TRUE(StartMonitorRecording(server, recording, error)) << error;
  }

  // Plays `signal` and checks that it is captured whole.
  void PlayAndCapture(const std::vector<std::int16_t>& signal) {
    PlaySamples(signal.data(), static_cast<std::int32_t>(signal.size()));
    ASSERT_TRUE(WaitForPlaybackDone(10)) << "no WM_PLAYBACK_DONE";
    ReleaseFinishedBuffer();
    const std::vector<std::int16_t> got = Captured(recording, signal.size());
    EXPECT_EQ(got, signal) << Differences(signal, got, 0);
  }

  PrivatePulseServer server;
  MonitorRecording recording;
};

// The device notices a server's end on its own thread, a moment after the server is gone.
bool WaitUntilLost(int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!IsAudioOutputLost()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(PulseReopenTest, EnsureOpensOnceTheServerRunsAndAgainAfterItRestarts) {
  EXPECT_EQ(OpenAudioOutput(), -1) << "the start-up open, before the server runs";
  EXPECT_EQ(EnsureAudioOutputOpen(), -1);
  EXPECT_FALSE(IsAudioOutputReady());

  ASSERT_NO_FATAL_FAILURE(StartServerAndRecording());
  ASSERT_EQ(EnsureAudioOutputOpen(), 0);
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(SavedOutputLevel(), 0xFFFFFFFFu) << "the level was read on the late open";
  ASSERT_NO_FATAL_FAILURE(PlayAndCapture(MakeSignal(24000, 21)));
  EXPECT_TRUE(notices.empty());

  SignalPrivatePulseServer(server, SIGKILL);
  StopMonitorRecording(recording);
  ASSERT_TRUE(WaitUntilLost(5000)) << "the device did not notice the server's end";
  EXPECT_EQ(EnsureAudioOutputOpen(), -1) << "no server to reopen on";
  EXPECT_FALSE(IsAudioOutputReady());

  ASSERT_NO_FATAL_FAILURE(StartServerAndRecording());
  ASSERT_EQ(EnsureAudioOutputOpen(), 0);
  EXPECT_FALSE(IsAudioOutputLost());
  ASSERT_NO_FATAL_FAILURE(PlayAndCapture(MakeSignal(24000, 22)));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(posts.load(), 2);
}

TEST_F(PulseReopenTest, EnsureReopensWhenTheServerRestartedWhileTheOutputWasIdle) {
  ASSERT_NO_FATAL_FAILURE(StartServerAndRecording());
  ASSERT_EQ(OpenAudioOutput(), 0);
  SaveOutputLevel();

  SignalPrivatePulseServer(server, SIGTERM);
  StopMonitorRecording(recording);
  ASSERT_NO_FATAL_FAILURE(StartServerAndRecording());
  ASSERT_TRUE(WaitUntilLost(5000));
  // Without a reopen the old device only refuses.
  const std::int16_t samples[3] = {1, 2, 3};
  PlaySamples(samples, 3);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Prepare failed");
  notices.clear();

  ASSERT_EQ(EnsureAudioOutputOpen(), 0);
  ASSERT_NO_FATAL_FAILURE(PlayAndCapture(MakeSignal(24000, 23)));
  EXPECT_TRUE(notices.empty());
}

TEST(PulseNoServerTest, OpenFailsWithinASecondAndEveryRequestIsRefused) {
  char pattern[] = "/tmp/kovra-noserver-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  PrivatePulseServer nobody;
  nobody.Folder = pattern;
  nobody.Socket = nobody.Folder + "/nobody-listens-here";
  UsePrivatePulseServer(nobody);
  ResetOutput();

  const auto start = Clock::now();
  EXPECT_EQ(OpenAudioOutput(), -1);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(IsAudioOutputReady());
  const std::int16_t samples[3] = {1, 2, 3};
  PlaySamples(samples, 3);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Busy playing buffer");
  SetOutputLevel(5);
  CloseAudioOutput();
  SetAudioOutputNotice(nullptr);
  StopPrivatePulseServer(nobody);  // removes the folder
}

}  // namespace

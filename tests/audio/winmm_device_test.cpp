// The WinMM device under the device layer's contract: its messages and their threads, the one
// header through prepare, write, done and unprepare, refusals while a buffer plays, the level,
// a handle that is not open, and a server that goes away while a buffer plays. Needs a sound
// server: tests/windows/ runs it against one, and takes that server away for the last case.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "audio/audio_device.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/test_signals.h"

namespace {

struct Message {
  AudioDeviceMessage Kind;
  std::uintptr_t Instance;
  std::uintptr_t Param1;
  std::uintptr_t Param2;
  DWORD Thread;
  bool MarkedDone;  // for Done: the header was marked done before the message
};

std::mutex lock;
std::condition_variable arrived;
std::vector<Message> messages;

void Record(AudioDeviceHandle, AudioDeviceMessage kind, std::uintptr_t instance,
            std::uintptr_t param1, std::uintptr_t param2) {
  bool done = false;
  if (kind == AudioDeviceMessage::Done && param1 != 0) {
    done = (LoadBufferFlags(*reinterpret_cast<AudioBufferHeader*>(param1)) & AudioBufferDone) != 0;
  }
  std::lock_guard<std::mutex> hold(lock);
  messages.push_back(Message{kind, instance, param1, param2, GetCurrentThreadId(), done});
  arrived.notify_all();
}

std::vector<Message> Messages() {
  std::lock_guard<std::mutex> hold(lock);
  return messages;
}

int Count(AudioDeviceMessage kind) {
  int n = 0;
  for (const Message& m : Messages()) n += m.Kind == kind ? 1 : 0;
  return n;
}

// Waits at most `timeout` until `count` messages of `kind` have come.
bool WaitFor(AudioDeviceMessage kind, std::chrono::milliseconds timeout, int count = 1) {
  std::unique_lock<std::mutex> hold(lock);
  return arrived.wait_for(hold, timeout, [&] {
    int n = 0;
    for (const Message& m : messages) n += m.Kind == kind ? 1 : 0;
    return n >= count;
  });
}

AudioFormat ProgramFormat() {
  AudioFormat f{};
  f.FormatTag = 1;
  f.Channels = 1;
  f.SamplesPerSec = 48000;
  f.BitsPerSample = 16;
  f.BlockAlign = 2;
  f.AvgBytesPerSec = 96000;
  return f;
}

constexpr std::uintptr_t Instance = 0x5eed;
// A buffer's end comes about its own length after the write; this is far above it.
constexpr auto DoneBound = std::chrono::seconds(5);

class WinmmDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> hold(lock);
      messages.clear();
    }
    ASSERT_EQ(AudioDeviceOpen(&device, ProgramFormat(), Record, Instance), AudioDeviceOk)
        << "no wave output: is PULSE_SERVER set to a running server?";
  }
  void TearDown() override {
    if (AudioDeviceIsLost(device)) return;
    // A case that failed half-way may leave its buffer playing: it ends first.
    for (int i = 0; i < 50 && (LoadBufferFlags(header) & AudioBufferPrepared) != 0 &&
                    AudioDeviceUnprepare(device, &header) == AudioDeviceStillPlaying;
         ++i) {
      Sleep(100);
    }
    AudioDeviceClose(device);
  }

  // A buffer of the test tone, as the program renders it; short unless told.
  void PrepareTone(double seconds = 0.2) {
    count = GenerateTone(1300.0, seconds, SampleRateHz, FullScale * DefaultAmplitude,
                         samples.Samples, SampleBufferCapacity);
    header = AudioBufferHeader{samples.Samples, 2u * static_cast<std::uint32_t>(count), 0, 0};
    ASSERT_EQ(AudioDevicePrepare(device, &header), AudioDeviceOk);
  }

  AudioDeviceHandle device = nullptr;
  AudioBufferHeader header{};
  std::int32_t count = 0;
  static SampleBuffer samples;
};

SampleBuffer WinmmDeviceTest::samples;

TEST_F(WinmmDeviceTest, OpenIsReportedAndCloseIsReportedBeforeItReturns) {
  EXPECT_FALSE(AudioDeviceIsLost(device));
  ASSERT_EQ(AudioDeviceClose(device), AudioDeviceOk);
  EXPECT_EQ(Count(AudioDeviceMessage::Open), 1);
  EXPECT_EQ(Count(AudioDeviceMessage::Close), 1);
  for (const Message& m : Messages()) EXPECT_EQ(m.Instance, Instance);
  EXPECT_TRUE(AudioDeviceIsLost(device));
  // Closed, the device opens again, as the output does after losing it.
  ASSERT_EQ(AudioDeviceOpen(&device, ProgramFormat(), Record, Instance), AudioDeviceOk);
  EXPECT_EQ(Count(AudioDeviceMessage::Open), 2);
}

TEST_F(WinmmDeviceTest, ABufferIsDoneOnWinmmsThreadWithItsHeaderMarkedDone) {
  PrepareTone();
  EXPECT_EQ(LoadBufferFlags(header), AudioBufferPrepared);
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, DoneBound)) << "the buffer never finished";

  int done = 0;
  for (const Message& m : Messages()) {
    if (m.Kind != AudioDeviceMessage::Done) continue;
    ++done;
    EXPECT_EQ(m.Param1, reinterpret_cast<std::uintptr_t>(&header));
    EXPECT_EQ(m.Param2, AudioBufferPlayed);
    EXPECT_TRUE(m.MarkedDone);
    EXPECT_NE(m.Thread, GetCurrentThreadId());
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(LoadBufferFlags(header), AudioBufferPrepared | AudioBufferDone);
  ASSERT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
  EXPECT_EQ(LoadBufferFlags(header) & AudioBufferPrepared, 0u);
  EXPECT_EQ(AudioDeviceClose(device), AudioDeviceOk);
}

TEST_F(WinmmDeviceTest, WhileABufferPlaysNothingTouchesIt) {
  PrepareTone();
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceStillPlaying);
  EXPECT_EQ(AudioDeviceClose(device), AudioDeviceStillPlaying);
  EXPECT_EQ(AudioDeviceWrite(device, &header), AudioDeviceError);
  EXPECT_EQ(AudioDevicePrepare(device, &header), AudioDeviceError);
  EXPECT_FALSE(AudioDeviceIsLost(device));
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, DoneBound));
  EXPECT_EQ(Count(AudioDeviceMessage::Done), 1);
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
  EXPECT_EQ(AudioDeviceClose(device), AudioDeviceOk);
}

TEST_F(WinmmDeviceTest, AnEmptyBufferIsDoneToo) {
  header = AudioBufferHeader{samples.Samples, 0, 0, 0};
  ASSERT_EQ(AudioDevicePrepare(device, &header), AudioDeviceOk);
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, DoneBound));
  EXPECT_EQ(LoadBufferFlags(header), AudioBufferPrepared | AudioBufferDone);
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
  // The same header plays again once it is prepared again.
  PrepareTone();
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, DoneBound, 2));
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
}

// WinMM reports no latency: the device gives what play adds to a buffer's length for its
// wait from how far the playing position falls behind the clock, so that a buffer's end
// comes within it, also on a sink that plays long after the write (tests/windows/ runs
// these tests on a stock null sink too).
TEST_F(WinmmDeviceTest, ABuffersEndComesWithinItsLengthAndTheLatencyReported) {
  PrepareTone(3.0);
  const auto written = std::chrono::steady_clock::now();
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, DoneBound)) << "the buffer never finished";
  const auto took = std::chrono::steady_clock::now() - written;
  EXPECT_EQ(Messages().back().Param2, AudioBufferPlayed);
  std::uint32_t latency = 0;
  ASSERT_EQ(AudioDeviceGetLatency(device, &latency), AudioDeviceOk);
  EXPECT_LE(took, std::chrono::seconds(3) + std::chrono::microseconds(latency));
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
}

// The output writes one level into both words; WinMM's mono output keeps the left one.
TEST_F(WinmmDeviceTest, TheLevelSetIsTheLevelRead) {
  std::uint32_t saved = 0;
  ASSERT_EQ(AudioDeviceGetVolume(device, &saved), AudioDeviceOk);
  for (const std::uint32_t level : {0x00000000u, 0x80008000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(AudioDeviceSetVolume(device, level), AudioDeviceOk);
    std::uint32_t read = 0;
    ASSERT_EQ(AudioDeviceGetVolume(device, &read), AudioDeviceOk);
    EXPECT_EQ(read & 0xFFFFu, level & 0xFFFFu);
  }
  EXPECT_EQ(AudioDeviceSetVolume(device, saved), AudioDeviceOk);
  EXPECT_EQ(AudioDeviceGetVolume(device, nullptr), AudioDeviceError);
}

// Run by tests/windows/ alone, with KOVRA_SERVER_GOES_AWAY set: it kills the server once
// the buffer is heard, and starts a new one on the same socket once this program has
// printed ServerMayComeBack.
class WinmmServerGoesAwayTest : public WinmmDeviceTest {
 protected:
  void SetUp() override {
    if (std::getenv("KOVRA_SERVER_GOES_AWAY") == nullptr) {
      GTEST_SKIP() << "needs a server that tests/windows/ takes away";
    }
    WinmmDeviceTest::SetUp();
  }
};

constexpr const char* ServerMayComeBack = "KOVRA: the lost device is closed";
// The server goes within about a second of the write; the buffer's bound passes its length
// and a margin after the write.
constexpr auto LostBound = std::chrono::seconds(20);
// How long a new server may take to come up, asked every 100 ms.
constexpr int ReopenAttempts = 200;

// WinMM never ends a buffer whose server has gone: the device's own bound ends it, once,
// and the device is lost until it is closed; a new server is then opened as the first was.
TEST_F(WinmmServerGoesAwayTest, ABufferWhoseServerGoesAwayEndsInterruptedAndANewOpenPlays) {
  PrepareTone(4.0);
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, LostBound)) << "the buffer never ended";
  std::vector<Message> done;
  for (const Message& m : Messages()) {
    if (m.Kind == AudioDeviceMessage::Done) done.push_back(m);
  }
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].Param1, reinterpret_cast<std::uintptr_t>(&header));
  EXPECT_EQ(done[0].Param2, AudioBufferInterrupted);
  EXPECT_TRUE(done[0].MarkedDone);
  EXPECT_NE(done[0].Thread, GetCurrentThreadId());
  EXPECT_TRUE(AudioDeviceIsLost(device));
  // Lost, the device plays nothing more, but gives its header back and closes.
  EXPECT_EQ(AudioDeviceWrite(device, &header), AudioDeviceError);
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
  EXPECT_EQ(LoadBufferFlags(header) & AudioBufferPrepared, 0u);
  EXPECT_EQ(AudioDevicePrepare(device, &header), AudioDeviceError);
  ASSERT_EQ(AudioDeviceClose(device), AudioDeviceOk);
  EXPECT_EQ(Count(AudioDeviceMessage::Close), 1);
  EXPECT_EQ(Count(AudioDeviceMessage::Done), 1) << "a late WOM_DONE was reported";
  std::printf("%s\n", ServerMayComeBack);
  std::fflush(stdout);

  int opened = AudioDeviceError;
  for (int i = 0; i < ReopenAttempts && opened != AudioDeviceOk; ++i) {
    opened = AudioDeviceOpen(&device, ProgramFormat(), Record, Instance);
    if (opened != AudioDeviceOk) Sleep(100);
  }
  ASSERT_EQ(opened, AudioDeviceOk) << "no new open once the server was back";
  EXPECT_FALSE(AudioDeviceIsLost(device));
  PrepareTone();
  ASSERT_EQ(AudioDeviceWrite(device, &header), AudioDeviceOk);
  ASSERT_TRUE(WaitFor(AudioDeviceMessage::Done, DoneBound, 2)) << "the new buffer never ended";
  EXPECT_EQ(Messages().back().Param2, AudioBufferPlayed);
  EXPECT_FALSE(AudioDeviceIsLost(device));
  EXPECT_EQ(AudioDeviceUnprepare(device, &header), AudioDeviceOk);
}

TEST(WinmmDeviceClosedTest, AHandleThatIsNotOpenIsRefusedAndLost) {
  AudioBufferHeader header{};
  std::uint32_t level = 0;
  EXPECT_EQ(AudioDevicePrepare(nullptr, &header), AudioDeviceError);
  EXPECT_EQ(AudioDeviceWrite(nullptr, &header), AudioDeviceError);
  EXPECT_EQ(AudioDeviceUnprepare(nullptr, &header), AudioDeviceError);
  EXPECT_EQ(AudioDeviceClose(nullptr), AudioDeviceError);
  EXPECT_EQ(AudioDeviceGetVolume(nullptr, &level), AudioDeviceError);
  EXPECT_EQ(AudioDeviceSetVolume(nullptr, 0), AudioDeviceError);
  EXPECT_TRUE(AudioDeviceIsLost(nullptr));
  EXPECT_EQ(AudioDeviceOpen(nullptr, ProgramFormat(), Record, 0), AudioDeviceError);
}

}  // namespace

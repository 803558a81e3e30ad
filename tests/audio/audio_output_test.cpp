// The audio output's states and steps on the test device: refusals and their notices,
// the one buffer header, completion from the device's thread, levels, format and close.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

// Drives the audio output against a fake device and checks what reaches the device, the user and
// the owner. Two recorders stand in for the program: one collects the notices shown, the other the
// message posted when a buffer ends, and both note whether the output was ready at that moment.
// SetUp resets the device and the output and then installs the recorders, so a test starts closed
// and not ready. A typical test opens the output, plays a buffer, makes the fake complete or
// interrupt it, then calls ReleaseFinishedBuffer as the handler of the posted message would.
struct Notice {
  std::string Text;
  std::string Caption;
  // Sampled inside the notice call, so a test can tell a flag set before the notice from one set
  // after it was dismissed.
  bool ReadyWhileShown;
};

std::vector<Notice> notices;
// The post recorder can run on the device's thread while the test reads these values, hence
// atomics. The notices vector has no such protection, which fits the rule that notices are not
// shown from that thread.
std::atomic<int> posts{0};
std::atomic<unsigned> lastMessage{0};
std::atomic<std::uintptr_t> lastWParam{0};
// Starts at -1 because the expected posted value is 0; a post that did not happen cannot pass for
// one that did.
std::atomic<std::intptr_t> lastLParam{-1};
std::atomic<bool> readyAtPost{false};

void RecordNotice(const char* text, const char* caption) {
  notices.push_back(Notice{text, caption, IsAudioOutputReady()});
}

// The count is raised last, so a thread that sees the new count also sees the message, parameters
// and ready state that belong to it.
void RecordPost(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  lastMessage.store(message);
  lastWParam.store(wParam);
  lastLParam.store(lParam);
  readyAtPost.store(IsAudioOutputReady());
  posts.fetch_add(1);
}

// Two short buffers, process-lifetime like the program's SampleBuffer.
const std::int16_t firstSamples[] = {0, 1000, -1000, 32767, -32768};
const std::int16_t secondSamples[] = {7, 8, 9};

class AudioOutputTest : public ::testing::Test {
 protected:
  // The recorders go in after the reset, so the output under test begins with both in place. The
  // recorded values are cleared too, since they are globals shared by the tests in this process.
  void SetUp() override {
    FakeAudioDeviceReset();
    ResetAudioOutput();
    notices.clear();
    posts.store(0);
    lastMessage.store(0);
    lastWParam.store(0);
    lastLParam.store(-1);
    readyAtPost.store(false);
    SetAudioOutputNotice(RecordNotice);
    SetAudioOutputOwner(RecordPost);
  }
  // The notice recorder is taken out first, so nothing shown during the two resets is recorded.
  void TearDown() override {
    SetAudioOutputNotice(nullptr);
    FakeAudioDeviceReset();
    ResetAudioOutput();
  }

  // Saves the level as a separate step after the open, which the restore tests depend on.
  // ASSERT_EQ needs a function returning void, and its failure leaves this helper but not the
  // calling test.
  static void Open() {
    ASSERT_EQ(OpenAudioOutput(), 0);
    SaveOutputLevel();
  }
  static void PlayFirst() { PlaySamples(firstSamples, 5); }
  // Goes through LoadBufferFlags instead of reading the field directly, because the flags can
  // change on the device's thread.
  static bool HeaderHas(std::uint32_t flag) {
    return (LoadBufferFlags(AudioOutputHeader()) & flag) != 0;
  }
};

TEST_F(AudioOutputTest, OpenBuildsTheFormatAndMakesTheOutputReady) {
  EXPECT_FALSE(IsAudioOutputReady());
  // Twice: the format is rebuilt at every open.
  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE(open);
    ASSERT_EQ(OpenAudioOutput(), 0);
    // Mono 16-bit gives 1 * 16 / 8 = 2 bytes per block, and 48000 * 2 = 96000 bytes per second.
    // The second pass has no close in between and must give the same values, not ones built on the
    // first.
    const AudioFormat& f = FakeAudioDevice().LastOpenFormat;
    EXPECT_EQ(f.FormatTag, 1);
    EXPECT_EQ(f.Channels, 1);
    EXPECT_EQ(f.SamplesPerSec, 48000u);
    EXPECT_EQ(f.BitsPerSample, 16);
    EXPECT_EQ(f.BlockAlign, 2);
    EXPECT_EQ(f.AvgBytesPerSec, 96000u);
    EXPECT_EQ(f.CbSize, 0);
    EXPECT_TRUE(IsAudioOutputReady());
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(AudioOutputTest, AFailedOpenLeavesEveryRequestRefusedAsBusy) {
  FakeAudioDeviceFailOpen(true);
  EXPECT_EQ(OpenAudioOutput(), -1);
  EXPECT_TRUE(notices.empty()) << "the caller shows the open failure";
  // With no device open there is nothing to read, so the saved level stays 0.
  SaveOutputLevel();
  EXPECT_EQ(SavedOutputLevel(), 0u);

  // The row with no samples shows that readiness is checked for an empty request as well: it gets
  // the same busy notice instead of being dropped silently.
  const struct {
    const char* Name;
    const std::int16_t* Samples;
    std::int32_t Count;
  } requests[] = {
      {"a buffer", firstSamples, 5},
      {"another buffer", secondSamples, 3},
      {"no samples", firstSamples, 0},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request.Name);
    notices.clear();
    PlaySamples(request.Samples, request.Count);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Text, "Busy playing buffer");
    EXPECT_EQ(notices[0].Caption, "Audio");
    EXPECT_FALSE(IsAudioOutputReady());
  }
  // Without a device these four calls must all do nothing; the zero counts below prove that none
  // of them reached the fake.
  SetOutputLevel(1234);
  RestoreOutputLevel();
  ReleaseFinishedBuffer();
  CloseAudioOutput();
  EXPECT_EQ(FakeAudioDevice().PrepareCount, 0);
  EXPECT_EQ(FakeAudioDevice().WriteCount, 0);
  EXPECT_TRUE(FakeAudioDevice().VolumesSet.empty());
  EXPECT_EQ(FakeAudioDevice().CloseCount, 0);
  EXPECT_EQ(posts.load(), 0);
}

TEST_F(AudioOutputTest, ABufferPlaysAndItsEndIsPostedWithTheOutputAlreadyReady) {
  Open();
  PlayFirst();
  EXPECT_FALSE(IsAudioOutputReady());
  EXPECT_EQ(FakeAudioDevice().LastWritten, std::vector<std::int16_t>(firstSamples, firstSamples + 5));
  // The header points at the caller's own samples, not at a copy, so they must stay alive and
  // unchanged until the buffer ends. The length is in bytes: 5 samples * 2 = 10.
  EXPECT_EQ(AudioOutputHeader().Data, firstSamples);
  EXPECT_EQ(AudioOutputHeader().BufferLength, 10u);
  EXPECT_EQ(AudioOutputHeader().Loops, 0u);
  EXPECT_TRUE(HeaderHas(AudioBufferPrepared));
  EXPECT_FALSE(HeaderHas(AudioBufferDone));

  ASSERT_TRUE(FakeAudioDeviceComplete());
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(posts.load(), 1);
  EXPECT_EQ(lastMessage.load(), WM_PLAYBACK_DONE);
  // Pins the number itself, so changing the constant fails here even though the comparison by name
  // above would still pass.
  EXPECT_EQ(lastMessage.load(), 32770u);
  EXPECT_EQ(lastWParam.load(), 1u);
  EXPECT_EQ(lastLParam.load(), 0);
  // The order matters to the owner: a handler that plays the next buffer as soon as the message
  // arrives would be refused if the flag were set after the post.
  EXPECT_TRUE(readyAtPost.load()) << "ready before the post, not after";

  // Completion alone leaves the header prepared; unpreparing it is the job of this call, made on
  // the thread that handles the message.
  ReleaseFinishedBuffer();
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 1);
  EXPECT_FALSE(HeaderHas(AudioBufferPrepared));
  EXPECT_TRUE(notices.empty());
}

TEST_F(AudioOutputTest, ARequestWhileABufferPlaysIsRefusedAndLeavesThatBufferAlone) {
  Open();
  PlayFirst();
  // There is a single header, so accepting this request would overwrite the one the device is
  // still reading. The checks below show that pointer, length and flags still belong to the first
  // buffer.
  PlaySamples(secondSamples, 3);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Busy playing buffer");
  EXPECT_EQ(notices[0].Caption, "Audio");
  EXPECT_EQ(FakeAudioDevice().PrepareCount, 1);
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 0);
  EXPECT_EQ(AudioOutputHeader().Data, firstSamples);
  EXPECT_EQ(AudioOutputHeader().BufferLength, 10u);
  EXPECT_TRUE(HeaderHas(AudioBufferPrepared));
  EXPECT_TRUE(FakeAudioDeviceHasPending());
  EXPECT_FALSE(IsAudioOutputReady());

  ASSERT_TRUE(FakeAudioDeviceComplete());
  EXPECT_EQ(posts.load(), 1);
}

// One failing step and the trace it should leave. A failed prepare stops before the write and has
// nothing to undo, giving 0 and 0; a failed write was attempted once and its prepared header must
// be undone, giving 1 and 1.
struct FailureRow {
  const char* Name;
  bool FailPrepare;
  bool FailWrite;
  const char* Text;
  int Writes;       // attempted
  int Unprepares;   // by the output
};

// GoogleTest finds this by its name and prints the row's name in failure messages in place of the
// raw bytes of the struct.
void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.Name; }

class AudioOutputFailureTest : public AudioOutputTest,
                               public ::testing::WithParamInterface<FailureRow> {};

TEST_P(AudioOutputFailureTest, AFailedBufferShowsItsNoticeAndLeavesTheOutputIdle) {
  const FailureRow& row = GetParam();
  Open();
  // The faults are set after Open, so the device is healthy and ready until the buffer is
  // submitted.
  FakeAudioDeviceFailPrepare(row.FailPrepare);
  FakeAudioDeviceFailWrite(row.FailWrite);
  PlayFirst();

  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, row.Text);
  EXPECT_EQ(notices[0].Caption, "Error");
  // While the notice is up the output still counts as busy, so a request made in that time is
  // refused instead of starting in the middle of the failure handling.
  EXPECT_FALSE(notices[0].ReadyWhileShown) << "ready only once the notice is dismissed";
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(FakeAudioDevice().WriteCount, row.Writes);
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, row.Unprepares);
  EXPECT_FALSE(HeaderHas(AudioBufferPrepared));
  EXPECT_FALSE(FakeAudioDeviceHasPending());
  // A buffer that was not accepted has no end to report, so the owner gets no message.
  EXPECT_EQ(posts.load(), 0);

  // The next request tries anew.
  FakeAudioDeviceFailPrepare(false);
  FakeAudioDeviceFailWrite(false);
  PlaySamples(secondSamples, 3);
  // Still the one notice from the failed attempt; the retry adds none and goes to the device.
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(FakeAudioDevice().LastWritten, std::vector<std::int16_t>(secondSamples, secondSamples + 3));
  EXPECT_FALSE(IsAudioOutputReady());
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, AudioOutputFailureTest,
    ::testing::Values(FailureRow{"PrepareFails", true, false, "Prepare failed", 0, 0},
                      FailureRow{"WriteFails", false, true, "Write failed", 1, 1}),
    [](const ::testing::TestParamInfo<FailureRow>& row) { return row.param.Name; });

TEST_F(AudioOutputTest, ARequestBeforePlaybackDoneIsHandledPlaysAndTheLateReleaseLeavesItAlone) {
  Open();
  PlayFirst();
  ASSERT_TRUE(FakeAudioDeviceComplete());
  ASSERT_EQ(posts.load(), 1);

  // WM_PLAYBACK_DONE is still in the queue: the output is ready all the same.
  PlaySamples(secondSamples, 3);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(FakeAudioDevice().WriteCount, 2);
  // Because the first header is finished but still prepared, the new request releases it before
  // reusing it: two writes, one unprepare so far.
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 1) << "the old header is released first";
  EXPECT_EQ(FakeAudioDevice().LastWritten, std::vector<std::int16_t>(secondSamples, secondSamples + 3));

  // The header is now prepared but not done, which is how the release can tell that it belongs to
  // a playing buffer and must be left alone. Releasing on the message alone would pull the second
  // buffer from under the device.
  ReleaseFinishedBuffer();  // the late one, for the first buffer
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 1);
  EXPECT_TRUE(HeaderHas(AudioBufferPrepared));
  EXPECT_EQ(AudioOutputHeader().Data, secondSamples);
  EXPECT_TRUE(FakeAudioDeviceHasPending());
  EXPECT_FALSE(IsAudioOutputReady());

  ASSERT_TRUE(FakeAudioDeviceComplete());
  ReleaseFinishedBuffer();
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 2);
  EXPECT_EQ(posts.load(), 2);
}

// Zero samples are not a special case: the owner still gets its message, so code that waits for
// the end of a buffer does not hang on an empty one.
TEST_F(AudioOutputTest, AnEmptyBufferGoesToTheDeviceAndCompletesLikeAnyOther) {
  Open();
  PlaySamples(firstSamples, 0);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(FakeAudioDevice().WriteCount, 1);
  EXPECT_EQ(AudioOutputHeader().BufferLength, 0u);
  EXPECT_TRUE(FakeAudioDevice().LastWritten.empty());
  EXPECT_FALSE(IsAudioOutputReady());

  ASSERT_TRUE(FakeAudioDeviceComplete());
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(posts.load(), 1);
  ReleaseFinishedBuffer();
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 1);
}

// More than the output takes, so that a count past its limit would read beyond it.
std::int16_t longSamples[MaxPlaySamples + 1];

// Counts below zero become 0 and counts above the limit become the limit. The extreme values also
// catch a byte length computed before the clamp, where doubling would overflow 32 bits.
TEST_F(AudioOutputTest, TheCountIsClampedToWhatOneBufferTakes) {
  const struct {
    const char* Name;
    std::int32_t Count;
    std::uint32_t Bytes;
  } rows[] = {
      {"one below zero", -1, 0},
      {"the most negative", std::numeric_limits<std::int32_t>::min(), 0},
      {"the limit", MaxPlaySamples, 2u * MaxPlaySamples},
      {"one above the limit", MaxPlaySamples + 1, 2u * MaxPlaySamples},
      {"the largest", std::numeric_limits<std::int32_t>::max(), 2u * MaxPlaySamples},
  };
  EXPECT_EQ(MaxPlaySamples, SampleBufferCapacity);
  // Two markers on either side of the limit. The last sample written must be 1234; 4321 would mean
  // that one sample too many was taken.
  longSamples[MaxPlaySamples - 1] = 1234;
  longSamples[MaxPlaySamples] = 4321;
  Open();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    PlaySamples(longSamples, row.Count);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(AudioOutputHeader().BufferLength, row.Bytes);
    EXPECT_EQ(FakeAudioDevice().LastWritten.size(), row.Bytes / 2);
    if (row.Bytes != 0) {
      EXPECT_EQ(FakeAudioDevice().LastWritten.back(), 1234);
    }
    // Each row has to finish and release its buffer, or the next one would be refused as busy.
    ASSERT_TRUE(FakeAudioDeviceComplete());
    ReleaseFinishedBuffer();
  }
}

TEST_F(AudioOutputTest, ABufferCutShortSaysSoOnTheUserInterfaceThreadAndLeavesTheOutputReady) {
  Open();
  PlayFirst();
  // Ends the buffer early from the device's side. The output becomes ready and posts just as for a
  // normal end; the difference shows up at the release.
  ASSERT_TRUE(FakeAudioDeviceInterrupt());
  EXPECT_TRUE(notices.empty()) << "never from the device's thread";
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(posts.load(), 1);

  ReleaseFinishedBuffer();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Playback interrupted");
  EXPECT_EQ(notices[0].Caption, "Audio");
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 1);

  // The first release must also clear the interruption, or this call would repeat the notice and
  // the next buffer, played whole, would inherit it.
  ReleaseFinishedBuffer();
  EXPECT_EQ(notices.size(), 1u) << "said once";

  PlaySamples(secondSamples, 3);
  ASSERT_TRUE(FakeAudioDeviceComplete());
  ReleaseFinishedBuffer();
  EXPECT_EQ(notices.size(), 1u) << "a buffer played whole says nothing";
}

// The 16-bit level is placed in both halves of the 32-bit value, one per channel: 32768 is 0x8000
// and gives 0x80008000. A level written to the low half alone would leave one channel silent.
TEST_F(AudioOutputTest, TheLevelGoesOnBothChannels) {
  const struct {
    const char* Name;
    std::uint16_t Level;
    std::uint32_t Value;
  } rows[] = {
      {"full", 65535, 0xFFFFFFFFu},
      {"silent", 0, 0x00000000u},
      {"half", 32768, 0x80008000u},
      {"low word only would show", 0x1234, 0x12341234u},
  };
  Open();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    SetOutputLevel(row.Level);
    ASSERT_FALSE(FakeAudioDevice().VolumesSet.empty());
    EXPECT_EQ(FakeAudioDevice().VolumesSet.back(), row.Value);
  }
  // One device call per level set, with no extra writes in between.
  EXPECT_EQ(FakeAudioDevice().VolumesSet.size(), std::size(rows));
}

TEST_F(AudioOutputTest, TheSavedLevelIsWrittenBackOnRestore) {
  Open();
  EXPECT_EQ(SavedOutputLevel(), 0x80008000u) << "what the device reported at open";
  SetOutputLevel(0x2222);
  // Replaces the level saved at open, so the restore must write 0x22222222 and not 0x80008000. The
  // level of 100 in between is 0x64 on each channel.
  SaveOutputLevel();
  SetOutputLevel(100);
  RestoreOutputLevel();
  ASSERT_EQ(FakeAudioDevice().VolumesSet.size(), 3u);
  EXPECT_EQ(FakeAudioDevice().VolumesSet[1], 0x00640064u);
  EXPECT_EQ(FakeAudioDevice().VolumesSet[2], 0x22222222u);
}

// A failed read must be told apart from a saved level of 0, since restoring that would mute the
// device. Until a read succeeds, restore writes nothing.
TEST_F(AudioOutputTest, ALevelThatCouldNotBeReadIsNeverRestored) {
  FakeAudioDeviceFailGetVolume(true);
  Open();
  SetOutputLevel(100);
  RestoreOutputLevel();
  ASSERT_EQ(FakeAudioDevice().VolumesSet.size(), 1u) << "no level of 0 written back";
  EXPECT_EQ(FakeAudioDevice().VolumesSet[0], 0x00640064u);

  // A later read that succeeds is what is restored, and a failed one after it keeps it.
  FakeAudioDeviceFailGetVolume(false);
  // The device now reports 100, that is 0x00640064, and this is saved. The failed read after the
  // change to 200 must not replace it, so the third write is 0x00640064 again.
  SaveOutputLevel();
  FakeAudioDeviceFailGetVolume(true);
  SetOutputLevel(200);
  SaveOutputLevel();
  RestoreOutputLevel();
  ASSERT_EQ(FakeAudioDevice().VolumesSet.size(), 3u);
  EXPECT_EQ(FakeAudioDevice().VolumesSet[2], 0x00640064u);
}

TEST_F(AudioOutputTest, ALevelSetWhileTheDeviceIsNotOpenIsDroppedAndNotAppliedLater) {
  SetOutputLevel(1000);
  // Neither call may be remembered: the open that follows must not write a level to the device.
  RestoreOutputLevel();
  Open();
  EXPECT_TRUE(FakeAudioDevice().VolumesSet.empty());

  CloseAudioOutput();
  ASSERT_EQ(AudioOutputDevice(), nullptr);
  SetOutputLevel(2000);
  EXPECT_TRUE(FakeAudioDevice().VolumesSet.empty());
}

TEST_F(AudioOutputTest, CloseReleasesAFinishedHeaderAndForgetsTheDevice) {
  Open();
  PlayFirst();
  ASSERT_TRUE(FakeAudioDeviceComplete());
  // Closing before WM_PLAYBACK_DONE was handled.
  CloseAudioOutput();
  // The close releases the finished header itself, since the message that would have led to it has
  // not been handled yet.
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 1);
  EXPECT_EQ(FakeAudioDevice().CloseCount, 1);
  EXPECT_FALSE(FakeAudioDevice().Open);
  EXPECT_EQ(AudioOutputDevice(), nullptr);
  EXPECT_TRUE(IsAudioOutputReady()) << "close leaves the ready flag as it was";

  CloseAudioOutput();
  EXPECT_EQ(FakeAudioDevice().CloseCount, 1) << "nothing to close any more";
}

TEST_F(AudioOutputTest, CloseWhileABufferPlaysDoesNotStopIt) {
  Open();
  PlayFirst();
  CloseAudioOutput();
  // Counts the attempt. The fake keeps the device open while a buffer is pending, so the output
  // must keep its handle and the prepared header, and the buffer can still end normally.
  EXPECT_EQ(FakeAudioDevice().CloseCount, 1);
  EXPECT_EQ(FakeAudioDevice().UnprepareCount, 0);
  EXPECT_TRUE(FakeAudioDeviceHasPending());
  EXPECT_TRUE(HeaderHas(AudioBufferPrepared));
  EXPECT_NE(AudioOutputDevice(), nullptr) << "only the device's Close forgets it";
  EXPECT_FALSE(IsAudioOutputReady());

  ASSERT_TRUE(FakeAudioDeviceComplete());
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(posts.load(), 1);
  EXPECT_TRUE(notices.empty());
}

TEST_F(AudioOutputTest, EnsureOpensAnOutputThatFailedToOpenAtStartAndSavesItsLevel) {
  FakeAudioDeviceFailOpen(true);
  ASSERT_EQ(OpenAudioOutput(), -1);  // start-up, before the sound server runs
  EXPECT_EQ(EnsureAudioOutputOpen(), -1);
  EXPECT_FALSE(IsAudioOutputReady());
  // Failed opens count too: one from the start-up call and one from Ensure.
  EXPECT_EQ(FakeAudioDevice().OpenCount, 2) << "each call tries";

  FakeAudioDeviceFailOpen(false);
  EXPECT_EQ(EnsureAudioOutputOpen(), 0);
  EXPECT_EQ(FakeAudioDevice().OpenCount, 3);
  EXPECT_TRUE(IsAudioOutputReady());
  EXPECT_EQ(SavedOutputLevel(), 0x80008000u);
  PlayFirst();
  EXPECT_TRUE(FakeAudioDeviceHasPending());
  EXPECT_TRUE(notices.empty()) << "Ensure shows nothing, not even when it fails";
}

TEST_F(AudioOutputTest, EnsureLeavesAnOpenHealthyOutputAsItIs) {
  const struct {
    const char* Name;
    bool Playing;
  } rows[] = {{"idle", false}, {"busy", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each row needs a fresh device and output. The owner is set again after the reset, and the
    // notices are checked once for both rows at the end.
    FakeAudioDeviceReset();
    ResetAudioOutput();
    SetAudioOutputOwner(RecordPost);
    Open();
    // The device now holds 0x11111111 while the saved level is 0x80008000, so a needless save
    // inside Ensure would show in the check below.
    SetOutputLevel(0x1111);  // a level read now would differ from the saved one
    if (row.Playing) PlayFirst();

    EXPECT_EQ(EnsureAudioOutputOpen(), 0);
    EXPECT_EQ(FakeAudioDevice().OpenCount, 1);
    EXPECT_EQ(FakeAudioDevice().CloseCount, 0);
    EXPECT_EQ(FakeAudioDevice().UnprepareCount, 0);
    EXPECT_EQ(FakeAudioDeviceHasPending(), row.Playing);
    EXPECT_EQ(IsAudioOutputReady(), !row.Playing);
    EXPECT_EQ(SavedOutputLevel(), 0x80008000u);
    // Lets the playing buffer end before the next row or TearDown resets the fake.
    if (row.Playing) {
      ASSERT_TRUE(FakeAudioDeviceComplete());
    }
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(AudioOutputTest, EnsureReopensADeviceThatLostItsConnection) {
  const struct {
    const char* Name;
    bool Playing;        // a buffer plays when the connection goes
    bool LevelReadable;  // the level could be read at start
  } rows[] = {
      {"idle", false, true},
      {"playing", true, true},
      {"no level read at start", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    FakeAudioDeviceReset();
    ResetAudioOutput();
    SetAudioOutputOwner(RecordPost);
    notices.clear();
    // Affects the read made in Open alone; it is turned off again right after, so that Ensure can
    // read the level when none was saved.
    FakeAudioDeviceFailGetVolume(!row.LevelReadable);
    Open();
    FakeAudioDeviceFailGetVolume(false);
    SetOutputLevel(0x1111);
    if (row.Playing) PlayFirst();
    FakeAudioDeviceLoseConnection();
    EXPECT_TRUE(IsAudioOutputLost());

    EXPECT_EQ(EnsureAudioOutputOpen(), 0);
    EXPECT_FALSE(IsAudioOutputLost());
    EXPECT_EQ(FakeAudioDevice().CloseCount, 1);
    EXPECT_EQ(FakeAudioDevice().OpenCount, 2);
    EXPECT_TRUE(FakeAudioDevice().Open);
    EXPECT_TRUE(IsAudioOutputReady());
    // The header prepared on the lost device must not be carried over to the new one, where the
    // next request reuses it.
    EXPECT_FALSE(HeaderHas(AudioBufferPrepared)) << "the old buffer was released";
    // The level from before the loss stays the one to restore; only a missing one is read.
    EXPECT_EQ(SavedOutputLevel(), row.LevelReadable ? 0x80008000u : 0x11111111u);

    PlaySamples(secondSamples, 3);
    EXPECT_EQ(FakeAudioDevice().LastWritten,
              std::vector<std::int16_t>(secondSamples, secondSamples + 3));
    ASSERT_TRUE(FakeAudioDeviceComplete());
    ReleaseFinishedBuffer();
    // Counted after a second buffer has played whole, so the one notice in the playing row can
    // come only from the buffer cut by the loss. The recorder from SetUp has to survive the reset
    // above for this count to hold.
    EXPECT_EQ(notices.size(), row.Playing ? 1u : 0u) << "only a cut buffer says so";
  }
}

TEST_F(AudioOutputTest, EnsureThatCannotReopenALostDeviceLeavesTheOutputClosedAndNotReady) {
  Open();
  FakeAudioDeviceLoseConnection();
  FakeAudioDeviceFailOpen(true);
  EXPECT_EQ(EnsureAudioOutputOpen(), -1);
  // The lost device is closed before the new open is tried, so a failure leaves no handle behind
  // and the state matches a start at which the open failed.
  EXPECT_EQ(FakeAudioDevice().CloseCount, 1);
  EXPECT_EQ(AudioOutputDevice(), nullptr);
  EXPECT_FALSE(IsAudioOutputReady());
  EXPECT_FALSE(IsAudioOutputLost()) << "nothing open to be lost";
  EXPECT_TRUE(notices.empty());
  PlayFirst();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Text, "Busy playing buffer") << "as when the open failed at start";
  EXPECT_EQ(FakeAudioDevice().PrepareCount, 0);

  // The failure is not final: a later Ensure finds no device and simply opens one.
  FakeAudioDeviceFailOpen(false);
  EXPECT_EQ(EnsureAudioOutputOpen(), 0);
  EXPECT_TRUE(IsAudioOutputReady());
}

// An open message, and a done message without a header, must change nothing: no post, and the
// device is still known.
TEST_F(AudioOutputTest, TheCallbackActsOnlyOnADoneWithAHeaderAndOnClose) {
  Open();
  AudioOutputCallback(nullptr, AudioDeviceMessage::Open, 0, 0, 0);
  AudioOutputCallback(nullptr, AudioDeviceMessage::Done, 0, 0, 0);
  EXPECT_EQ(posts.load(), 0);
  EXPECT_NE(AudioOutputDevice(), nullptr);

  // With no owner the completion has nobody to post to, but it must still set the ready flag, or
  // the output would refuse requests from then on.
  SetAudioOutputOwner(nullptr);
  PlayFirst();
  ASSERT_TRUE(FakeAudioDeviceComplete());
  EXPECT_TRUE(IsAudioOutputReady()) << "ready even with nobody to tell";
  EXPECT_EQ(posts.load(), 0);
}

}  // namespace

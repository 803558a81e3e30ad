// The layer tests' fixture over the test audio device.
#include "tests/app/app_test_support.h"

#include "app/beep.h"
#include "app/utc_source.h"
#include "audio/audio_output.h"
#include "audio/audio_output_internal.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

// The hooks are plain functions with no fixture pointer, so their state lives here and lasts from
// case to case until SetUp resets it.
std::vector<RecordedNotice> notices;
int beeps = 0;
UtcTime fixedUtc{12, 34, 56};

void RecordNotice(NoticeOwner owner, const char* text, const char* caption) {
  // Text and caption are copied into strings, so the record doesn't depend on the caller's
  // buffers.
  notices.push_back({owner, text, caption});
}

void CountBeep() { ++beeps; }

UtcTime FixedUtc() { return fixedUtc; }

}  // namespace

void LayerTest::SetUp() {
  FakeAudioDeviceReset();
  ResetAudioOutput();
  notices.clear();
  beeps = 0;
  SetNoticeFunction(RecordNotice);
  SetSoundBeepFunction(CountBeep);
  SetUtc(UtcTime{12, 34, 56});
  // A failure here skips the case's body, but TearDown still runs.
  ASSERT_EQ(OpenAudioOutput(), 0);
}

void LayerTest::TearDown() {
  // A case may end while its samples still play, as after CALL, so the pending buffer is finished
  // and released before the output closes.
  if (FakeAudioDeviceHasPending()) FakeAudioDeviceComplete();
  ReleaseFinishedBuffer();
  CloseAudioOutput();
  ResetAudioOutput();
  FakeAudioDeviceReset();
  SetNoticeFunction(nullptr);
  SetSoundBeepFunction(nullptr);
  SetUtcSource(nullptr);
}

const std::vector<RecordedNotice>& LayerTest::Notices() { return notices; }

std::vector<std::string> LayerTest::NoticeTexts() {
  std::vector<std::string> texts;
  for (const RecordedNotice& notice : notices) texts.push_back(notice.Text);
  return texts;
}

int LayerTest::Beeps() { return beeps; }

void LayerTest::SetUtc(const UtcTime& utc) {
  fixedUtc = utc;
  SetUtcSource(FixedUtc);
}

void LayerTest::FinishPlaying() {
  // A failed assertion leaves only this function; the calling case runs on.
  ASSERT_TRUE(FakeAudioDeviceComplete());
  ReleaseFinishedBuffer();
  ASSERT_TRUE(IsAudioOutputReady());
}

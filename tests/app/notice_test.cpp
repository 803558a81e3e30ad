// The audio output's notices reach the program's notice function, as the main window's,
// with their texts and captions as the output gives them.
#include "app/notice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "audio/audio_output.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/fake_audio_device.h"

namespace {

const std::int16_t Samples[480] = {};

struct OutputNotice {
  const char* Name;
  void (*Play)();  // plays on the opened output so that it gives the notice
  const char* Text;
  const char* Caption;
};

void PrintTo(const OutputNotice& row, std::ostream* out) { *out << row.Name; }

void PlayOnce() { PlaySamples(Samples, 480); }

const OutputNotice OutputNotices[] = {
    {"Busy", [] { PlayOnce(); PlayOnce(); }, "Busy playing buffer", "Audio"},
    {"PrepareFails", [] { FakeAudioDeviceFailPrepare(true); PlayOnce(); }, "Prepare failed", "Error"},
    {"WriteFails", [] { FakeAudioDeviceFailWrite(true); PlayOnce(); }, "Write failed", "Error"},
    {"Interrupted",
     [] {
       PlayOnce();
       ASSERT_TRUE(FakeAudioDeviceInterrupt());
       ReleaseFinishedBuffer();
     },
     "Playback interrupted", "Audio"},
};

class AudioOutputNoticeTest : public LayerTest, public testing::WithParamInterface<OutputNotice> {};

TEST_P(AudioOutputNoticeTest, ComesThroughTheNoticeFunctionAsTheMainWindows) {
  GetParam().Play();
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].Owner, NoticeOwner::MainWindow);
  EXPECT_EQ(Notices()[0].Text, GetParam().Text);
  EXPECT_EQ(Notices()[0].Caption, GetParam().Caption);
}

INSTANTIATE_TEST_SUITE_P(Output, AudioOutputNoticeTest, testing::ValuesIn(OutputNotices),
                         [](const testing::TestParamInfo<OutputNotice>& row) { return std::string(row.param.Name); });

}  // namespace

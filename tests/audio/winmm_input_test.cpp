// The WinMM sound input under its contract: one stream at a time, reads that never give more
// than asked nor block past their wait, an input chosen by a name the system lacks, the
// inputs' list. Needs a sound server: tests/windows/ runs it against one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/audio_input.h"

namespace {

TEST(WinmmInputTest, OneStreamAtATimeAndNoneReadsAsLost) {
  std::int16_t samples[8];
  EXPECT_EQ(ReadAudioInput(samples, 8, 10), -1) << "no stream is open";
  ASSERT_EQ(OpenAudioInput(nullptr), AudioInputOk);
  EXPECT_EQ(OpenAudioInput(""), AudioInputError) << "a second stream";
  EXPECT_EQ(ReadAudioInput(nullptr, 8, 10), -1);
  EXPECT_EQ(ReadAudioInput(samples, 0, 10), -1);
  CloseAudioInput();
  CloseAudioInput();  // nothing once none is open
  EXPECT_EQ(ReadAudioInput(samples, 8, 10), -1);
  // Closed, it opens again.
  ASSERT_EQ(OpenAudioInput(""), AudioInputOk);
  CloseAudioInput();
}

// Reads smaller than WinMM's buffers take them a piece at a time; none gives more than its
// capacity, and the stream keeps delivering across them.
TEST(WinmmInputTest, ReadsOfAnySizeGiveAtMostTheirCapacity) {
  ASSERT_EQ(OpenAudioInput(nullptr), AudioInputOk);
  constexpr int Guard = 0x5a5a;
  for (const int capacity : {1, 7, 480, 1000}) {
    SCOPED_TRACE(capacity);
    std::vector<std::int16_t> block(static_cast<std::size_t>(capacity) + 1, Guard);
    int total = 0;
    for (int reads = 0; reads < 20000 && total < 4800; ++reads) {
      const int n = ReadAudioInput(block.data(), capacity, 200);
      ASSERT_GE(n, 0) << "the stream was lost";
      ASSERT_LE(n, capacity);
      ASSERT_EQ(block[static_cast<std::size_t>(capacity)], Guard) << "written past the capacity";
      total += n;
    }
    EXPECT_GE(total, 4800) << "the stream stopped delivering";
  }
  CloseAudioInput();
}

TEST(WinmmInputTest, AnInputTheSystemLacksIsRefusedByName) {
  EXPECT_EQ(OpenAudioInput("no input has this name"), AudioInputNoSuchSource);
  // Nothing stays open.
  ASSERT_EQ(OpenAudioInput(nullptr), AudioInputOk);
  CloseAudioInput();
}

TEST(WinmmInputTest, TheListNamesInputsThatOpenAndOneDefault) {
  const int count = AudioDeviceListInputs(nullptr, 0);
  ASSERT_GE(count, 1);
  std::vector<AudioInputInfo> inputs(static_cast<std::size_t>(count));
  ASSERT_EQ(AudioDeviceListInputs(inputs.data(), count), count);
  int defaults = 0;
  for (const AudioInputInfo& input : inputs) {
    SCOPED_TRACE(input.Name);
    defaults += input.IsDefault;
    EXPECT_STREQ(input.Description, input.Name);
    ASSERT_EQ(OpenAudioInput(input.Name), AudioInputOk);
    CloseAudioInput();
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(AudioDeviceListInputs(nullptr, 1), -1);
}

}  // namespace

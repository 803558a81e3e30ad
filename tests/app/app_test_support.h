// What the layer's tests share: a fresh session on the test audio device, opened, with a
// recorder behind ShowNotice, a beep counter and a fixed UTC time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/notice.h"
#include "app/session.h"
#include "encoding/utc_time.h"

struct RecordedNotice {
  NoticeOwner Owner;
  std::string Text;
  std::string Caption;
};

class LayerTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every notice since the case began, and their texts.
  static const std::vector<RecordedNotice>& Notices();
  static std::vector<std::string> NoticeTexts();
  static int Beeps();
  // What ReadUtcTime gives from now on.
  static void SetUtc(const UtcTime& utc);

  // Lets the buffer handed to the device finish and be released.
  static void FinishPlaying();

  std::unique_ptr<Session> session = std::make_unique<Session>();
};

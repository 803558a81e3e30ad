// A test on a private PulseAudio server whose null sink is recorded from the start: the
// server, the recording of its monitor, and the environment that points clients at it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/audio/private_pulse_server.h"
#include "tests/support/private_server_test.h"

class RecordedServerTest : public PrivateServerTest {
 protected:
  void SetUp() override {
    PrivateServerTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(StartMonitorRecording(server, recording, error)) << error;
  }
  void TearDown() override {
    StopMonitorRecording(recording);
    PrivateServerTest::TearDown();
  }

  MonitorRecording recording;
};

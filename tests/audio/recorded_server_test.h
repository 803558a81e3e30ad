// A test on a private PulseAudio server whose null sink is recorded from the start: the
// server, the recording of its monitor, and the environment that points clients at it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"

class RecordedServerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    ASSERT_TRUE(StartMonitorRecording(server, recording, error)) << error;
    env = PrivatePulseEnvironment(server);
  }
  void TearDown() override {
    StopMonitorRecording(recording);
    StopPrivatePulseServer(server);
  }

  PrivatePulseServer server;
  MonitorRecording recording;
  std::vector<std::string> env;
};

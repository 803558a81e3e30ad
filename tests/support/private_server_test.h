// A test on a private PulseAudio server of its own: started before each test, stopped by its
// PID after it, with the environment that points the test's child processes at it. A test
// that wants another kind of server sets `server` up first and then calls this SetUp.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"
#include "tests/support/child_process.h"

class PrivateServerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
    env = PrivatePulseEnvironment(server);
  }
  void TearDown() override { StopPrivatePulseServer(server); }

  // The record streams on the server (a listening program has one once it reads); -1 when
  // the server cannot be asked.
  int RecordStreams() {
    const ProcessResult outputs =
        RunProcess({"pactl", "list", "short", "source-outputs"}, env, server.Folder, 5000);
    return outputs.ExitStatus == 0 ? static_cast<int>(Count(outputs.Out, "\n")) : -1;
  }

  PrivatePulseServer server;
  std::vector<std::string> env;
};

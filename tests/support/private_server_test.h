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

  // Whether the process `pid` records from the server (a listening program does once it
  // reads): a record stream of its own is there.
  bool Records(pid_t pid) {
    const ProcessResult outputs =
        RunProcess({"pactl", "list", "source-outputs"}, env, server.Folder, 5000);
    return outputs.Out.find("application.process.id = \"" + std::to_string(pid) + "\"") !=
           std::string::npos;
  }

  PrivatePulseServer server;
  std::vector<std::string> env;
};

// What the tests of the two command lines' files share: a scratch folder that both
// programs write in and read from, and a run of either there, in this process's
// environment.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"

class CliFolderTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The Linux kovra-dsc-cli with `args`.
  ProcessResult RunLinux(std::vector<std::string> args);
  // The Windows one under Wine, with standard input from the file `input` when one is named.
  ProcessResult RunWindows(const std::vector<std::string>& args, const std::string& input = "");
  // Where each program finds a file of the folder (Wine's drive Z: is the Linux root).
  std::string LinuxPath(const std::string& name) const { return folder + "/" + name; }
  std::string WindowsPath(const std::string& name) const { return "Z:" + folder + "/" + name; }

  std::string folder;
};


// Linux's text as Windows's text-mode output writes it: every LF after a CR.
std::string WithCrLf(const std::string& text);

// The desktop program's start without a display: the check against Qt's platforms, and the
// real binary, which says in one line that it needs a display instead of Qt's SIGABRT, while
// a platform that needs none (offscreen, as the tests run the windows) still opens the window.
#include "ui/desktop_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/audio/private_pulse_server.h"

namespace {

struct DisplayRow {
  const char* Name;
  const char* Platforms;  // QT_QPA_PLATFORM; nullptr: unset
  const char* Display;
  const char* WaylandDisplay;
  bool Opens;
};

const DisplayRow DisplayRows[] = {
    {"NothingSet", nullptr, nullptr, nullptr, false},
    {"EmptyValues", "", "", "", false},
    {"X11", nullptr, ":0", nullptr, true},
    {"Wayland", nullptr, nullptr, "wayland-0", true},
    {"Offscreen", "offscreen", nullptr, nullptr, true},
    {"OtherPlatformWithOptions", "vnc:size=800x600", nullptr, nullptr, true},
    {"XcbWithoutDisplay", "xcb", nullptr, "wayland-0", false},
    {"XcbWithOptions", "xcb:nograb", ":1", nullptr, true},
    {"WaylandWithoutDisplay", "wayland", ":0", nullptr, false},
    {"WaylandEgl", "wayland-egl", nullptr, "wayland-1", true},
    {"ListFallsBackToXcb", "wayland;xcb", ":0", nullptr, true},
    {"ListOfNeither", "wayland;xcb", nullptr, nullptr, false},
    {"ListEndingOffscreen", "xcb;offscreen", nullptr, nullptr, true},
};

class DesktopDisplayTest : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(DesktopDisplayTest, OpensWhereQtFindsItsDisplay) {
  const DisplayRow& row = GetParam();
  EXPECT_EQ(DesktopHasDisplay(row.Platforms, row.Display, row.WaylandDisplay), row.Opens);
}

INSTANTIATE_TEST_SUITE_P(Environments, DesktopDisplayTest, ::testing::ValuesIn(DisplayRows),
                         [](const ::testing::TestParamInfo<DisplayRow>& row) {
                           return std::string(row.param.Name);
                         });

// The binary in an environment without any display and without a sound server, plus `extra`;
// `timeoutMs` bounds the run.
ProcessResult RunWithoutDisplay(const std::vector<std::string>& extra, int timeoutMs) {
  char folder[] = "/tmp/kovra-desktop-display-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    ADD_FAILURE() << "no scratch folder";
    return {true, -1, "", ""};
  }
  PrivatePulseServer nobody;
  nobody.Folder = folder;
  nobody.Socket = nobody.Folder + "/nobody-listens-here";
  std::vector<std::string> env;
  for (const std::string& e : PrivatePulseEnvironment(nobody)) {
    if (e.rfind("DISPLAY=", 0) != 0 && e.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
        e.rfind("QT_QPA_PLATFORM=", 0) != 0) {
      env.push_back(e);
    }
  }
  env.insert(env.end(), extra.begin(), extra.end());
  const ProcessResult run = RunProcess({KOVRA_DESKTOP_PATH}, env, folder, timeoutMs);
  StopPrivatePulseServer(nobody);
  return run;
}

TEST(DesktopWithoutDisplay, SaysSoInOneLineAndEnds) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"QT_QPA_PLATFORM=xcb"}, {"DISPLAY=", "WAYLAND_DISPLAY="}}) {
    SCOPED_TRACE(extra.empty() ? "nothing set" : extra[0]);
    const ProcessResult run = RunWithoutDisplay(extra, 10000);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitStatus, DesktopNoDisplayStatus);
    EXPECT_EQ(run.Err, DesktopNoDisplayText);
    EXPECT_EQ(run.Out, "");
  }
}

// Offscreen needs no display: the window opens and stays until the run is stopped.
TEST(DesktopWithoutDisplay, OffscreenStillOpensTheWindow) {
  const ProcessResult run = RunWithoutDisplay({"QT_QPA_PLATFORM=offscreen"}, 3000);
  EXPECT_FALSE(run.Finished) << "ended with " << run.ExitStatus << ": " << run.Err;
  EXPECT_EQ(run.Err.find(DesktopNoDisplayText), std::string::npos) << run.Err;
}

}  // namespace

// The Windows desktop program kovra-dsc.exe under Wine, on a private Xvfb display and a
// private sound server, driven with the mouse and the keys as an operator would: the
// 1300 Hz tone, then M.493, Distress, "Distress (RT)" picked in the tree, CALL; what the
// sound card got is the tone and then what the Linux command line renders for that call at
// the same time, whole. Then the dialog and the window are closed and the program ends
// with 0. A sound server that goes away while a tone plays is said once, and the next tone
// plays on the server that comes back. The Station window acknowledges a test call of the
// Linux command line by itself and answers its routine call through a button. And the
// front end's in-process tests, which need the display too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/station_window_layout.h"
#include "tests/audio/private_pulse_server.h"
#include "tests/audio/recorded_server_test.h"
#include "tests/windows/capture_match.h"
#include "tests/windows/wine_process.h"

namespace {

const std::string linuxCli = KOVRA_CLI_PATH;
const std::string windowsDesktop = KOVRA_WINDOWS_DESKTOP_PATH;
const std::string win32WindowTests = KOVRA_WIN32_WINDOW_TESTS_PATH;

struct Point {
  int X, Y;
};

Point CentreOf(int id) {
  for (const MainWindowControlRow& row : MainWindowLayout) {
    if (row.Id == id) return {row.X + row.Width / 2, row.Y + row.Height / 2};
  }
  ADD_FAILURE() << "no control " << id << " in the main window";
  return {0, 0};
}

// The centre of a dialog control, in pixels of the dialog's client area, for the dialog
// base units (the font's average width and height).
Point CentreOf(const DialogTemplate& dialog, int id, int baseX, int baseY) {
  const DialogControlTemplate* row = FindTemplateControl(dialog, id);
  if (row == nullptr) {
    ADD_FAILURE() << "no control " << id << " in " << dialog.Caption;
    return {0, 0};
  }
  return {(2 * row->X + row->Width) * baseX / 8, (2 * row->Y + row->Height) * baseY / 16};
}

std::string TimeOfDay(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
  return text;
}

// xdotool's pattern for exactly `title`: its names are extended regular expressions.
std::string ExactName(const std::string& title) {
  std::string pattern = "^";
  for (const char c : title) {
    if (std::strchr("\\.^$|()[]{}*+?", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

class WindowsDesktopTest : public RecordedServerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(windowsDesktop))
        << windowsDesktop << " is not built: scripts/windows-test.sh builds it";
    RecordedServerTest::SetUp();
    if (HasFatalFailure()) return;
    // Xvfb names a free display on its standard output.
    const std::string stem = server.Folder + "/xvfb";
    xvfb = SpawnProcess({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                        env, stem + ".out", stem + ".err");
    ASSERT_GT(xvfb, 0);
    std::string display;
    for (int i = 0; i < 200 && display.empty(); ++i) {
      const std::string out = ReadWholeFile(stem + ".out");
      if (out.find('\n') != std::string::npos) display = out.substr(0, out.find('\n'));
      if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display: " << ReadWholeFile(stem + ".err");
    std::erase_if(env, [](const std::string& e) { return e.rfind("DISPLAY=", 0) == 0; });
    env.push_back("DISPLAY=:" + display);
  }

  void TearDown() override {
    if (program > 0) StopProcess(program, SIGKILL, 5000);
    if (xvfb > 0) StopProcess(xvfb, SIGTERM, 5000);
    RecordedServerTest::TearDown();
  }

  ProcessResult Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunProcess(args, env, server.Folder, 10000);
  }

  // The X window of the top-level window named `title` exactly, waiting at most
  // `timeoutMs` for it; empty when none came.
  std::string WaitForWindow(const std::string& title, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      const ProcessResult found = Xdotool({"search", "--name", ExactName(title)});
      if (found.ExitStatus == 0 && !found.Out.empty()) return found.Out.substr(0, found.Out.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < until);
    return "";
  }

  // Whether the window named `title` has gone within `timeoutMs`.
  bool WaitForNoWindow(const std::string& title, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (HasWindow(title)) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }

  bool HasWindow(const std::string& title) {
    const ProcessResult found = Xdotool({"search", "--name", ExactName(title)});
    return found.ExitStatus == 0 && !found.Out.empty();
  }

  void Click(const std::string& window, Point at) {
    const ProcessResult clicked = Xdotool({"mousemove", "--window", window, std::to_string(at.X),
                                           std::to_string(at.Y), "click", "1"});
    EXPECT_EQ(clicked.ExitStatus, 0) << clicked.Err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // Alt+F4 to `window`. Without a window manager the keys go to the window under the
  // pointer; Wine takes Alt+F4 only with Alt held down a moment before F4 comes.
  void AltF4(const std::string& window) {
    EXPECT_EQ(Xdotool({"mousemove", "--window", window, "1", "1"}).ExitStatus, 0);
    EXPECT_EQ(Xdotool({"keydown", "alt"}).ExitStatus, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Xdotool({"key", "F4"}).ExitStatus, 0);
    EXPECT_EQ(Xdotool({"keyup", "alt"}).ExitStatus, 0);
  }

  // Alt+F4 on the main window ends the program, with 0.
  void CloseAndExpectExitZero(const std::string& main) {
    AltF4(main);
    int status = 0;
    ASSERT_TRUE(WaitForProcess(program, 20000, status)) << "the program did not end";
    program = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // The client area's width and height of `window`, which is what Wine maps without a
  // window manager.
  bool SizeOf(const std::string& window, int& width, int& height) {
    const ProcessResult shape = Xdotool({"getwindowgeometry", "--shell", window});
    const auto value = [&](const char* key) {
      const std::size_t at = shape.Out.find(key);
      return at == std::string::npos ? -1 : std::atoi(shape.Out.c_str() + at + std::strlen(key));
    };
    width = value("WIDTH=");
    height = value("HEIGHT=");
    return width > 0 && height > 0;
  }

  // Starts kovra-dsc.exe and gives its main window's X window once it has opened the sound
  // card; empty, with the failure said, when it does not come or cannot open the card.
  std::string StartDesktop() {
    const std::string stem = server.Folder + "/kovra-dsc";
    program = SpawnProcess({KOVRA_WINE_RUN_PATH, windowsDesktop}, env, stem + ".out", stem + ".err");
    if (program <= 0) {
      ADD_FAILURE() << "cannot start " << windowsDesktop;
      return "";
    }
    // A prefix that is still being set up takes its time once.
    const std::string main = WaitForWindow(MainWindowTitle, 90000);
    if (main.empty()) {
      ADD_FAILURE() << "the main window did not come: " << ReadWholeFile(stem + ".err");
      return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (HasWindow("Audio")) {
      ADD_FAILURE() << "the program could not open the sound card";
      return "";
    }
    return main;
  }

  // What the Linux command line renders for `args`, from its first sound on.
  std::vector<std::int16_t> Rendered(std::vector<std::string> args) {
    args.insert(args.begin(), linuxCli);
    args.insert(args.end(), {"-o", "-"});
    const ProcessResult r = RunProcess(args, env, server.Folder, 30000);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    std::vector<std::int16_t> samples = SamplesFromBytes(r.Out);
    const std::int64_t first = FindFirstNonZero(samples);
    if (first > 0) samples.erase(samples.begin(), samples.begin() + first);
    return samples;
  }

  pid_t xvfb = -1;
  pid_t program = -1;
};

// The call follows a test tone, as it does for an operator who checks the line first: Wine
// held back the end of a buffer that came after another (see audio_device_winmm.cpp).
TEST_F(WindowsDesktopTest, DistressRtPickedAndCalledAfterAToneIsPlayedAsTheCommandLineRendersIt) {
  const std::string main = StartDesktop();
  ASSERT_FALSE(main.empty());

  // The tone is heard whole; its buffer ends long before the pick below is made.
  Click(main, CentreOf(IDC_MOD_1300));
  const std::vector<std::int16_t> tone = Rendered({"tone", "1300"});
  const CaptureMatch heard = WaitForCapture(recording, tone, 0, 20000);
  const std::string toneFound = DescribeCapture(heard, tone.size());
  EXPECT_FALSE(heard.Wrong) << toneFound;
  EXPECT_EQ(heard.Matched, tone.size()) << toneFound;

  Click(main, CentreOf(IDC_MOD_M493));
  Click(main, CentreOf(IDC_GRP_DISTRESS));
  const DialogTemplate& distress = CallDialogTemplate(CallGroup::Distress);
  const std::string dialog = WaitForWindow(distress.Caption, 10000);
  ASSERT_FALSE(dialog.empty()) << "the distress dialog did not open";

  // Wine's own fonts give the dialog base units 6 x 13, and so its size in pixels.
  int width = 0, height = 0;
  ASSERT_TRUE(SizeOf(dialog, width, height));
  const int baseX = (width * 4 + distress.WidthDlu / 2) / distress.WidthDlu;
  const int baseY = (height * 8 + distress.HeightDlu / 2) / distress.HeightDlu;
  EXPECT_EQ(baseX, 6);
  EXPECT_EQ(baseY, 13);

  // The tree has the focus with its root expanded: down to "A1-4.1 ALERT", open it, down
  // to "Distress (RT)", which is the pick. The keys go to the window under the pointer.
  ASSERT_EQ(Xdotool({"mousemove", "--window", dialog, "1", "1"}).ExitStatus, 0);
  const std::time_t before = std::time(nullptr);
  const ProcessResult keys = Xdotool({"key", "--delay", "150", "Down", "Right", "Down"});
  ASSERT_EQ(keys.ExitStatus, 0) << keys.Err;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::time_t after = std::time(nullptr);
  ASSERT_FALSE(HasWindow("Error")) << "the pick was refused";

  Click(dialog, CentreOf(distress, IDC_CALL, baseX, baseY));

  // The call composed in the minute of the pick, found after the tone.
  std::vector<std::int16_t> want = Rendered({"render", "1", "--utc", TimeOfDay(before)});
  CaptureMatch m = WaitForCapture(recording, want, 0, 20000, heard.End);
  if (m.Wrong && TimeOfDay(after) != TimeOfDay(before)) {
    want = Rendered({"render", "1", "--utc", TimeOfDay(after)});
    m = MatchCapture(want, ReadRecording(recording), 0, heard.End);
  }
  EXPECT_FALSE(HasWindow("Audio")) << "the call was refused";
  // The window keeps the sound card open, so all of the call reaches the sink.
  const std::string found = DescribeCapture(m, want.size());
  EXPECT_FALSE(m.Wrong) << found;
  EXPECT_EQ(m.Matched, want.size()) << found;

  // Alt+F4 ends the dialog, then the window, and the program with 0.
  AltF4(dialog);
  EXPECT_TRUE(WaitForNoWindow(distress.Caption, 5000)) << "Alt+F4 did not close the dialog";
  CloseAndExpectExitZero(main);
}

// WinMM never ends a tone whose server has gone; the device does once the playing position
// has stopped, the window says "Playback interrupted" in a box captioned "Audio" with
// nothing pressed, and once a server is back on the same socket the next tone opens the
// sound card again and plays, where it used to be refused as busy until the program was
// restarted.
TEST_F(WindowsDesktopTest, AfterTheServerGoesAwayMidToneTheNextToneOpensTheNewOneAndPlays) {
  const std::string main = StartDesktop();
  ASSERT_FALSE(main.empty());

  Click(main, CentreOf(IDC_MOD_1300));
  const std::vector<std::int16_t> heard = WaitForRecordedSignal(recording, 4800, 20000);
  ASSERT_GE(FindFirstNonZero(heard), 0) << "the 1300 Hz tone was not heard";
  SignalPrivatePulseServer(server, SIGKILL);
  StopMonitorRecording(recording);

  // The device's bound on a position that has stopped (under a second), far over.
  const std::string box = WaitForWindow("Audio", 20000);
  ASSERT_FALSE(box.empty()) << "the lost server was never said";
  std::string error;
  ASSERT_TRUE(StartPrivatePulseServer(server, error)) << error;
  ASSERT_TRUE(StartMonitorRecording(server, recording, error)) << error;
  // Return dismisses the box; the keys go to the window under the pointer.
  ASSERT_EQ(Xdotool({"mousemove", "--window", box, "1", "1"}).ExitStatus, 0);
  ASSERT_EQ(Xdotool({"key", "Return"}).ExitStatus, 0);
  ASSERT_TRUE(WaitForNoWindow("Audio", 5000)) << "Return did not dismiss the box";

  Click(main, CentreOf(IDC_MOD_2100));
  const std::vector<std::int16_t> want = Rendered({"tone", "2100"});
  const CaptureMatch m = WaitForCapture(recording, want, 0, 20000);
  const std::string found = DescribeCapture(m, want.size());
  EXPECT_FALSE(HasWindow("Audio")) << "the 2100 Hz tone was refused";
  EXPECT_FALSE(m.Wrong) << found;
  EXPECT_EQ(m.Matched, want.size()) << found;

  CloseAndExpectExitZero(main);
}

// A stock null sink plays a buffer's end long after its length (WOM_DONE up to 0.8 s after
// it under Wine): the device waits for it while the playing position moves on, and says
// nothing.
class WindowsDesktopStockSinkTest : public WindowsDesktopTest {
 protected:
  void SetUp() override {
    server.Sinks = NullSink::Stock;
    WindowsDesktopTest::SetUp();
  }
};

TEST_F(WindowsDesktopStockSinkTest, AToneOnASinkOfLongLatencyPlaysToItsEndWithoutABox) {
  const std::string main = StartDesktop();
  ASSERT_FALSE(main.empty());
  Click(main, CentreOf(IDC_MOD_1300));
  ASSERT_GE(FindFirstNonZero(WaitForRecordedSignal(recording, 1, 20000)), 0)
      << "the 1300 Hz tone was not heard";
  // The tone's 4 s and the sink's latency, far over.
  EXPECT_TRUE(WaitForWindow("Audio", 8000).empty()) << "the tone was said to be cut short";

  CloseAndExpectExitZero(main);
}

// The Station window of kovra-dsc.exe listens through WinMM on the private server, with
// `kovra-dsc-cli call --await` as the other station in a process of its own: a test call to
// our identity is acknowledged by itself, the acknowledgement on the sink exactly the samples
// `render` writes for it; a routine individual call is answered "Unable to comply" (the first
// reason of the list) through its button.
TEST_F(WindowsDesktopTest, TheStationWindowAcknowledgesATestCallAndAnswersUnableThroughItsButton) {
  const std::string us = "232000002";
  const std::string them = "211000001";
  // Our identity and the test calls' acknowledgement kept, as an earlier Apply keeps them.
  const std::string key = std::string("HKCU\\") + "Software\\Kovra\\kovra-dsc\\Station";
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"SelfId", us},
                                    {"AutoAck", std::to_string(AutoAckTest)}}) {
    const ProcessResult added =
        RunUnderWine("reg", {"add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f"}, env, server.Folder, 60000);
    ASSERT_EQ(added.ExitStatus, 0) << added.Out << added.Err;
  }
  const std::string main = StartDesktop();
  ASSERT_FALSE(main.empty());
  Click(main, {StationButtonRow.X + StationButtonRow.Width / 2, StationButtonRow.Y + StationButtonRow.Height / 2});
  const std::string station = WaitForWindow(StationWindowTitle, 10000);
  ASSERT_FALSE(station.empty()) << "the Station window did not open";
  // The input opens at the window's first pump; the other station calls once it listens.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const auto call = [&](std::vector<std::string> args, const std::string& stem) {
    args.insert(args.begin(), {linuxCli, "call"});
    args.insert(args.end(), {"--await", "30", "--self-id", them, "--input", server.Sink + ".monitor",
                             "--output", server.Sink});
    return SpawnProcess(args, env, stem + ".out", stem + ".err");
  };
  const auto decoded = [&](std::vector<std::string> args) {
    const std::string path = server.Folder + "/expected.wav";
    args.insert(args.begin(), {linuxCli, "render"});
    args.insert(args.end(), {"-o", path});
    if (RunProcess(args, env, server.Folder, 30000).ExitStatus != 0) return std::string("render failed");
    return RunProcess({linuxCli, "decode", path}, env, server.Folder, 30000).Out;
  };

  const std::string testStem = server.Folder + "/test-call";
  const pid_t tester = call({"TestCall", "--to", us}, testStem);
  ASSERT_GT(tester, 0);
  int status = 0;
  ASSERT_TRUE(WaitForProcess(tester, 45000, status)) << "call --await did not end";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(testStem + ".err");
  EXPECT_EQ(ReadWholeFile(testStem + ".out"), decoded({"TestAck", "--self-id", us, "--to", them}));
  // On the sink: the test call, then our acknowledgement, exact.
  const std::vector<std::int16_t> testCall = Rendered({"render", "TestCall", "--self-id", them, "--to", us});
  const CaptureMatch heard = WaitForCapture(recording, testCall, 0, 20000);
  ASSERT_EQ(heard.Matched, testCall.size()) << DescribeCapture(heard, testCall.size());
  const std::vector<std::int16_t> ack = Rendered({"render", "TestAck", "--self-id", us, "--to", them});
  const CaptureMatch acked = WaitForCapture(recording, ack, 0, 20000, heard.End);
  EXPECT_FALSE(acked.Wrong) << DescribeCapture(acked, ack.size());
  EXPECT_EQ(acked.Matched, ack.size()) << DescribeCapture(acked, ack.size());

  const std::string routineStem = server.Folder + "/routine-call";
  const pid_t caller = call({"RoutineIndividual", "--to", us, "--channel", "06"}, routineStem);
  ASSERT_GT(caller, 0);
  // Once the call is heard and its procedure listed: the procedure's row, then "Unable to
  // comply", clicked again until the caller has its answer (before, the button is disabled;
  // after, it is too).
  const StationControlRow* procedures = nullptr;
  const StationControlRow* unable = nullptr;
  for (const StationControlRow& row : StationLayout) {
    if (row.Id == IDC_STATION_PROCEDURES) procedures = &row;
    if (row.Id == IDC_STATION_UNABLE) unable = &row;
  }
  ASSERT_TRUE(procedures != nullptr && unable != nullptr);
  // The first row below the list's header, whose height is about a line and a half.
  bool ended = false;
  for (int attempt = 0; attempt < 20 && !ended; ++attempt) {
    Click(station, {procedures->X + 90, procedures->Y + 28});
    Click(station, {unable->X + unable->Width / 2, unable->Y + unable->Height / 2});
    ended = WaitForProcess(caller, 2000, status);
  }
  if (!ended) ended = WaitForProcess(caller, 30000, status);
  if (!ended) StopProcess(caller, SIGKILL, 1000);
  ASSERT_TRUE(ended) << "call --await did not end";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << ReadWholeFile(routineStem + ".err");
  EXPECT_EQ(ReadWholeFile(routineStem + ".out"),
            decoded({"RoutineUnable", "--self-id", us, "--to", them, "--reason", "100", "--channel", "06"}));
  RunUnderWine("reg", {"delete", "HKCU\\Software\\Kovra", "/f"}, env, server.Folder, 60000);
  // Alt+F4 hides the Station window, which stands over the main window, and then ends the
  // program from the main window.
  AltF4(station);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  CloseAndExpectExitZero(main);
}

// The front end's own tests need windows, and so a display.
TEST_F(WindowsDesktopTest, TheWin32WindowTestsPassOnAPrivateDisplay) {
  ASSERT_TRUE(std::filesystem::exists(win32WindowTests)) << win32WindowTests << " is not built";
  const ProcessResult run = RunUnderWine(win32WindowTests, {}, env, server.Folder, 120000);
  ASSERT_TRUE(run.Finished) << "the window tests did not end:\n" << run.Out;
  EXPECT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("[  PASSED  ]"), std::string::npos) << run.Out;
}

}  // namespace

// The audio output's header beside the Windows headers, which define WM_APP (and more) as
// macros: it must still compile there, and WM_PLAYBACK_DONE keep its number.
#define WM_APP 0x8000

#include <gtest/gtest.h>

#include "audio/audio_output.h"

namespace {

TEST(AudioOutputWindowsNamesTest, TheHeaderCompilesBesideAWmAppMacroAndKeepsThePlaybackDoneNumber) {
  EXPECT_EQ(WM_PLAYBACK_DONE, 32770u);
  EXPECT_EQ(WM_PLAYBACK_DONE, WM_APP + 2u) << "numbered from WM_APP, as on Windows";
}

}  // namespace

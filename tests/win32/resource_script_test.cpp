// The Windows program's dialogs come from win32/call_dialogs.rc, kept in the sources so
// that the Windows build needs no program of the Linux build: it must be what the dialog
// templates give now.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "win32/resource_script.h"

namespace {

TEST(ResourceScriptTest, TheKeptScriptIsWhatTheTemplatesGive) {
  std::ifstream kept(KOVRA_CALL_DIALOGS_RC, std::ios::binary);
  ASSERT_TRUE(kept) << KOVRA_CALL_DIALOGS_RC;
  std::ostringstream text;
  text << kept.rdbuf();
  EXPECT_TRUE(text.str() == CallDialogsResourceScript())
      << "win32/call_dialogs.rc is out of date: build/win32/kovra-dsc-rc > win32/call_dialogs.rc";
}

}  // namespace

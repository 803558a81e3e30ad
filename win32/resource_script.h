// The resource script of the Windows program's four call-group dialogs, made from their
// templates: the Windows build compiles the copy kept in win32/call_dialogs.rc, and a test
// of the Linux build holds that copy equal to what the templates give now.
#pragma once

#include <string>

// The whole script: one DIALOGEX per call group, in the order of the groups, each with its
// style, caption, font and controls in tab order.
std::string CallDialogsResourceScript();

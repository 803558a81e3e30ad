// The display check of the desktop program's start.
#include "ui/desktop_display.h"

#include <string_view>

// Judges from three environment values whether a window can open: a platform list is tried entry
// by entry until one can start, and without a list either display variable is enough.
const char* const DesktopNoDisplayText =
    "kovra-dsc: no display to open the window on (DISPLAY or WAYLAND_DISPLAY): the desktop "
    "program needs one, kovra-dsc-cli does not\n";

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Whether Qt's platform plugin `name` finds what it needs in the environment.
bool PlatformCanStart(std::string_view name, const char* display, const char* waylandDisplay) {
  if (name == "xcb") return Set(display);
  if (name.starts_with("wayland")) return Set(waylandDisplay);
  // An empty entry, as between two semicolons, names no platform and cannot start.
  return !name.empty();
}

}  // namespace

bool DesktopHasDisplay(const char* platforms, const char* display, const char* waylandDisplay) {
  if (!Set(platforms)) return Set(display) || Set(waylandDisplay);
  std::string_view rest = platforms;
  while (true) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    // For "xcb:a;wayland" the first round tests "xcb", cut at the colon, and the second "wayland".
    if (PlatformCanStart(entry.substr(0, entry.find(':')), display, waylandDisplay)) return true;
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

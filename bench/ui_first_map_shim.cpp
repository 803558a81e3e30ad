// Preloaded into a Qt program on an X display by bench/ui_startup.sh: notes the moment
// the program maps its first window and the moment it first puts a picture into a
// window, in the file named by KOVRA_BENCH_MAP_LOG, one line each: "map <CLOCK_REALTIME
// ns> <VmRSS kB>" and "frame <ns> <kB>". The requests themselves go on to libxcb unchanged.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct XcbVoidCookie {
  unsigned int Sequence;
};

using MapWindow = XcbVoidCookie (*)(void* connection, std::uint32_t window);
// Both image requests as libxcb declares them, every argument passed on as it came.
using PutImage = XcbVoidCookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t,
                                   std::uint16_t, std::int16_t, std::int16_t, std::uint8_t, std::uint8_t,
                                   std::uint32_t, const std::uint8_t*);
using ShmPutImage = XcbVoidCookie (*)(void*, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t,
                                      std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t,
                                      std::int16_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t,
                                      std::uint32_t);

std::atomic<bool> mapNoted{false};
std::atomic<bool> frameNoted{false};

long ResidentKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kilobytes = std::strtol(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kilobytes;
}

// The real function: the next definition after this library, or the one in `library`,
// which the platform plugin may have loaded out of the global scope.
void* RealFunction(const char* name, const char* library) {
  if (void* function = dlsym(RTLD_NEXT, name)) return function;
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void NoteFirst(std::atomic<bool>& noted, const char* what) {
  if (noted.exchange(true)) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = std::getenv("KOVRA_BENCH_MAP_LOG");
  if (path == nullptr) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "%s %lld %ld\n", what,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, ResidentKilobytes());
    std::fclose(log);
  }
}

}  // namespace

extern "C" XcbVoidCookie xcb_map_window(void* connection, std::uint32_t window) {
  static const auto next = reinterpret_cast<MapWindow>(RealFunction("xcb_map_window", "libxcb.so.1"));
  NoteFirst(mapNoted, "map");
  return next(connection, window);
}

extern "C" XcbVoidCookie xcb_put_image(void* c, std::uint8_t format, std::uint32_t drawable,
                                       std::uint32_t gc, std::uint16_t width, std::uint16_t height,
                                       std::int16_t x, std::int16_t y, std::uint8_t leftPad,
                                       std::uint8_t depth, std::uint32_t length, const std::uint8_t* data) {
  static const auto next = reinterpret_cast<PutImage>(RealFunction("xcb_put_image", "libxcb.so.1"));
  NoteFirst(frameNoted, "frame");
  return next(c, format, drawable, gc, width, height, x, y, leftPad, depth, length, data);
}

extern "C" XcbVoidCookie xcb_shm_put_image(void* c, std::uint32_t drawable, std::uint32_t gc,
                                           std::uint16_t totalWidth, std::uint16_t totalHeight,
                                           std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcWidth,
                                           std::uint16_t srcHeight, std::int16_t dstX, std::int16_t dstY,
                                           std::uint8_t depth, std::uint8_t format, std::uint8_t sendEvent,
                                           std::uint32_t shmseg, std::uint32_t offset) {
  static const auto next = reinterpret_cast<ShmPutImage>(RealFunction("xcb_shm_put_image", "libxcb-shm.so.0"));
  NoteFirst(frameNoted, "frame");
  return next(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth,
              format, sendEvent, shmseg, offset);
}

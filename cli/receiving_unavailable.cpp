// decode and listen where the program is built without a sound-file reader, a resampler
// and a sound input (the Windows build): each says so in one line and fails; the devices
// listing holds only the outputs.
#include <cstdio>
#include <string>

#include "cli/decode_session.h"
#include "cli/listen_session.h"

namespace {

int NotInThisBuild(const char* subcommand) {
  std::fprintf(stderr, "kovra-dsc-cli: %s is not part of this build of the program\n", subcommand);
  return 1;
}

}  // namespace

int DecodeRecording(const CliRequest&) { return NotInThisBuild("decode"); }

int ListenLive(const CliRequest&) { return NotInThisBuild("listen"); }

int ListInputDevices(std::string&) { return 0; }

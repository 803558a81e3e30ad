// kovra-dsc-install-files FOLDER VERSION DATE: writes the generated files that the install
// rules take into FOLDER: the manual pages kovra-dsc-cli.1 and kovra-dsc.1, and the bash
// completion kovra-dsc-cli. Run by the build; exit status 1 when a file cannot be written.
#include <cstdio>
#include <fstream>
#include <string>

#include "packaging/bash_completion.h"
#include "packaging/manual_pages.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "kovra-dsc-install-files: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: kovra-dsc-install-files FOLDER VERSION DATE\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  const bool written = Write(folder + "/kovra-dsc-cli.1", CliManualPage(argv[2], argv[3])) &&
                       Write(folder + "/kovra-dsc.1", DesktopManualPage(argv[2], argv[3])) &&
                       Write(folder + "/kovra-dsc-cli", CliBashCompletion());
  return written ? 0 : 1;
}

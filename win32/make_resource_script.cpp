// kovra-dsc-rc: writes the resource script of the call-group dialogs to standard output,
// for win32/call_dialogs.rc.
#include <cstdio>
#include <string>

#include "win32/resource_script.h"

int main() {
  const std::string script = CallDialogsResourceScript();
  if (std::fwrite(script.data(), 1, script.size(), stdout) != script.size() || std::fflush(stdout) != 0) {
    std::perror("kovra-dsc-rc: standard output");
    return 1;
  }
  return 0;
}

#!/usr/bin/env bash
# scripts/start.sh --build-only in a fresh build folder, with every package taken as
# installed (fake_dpkg.sh): it configures without tests, benchmarks and the Windows build,
# and builds the desktop program and the libraries it links, and nothing else.
# usage: start_build_test.sh VERSION
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$top/tests/scripts/fake_dpkg.sh"
FAKE_INSTALLED=$("$top/scripts/install-deps.sh" --list test | tr '|' ' ')
build=$scratch/build
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KOVRA_BUILD_DIR="$build" \
  "$top/scripts/start.sh" --build-only </dev/null >"$scratch/start.log" 2>&1 ||
  fail "start.sh --build-only failed: $(cat "$scratch/start.log")"
[ -e "$FAKE_APT_LOG" ] && fail "start.sh ran apt-get: $(cat "$FAKE_APT_LOG")"
[ -f "$build/CMakeCache.txt" ] || { fail "nothing was configured in KOVRA_BUILD_DIR"; exit 1; }
[ "$("$build/ui/kovra-dsc" --version 2>&1)" = "kovra-dsc $1" ] ||
  fail "the desktop program was not built"
for option in KOVRA_BUILD_TESTS:BOOL=OFF KOVRA_BUILD_BENCH:BOOL=OFF; do
  grep -qx "$option" "$build/CMakeCache.txt" || fail "configured without $option"
done
grep -q "^KOVRA_WINDOWS_BUILD_DIR" "$build/CMakeCache.txt" && fail "configured for the Windows tests"

# What was compiled: the layers the desktop program links (its Station window the receiver
# and the station), and no other.
folders=$(cd "$build" && find . -name '*.o' | sed 's|^\./||; s|/.*||' | LC_ALL=C sort -u | tr '\n' ' ')
[ "$folders" = "app audio decoding encoding station synthesis ui " ] || fail "objects built in: $folders"
programs=$(cd "$build" && find . -path ./CMakeFiles -prune -o -type f -perm -u+x -newer CMakeCache.txt -print)
[ "$programs" = "./ui/kovra-dsc" ] || fail "programs built: $programs"
[ "$status" -eq 0 ] && echo "start.sh --build-only: the desktop program alone"
exit "$status"

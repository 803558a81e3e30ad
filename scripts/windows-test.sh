#!/usr/bin/env bash
# The Windows stage of the test-suite: cross-builds the command line and the test programs
# with MinGW-w64 into build-windows/ (KOVRA_WINDOWS_BUILD_DIR), runs those programs under
# Wine in a scratch prefix, then runs the Linux build's tests of the Windows programs
# (label `windows`): their samples and decoded records against the Linux command line's,
# and their playback and recording through WinMM with a private sound server. The Linux build (argument, default build/)
# gets -DKOVRA_WINDOWS_BUILD_DIR and only the programs those tests need are built there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
linux_build=${1:-$top/build}
windows_build=${KOVRA_WINDOWS_BUILD_DIR:-$top/build-windows}
jobs=$(nproc 2>/dev/null || echo 2)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# A prefix of its own, stopped and removed at the end. Wine's helper processes must not
# inherit the caller's standard output (a pipe when ctest or CI reads it) or they keep it
# open after the tests: the server and the first start get /dev/null.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
server=
xvfb=
stop_wine() {
  if [ -n "$server" ]; then
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    # The server ends within a second of -k; once in a few runs it stayed, and an unbounded
    # wait would then hold the test command for ever.
    for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap stop_wine EXIT
# The prefix's desktop process, which wineboot starts and the server keeps for every later
# program, takes its display driver from the first start: started without a display, no
# program of the prefix can ever open a window, also on a display of its own. So Wine's
# processes get a private Xvfb display; the window tests still use displays of their own.
exec 3<>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "windows-test: Xvfb gave no display" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"
exec 3>&-
(cd "$scratch" && exec "$wineserver" -f -p </dev/null >"$scratch/wineserver.log" 2>&1) &
server=$!
# `wineboot -u` makes the prefix and starts its services, once, while the build runs, so
# that no test waits for a fresh prefix. Wine's own fonts go into it (the dialog base units
# of a window program depend on them).
"$wine" wineboot -u </dev/null >"$scratch/wineboot.log" 2>&1 &
boot=$!

echo "-- cross-building with MinGW-w64 into $windows_build"
"$top/scripts/build.sh" "$windows_build" -DKOVRA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
wait "$boot"
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"

echo "-- the Windows test programs under Wine"
(cd "$windows_build" && ctest --output-on-failure -j "$jobs")

echo "-- the Windows programs against the Linux build, and their playback and recording through WinMM"
cmake -S "$top" -B "$linux_build" -G Ninja -DKOVRA_WERROR=ON -DKOVRA_BUILD_TESTS=ON \
  -DKOVRA_WINDOWS_BUILD_DIR="$windows_build" >/dev/null
cmake --build "$linux_build" -j "$jobs" -t kovra-dsc-cli windows_cli_tests windows_play_tests \
  windows_desktop_tests
(cd "$linux_build" && ctest --output-on-failure -j "$jobs" -L windows)

#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test-suite three times:
# a plain build, one with AddressSanitizer and UndefinedBehaviorSanitizer, and the audio
# and window tests once more under ThreadSanitizer (the window tests take Qt's own
# suppressions, tests/ui/qt_libraries.tsan). Tests that need a sound server start their own.
# The plain build also makes the Debian package, which its suite checks. Then the Windows
# build (scripts/windows-test.sh): cross-built, its tests under Wine, and its programs
# against the plain build's (the plain build's tests labelled `windows`).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run_suite() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

echo "== plain build"
"$top/scripts/build.sh" "$top/build" -DKOVRA_BUILD_BENCH=ON \
  -DKOVRA_WINDOWS_BUILD_DIR="$top/build-windows"
(cd "$top/build" && cpack -G DEB >cpack.log 2>&1) || { cat "$top/build/cpack.log"; exit 1; }
run_suite "$top/build" -LE windows

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
"$top/scripts/build.sh" "$top/build-asan" -DKOVRA_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$top/build-asan"

echo "== ThreadSanitizer, audio and window tests"
"$top/scripts/build.sh" "$top/build-tsan" -DKOVRA_SANITIZE=thread -DKOVRA_BUILD_UI=ON
TSAN_OPTIONS=halt_on_error=1 run_suite "$top/build-tsan" -L 'audio|ui'

echo "== Windows: MinGW-w64 cross build, tests under Wine"
KOVRA_WINDOWS_BUILD_DIR="$top/build-windows" "$top/scripts/windows-test.sh" "$top/build"

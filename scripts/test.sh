#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test-suite three times:
# a plain build, one with AddressSanitizer and UndefinedBehaviorSanitizer, and the audio
# and window tests once more under ThreadSanitizer (the window tests take Qt's own
# suppressions, tests/ui/qt_libraries.tsan). Tests that need a sound server start their own.
# The plain build also makes the Debian package, which its suite checks. Then the Release
# configuration (-O3, whose optimiser warns where the others do not) is compiled, the
# Linux tree whole and the Windows programs as windows-zip.sh builds them, without running
# anything; and the Windows build (scripts/windows-test.sh): cross-built, its tests under
# Wine, and its programs against the plain build's (the plain build's tests labelled
# `windows`). Every build treats a compiler warning as an error (KOVRA_WERROR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run_suite() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

echo "== plain build"
"$top/scripts/build.sh" "$top/build" -DKOVRA_WERROR=ON -DKOVRA_BUILD_TESTS=ON \
  -DKOVRA_BUILD_BENCH=ON -DKOVRA_WINDOWS_BUILD_DIR="$top/build-windows"
(cd "$top/build" && cpack -G DEB >cpack.log 2>&1) || { cat "$top/build/cpack.log"; exit 1; }
run_suite "$top/build" -LE windows

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
"$top/scripts/build.sh" "$top/build-asan" -DKOVRA_WERROR=ON -DKOVRA_SANITIZE=address
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$top/build-asan"

echo "== ThreadSanitizer, audio and window tests"
"$top/scripts/build.sh" "$top/build-tsan" -DKOVRA_WERROR=ON -DKOVRA_SANITIZE=thread \
  -DKOVRA_BUILD_UI=ON
TSAN_OPTIONS=halt_on_error=1 run_suite "$top/build-tsan" -L 'audio|ui'

echo "== Release, compiled only: the Linux tree, and the Windows programs of the zip"
"$top/scripts/build.sh" "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DKOVRA_WERROR=ON \
  -DKOVRA_BUILD_BENCH=ON
"$top/scripts/build.sh" "$top/build-windows-release" -DCMAKE_BUILD_TYPE=Release -DKOVRA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DKOVRA_BUILD_TESTS=OFF

echo "== Windows: MinGW-w64 cross build, tests under Wine"
KOVRA_WINDOWS_BUILD_DIR="$top/build-windows" "$top/scripts/windows-test.sh" "$top/build"

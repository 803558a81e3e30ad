#!/usr/bin/env bash
# Installs what the desktop program needs and is missing, builds the desktop program alone
# (no tests, benchmarks or Windows build) in build/ (KOVRA_BUILD_DIR), and starts it.
# --build-only stops after the build, as on a machine without a display.
# scripts/test.sh installs and builds the rest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KOVRA_BUILD_DIR:-$top/build}
case ${1:-} in
  "" | --build-only) ;;
  *) echo "usage: start.sh [--build-only]" >&2; exit 2 ;;
esac
"$top/scripts/install-deps.sh" program
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOVRA_BUILD_TESTS=OFF -DKOVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target kovra-dsc
[ "${1:-}" = --build-only ] && exit 0
exec "$build/ui/kovra-dsc"

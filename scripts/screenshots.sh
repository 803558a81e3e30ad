#!/usr/bin/env bash
# Builds the program and makes the pictures of the documentation, docs/main-window.png and
# one of each call-group dialog (docs/distress-dialog.png, docs/urgency-safety-dialog.png,
# docs/routine-dialog.png, docs/auto-vhf-dialog.png) and the Station window
# (docs/station-window.png), offscreen. With --xvfb it shows the same windows on a private
# Xvfb display and grabs its screen into OUTDIR (default /tmp/kovra-xvfb) instead, to check
# them as the X window system draws them; those pictures are not kept. KOVRA_BUILD_DIR
# chooses the build folder (default build/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KOVRA_BUILD_DIR:-$top/build}
# Only the picture tool is built: the pictures need no more of the tree than it links.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -t kovra-dsc-screenshots >/dev/null
tool="$build/ui/kovra-dsc-screenshots"

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# No sound server: the pictures never depend on the desktop's.
export PULSE_SERVER="unix:$scratch/no-server"
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch"
# In the order the tool takes them.
pictures=(main-window.png distress-dialog.png urgency-safety-dialog.png routine-dialog.png auto-vhf-dialog.png
          station-window.png)

if [ "${1:-}" = "--xvfb" ]; then
  out=${2:-/tmp/kovra-xvfb}
  mkdir -p "$out"
  exec 3<> "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
  display=$(head -n1 "$scratch/display")
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$tool" "${pictures[@]/#/$out/}" --screen
  echo "screenshots: ${pictures[*]/#/$out/}"
else
  mkdir -p "$top/docs"
  QT_QPA_PLATFORM=offscreen "$tool" "${pictures[@]/#/$top/docs/}"
  echo "screenshots: ${pictures[*]/#/docs/}"
fi

#!/usr/bin/env bash
# Makes docs/windows-main-window.png, docs/windows-distress-dialog.png and
# docs/windows-station-window.png: the Windows desktop program, cross-built into
# build-windows/ (KOVRA_WINDOWS_BUILD_DIR), under Wine in a scratch prefix, in a Wine desktop
# (which draws the windows' frames) on a private Xvfb display, with a private sound server so
# that the sound card opens. M.493 and Distress are clicked as an operator would; then the
# Station window is opened, given our identity, and hears two calls that the Linux command
# line (KOVRA_BUILD_DIR, default build/) plays into the server. Each window is grabbed where
# xdotool finds it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
windows_build=${KOVRA_WINDOWS_BUILD_DIR:-$top/build-windows}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

"$top/scripts/install-deps.sh" test
command -v import >/dev/null || {
  echo "windows-screenshots: ImageMagick's import is missing: apt-get install imagemagick" >&2
  exit 1
}
"$top/scripts/build.sh" "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
linux_build=${KOVRA_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$linux_build" -t kovra-dsc-cli >/dev/null
cli="$linux_build/cli/kovra-dsc-cli"

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix HOME=$scratch XDG_RUNTIME_DIR=$scratch
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export PULSE_SERVER=unix:$scratch/pulse-socket
pids=()
cleanup() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

exec 3<>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$scratch/display")"
pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit -L module-null-sink \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$scratch/pulse-socket" </dev/null >"$scratch/pulse.log" 2>&1 &
pids+=($!)

mkdir -p "$WINEPREFIX"
(cd "$scratch" && exec "$wineserver" -f -p </dev/null >/dev/null 2>&1) &
pids+=($!)
"$wine" wineboot -u </dev/null >/dev/null 2>&1
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
"$wine" explorer /desktop=kovra,1000x740 "$windows_build/win32/kovra-dsc.exe" </dev/null >/dev/null 2>&1 &
pids+=($!)

# The X window of the window titled exactly $1 (xdotool takes a regular expression).
window() {
  local pattern
  pattern=$(printf '%s' "$1" | sed 's/[].[()*+?^$|\\{}]/\\&/g')
  for _ in $(seq 300); do
    id=$(xdotool search --name "^$pattern\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "windows-screenshots: no window \"$1\"" >&2
  return 1
}
grab() {
  local WIDTH HEIGHT X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

main=$(window "KOVRA DSC Modulation Generator : Recommendation ITU - R M.493 - 16 (12 / 2023)")
sleep 2  # a tick of the clock
mkdir -p "$top/docs"
grab "$main" "$top/docs/windows-main-window.png"
# Wine's frame puts the client area 4 pixels in and 23 down; the buttons' centres are
# those of the main window's layout.
xdotool mousemove --window "$main" $((4 + 170)) $((23 + 37)) click 1
sleep 0.5
xdotool mousemove --window "$main" $((4 + 220)) $((23 + 150)) click 1
dialog=$(window "DSC DISTRESS CONTROL")
sleep 1
grab "$dialog" "$top/docs/windows-distress-dialog.png"
# Its frame's close box, 13 pixels in from the right and 12 down.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH - 13)) 12 click 1
sleep 0.5

# The Station button, then our identity in Self ID and Apply; the layout's centres again.
xdotool mousemove --window "$main" $((4 + 360)) $((23 + 228)) click 1
station=$(window "Station")
sleep 1
xdotool mousemove --window "$station" $((4 + 120)) $((23 + 78)) click 1
xdotool type --delay 50 211000001
xdotool mousemove --window "$station" $((4 + 850)) $((23 + 93)) click 1
sleep 1
"$cli" play TestCall --self-id 232000002 --to 211000001 >/dev/null
sleep 2  # the automatic acknowledgement goes out
"$cli" play RoutineIndividual --self-id 232000002 --to 211000001 --channel 06 >/dev/null
sleep 2
# The individual call, the newest, selected in the list, and its procedure.
xdotool mousemove --window "$station" $((4 + 100)) $((23 + 178)) click 1
xdotool mousemove --window "$station" $((4 + 100)) $((23 + 482)) click 1
sleep 1
grab "$station" "$top/docs/windows-station-window.png"
echo "windows-screenshots: docs/windows-main-window.png docs/windows-distress-dialog.png docs/windows-station-window.png"

#!/usr/bin/env bash
# The desktop program's start-up against a bare Qt Widgets window, in the same run: the
# time from starting the process to its first window being mapped on the X display and to
# the first picture drawn into it, and its resident memory a moment later (goal:
# kovra-dsc within 1.3 times the bare window for the time to the first shown window and
# for the memory). Runs on a private Xvfb display and a private PulseAudio server, both stopped
# by their PIDs. Prints the medians; asserts nothing. Needs a build with
# -DKOVRA_BUILD_BENCH=ON.
# usage: bench/ui_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-10}
program=$build/ui/kovra-dsc
minimal=$build/bench/ui_minimal_window
shim=$build/bench/libui_first_map_shim.so
for tool in Xvfb pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb pulseaudio pulseaudio-utils)" >&2; exit 1; }
done
for file in "$program" "$minimal" "$shim"; do
  [ -e "$file" ] || { echo "$file is not built (configure with -DKOVRA_BUILD_BENCH=ON)" >&2; exit 1; }
done

source "$top/bench/private_pulse.sh"
scratch=$(mktemp -d)
xvfb=
server=
app=
stop_all() {
  for pid in "$app" "$server" "$xvfb"; do
    if [ -n "$pid" ]; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$scratch"
}
trap stop_all EXIT

# The display: Xvfb tells its number on a descriptor once it accepts clients.
exec 3<>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp </dev/null >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for ((i = 0; i < 500; i++)); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.02
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"
export QT_QPA_PLATFORM=xcb

# The sound server, so that kovra-dsc opens its sound card as it does on a desktop.
start_private_pulse "$scratch" kovra_bench

# One start: prints "<ms to the first map> <ms to the first frame> <resident kB 0.5 s
# after the first frame>".
start_once() {
  local log=$scratch/map.log start rss
  rm -f "$log"
  start=$(date +%s%N)
  KOVRA_BENCH_MAP_LOG=$log LD_PRELOAD=$shim "$1" </dev/null >/dev/null 2>&1 &
  app=$!
  for ((i = 0; i < 1000; i++)); do
    grep -q '^frame ' "$log" 2>/dev/null && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.01
  done
  grep -q '^frame ' "$log" 2>/dev/null || { echo "$1 showed no window" >&2; exit 1; }
  sleep 0.5
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")
  kill -TERM "$app"
  wait "$app" 2>/dev/null || true
  app=
  awk -v start="$start" -v rss="$rss" '
    $1 == "map" { map = $2 } $1 == "frame" { frame = $2 }
    END { printf "%.1f %.1f %d\n", (map - start) / 1e6, (frame - start) / 1e6, rss }' "$log"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start of each first, so that both find the libraries and fonts in the page cache.
start_once "$program" >/dev/null
start_once "$minimal" >/dev/null
: >"$scratch/program" && : >"$scratch/minimal"
for ((r = 0; r < runs; r++)); do
  start_once "$program" >>"$scratch/program"
  start_once "$minimal" >>"$scratch/minimal"
done

column() { cut -d' ' -f"$1" "$2" | median; }
echo "== start-up of kovra-dsc against a bare Qt window; medians of $runs runs each"
printf '%-16s %14s %16s %10s\n' "" "to map, ms" "to frame, ms" "RSS kB"
for who in program minimal; do
  name=kovra-dsc
  [ "$who" = minimal ] && name="bare Qt window"
  printf '%-16s %14s %16s %10s\n' "$name" "$(column 1 "$scratch/$who")" "$(column 2 "$scratch/$who")" \
    "$(column 3 "$scratch/$who")"
done
awk -v a="$(column 1 "$scratch/program")" -v b="$(column 1 "$scratch/minimal")" \
    -v c="$(column 2 "$scratch/program")" -v d="$(column 2 "$scratch/minimal")" \
    -v e="$(column 3 "$scratch/program")" -v f="$(column 3 "$scratch/minimal")" \
  'BEGIN { printf "%-16s %14.2f %16.2f %10.2f   (goal: at most 1.30)\n", "ratio", a / b, c / d, e / f }'

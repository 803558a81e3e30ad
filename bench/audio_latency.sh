#!/usr/bin/env bash
# The audio output's latencies on a private PulseAudio server (null sink): from PlaySamples
# to the first sample on the sink's monitor and from the last sample played to the
# completion notice, for a call (goal: both within 50 ms); and a whole
# `kovra-dsc-cli play` of that call against `paplay` of the same WAV file (goal: no
# slower). Prints the figures; asserts nothing. Needs a build with -DKOVRA_BUILD_BENCH=ON.
# usage: bench/audio_latency.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
cli=$build/cli/kovra-dsc-cli
probe=$build/bench/audio_latency_probe
for tool in pulseaudio pactl paplay; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install pulseaudio pulseaudio-utils)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "$cli is not built" >&2; exit 1; }
[ -x "$probe" ] || { echo "$probe is not built (configure with -DKOVRA_BUILD_BENCH=ON)" >&2; exit 1; }

# A private server: its own socket, HOME and XDG_RUNTIME_DIR, stopped by its PID at exit.
source "$top/bench/private_pulse.sh"
scratch=$(mktemp -d)
sink=kovra_bench
server=
stop_server() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap stop_server EXIT
start_private_pulse "$scratch" "$sink"

"$cli" render 1 --utc 12:34 -o "$scratch/call.raw"
"$cli" render 1 --utc 12:34 -o "$scratch/call.wav"
echo "== audio output latencies, call 1"
"$probe" "$scratch/call.raw" "$sink.monitor" "$runs"

time_runs() {  # prints the mean milliseconds of one run of "$@"
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" </dev/null >/dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.1f", ns / n / 1e6 }'
}
echo "== a whole process playing call 1, $runs runs each"
play_ms=$(time_runs "$cli" play 1 --utc 12:34)
paplay_ms=$(time_runs paplay "$scratch/call.wav")
echo "  kovra-dsc-cli play     $play_ms ms per process"
echo "  paplay of the WAV      $paplay_ms ms per process"
awk -v a="$play_ms" -v b="$paplay_ms" \
  'BEGIN { printf "  ratio play / paplay   %.3f (goal: at most 1)\n", a / b }'

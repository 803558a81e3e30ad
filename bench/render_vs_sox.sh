#!/usr/bin/env bash
# A whole `kovra-dsc-cli render` process of a call against sox writing a tone of the same
# length into a WAV file, each started RUNS times in a row. Goal: render is faster.
# usage: bench/render_vs_sox.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-50}
cli=$build/cli/kovra-dsc-cli
command -v sox >/dev/null || { echo "sox is missing (apt-get install sox)" >&2; exit 1; }
[ -x "$cli" ] || { echo "$cli is not built" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

samples=$("$cli" render 1 --utc 12:34 -o - | wc -c)
samples=$((samples / 2))
seconds=$(awk -v n="$samples" 'BEGIN { printf "%.6f", n / 48000 }')

time_runs() {  # prints the mean milliseconds of one run of "$@"
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.3f", ns / n / 1e6 }'
}

render_ms=$(time_runs "$cli" render 1 --utc 12:34 -o "$scratch/call.wav")
sox_ms=$(time_runs sox -n -r 48000 -c 1 -b 16 -e signed-integer "$scratch/tone.wav" \
  synth "$seconds" sine 1300 vol 0.7)
echo "call 1: $samples samples ($seconds s), $runs runs each"
echo "  kovra-dsc-cli render   $render_ms ms per process"
echo "  sox synth              $sox_ms ms per process"
awk -v a="$render_ms" -v b="$sox_ms" \
  'BEGIN { printf "  ratio render / sox    %.3f (goal: below 1)\n", a / b }'

#!/usr/bin/env bash
# `kovra-dsc-cli decode` on a long WAV file of calls in noise, on one core, at 48 kHz and
# resampled from 8 and 288 kHz, against minimodem (a generic 1200 Bd FSK decoder; it cannot
# frame a call, but bounds what demodulating the same file costs). Goals: 1000 times real
# time at 48 kHz, and ahead of minimodem.
# usage: bench/decode_speed.sh [BUILD_DIR] [MINUTES]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
minutes=${2:-10}
cli=$build/cli/kovra-dsc-cli
for tool in sox minimodem taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install sox minimodem util-linux)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "$cli is not built" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A call of every type in turn at 10 dB, each in 5 s of noise, to fill the minutes; at a
# quarter of full scale the noise is not clipped.
calls=$((minutes * 60 / 5))
for ((i = 0; i < calls; i++)); do
  "$cli" render $((i % 37 + 1)) --utc 12:34 --amplitude 0.25 --snr 10 --seed "$i" --lead 2 --tail 2.4 -o -
done >"$scratch/calls.s16"
raw=(-t raw -r 48000 -e signed-integer -b 16 -c 1)
sox "${raw[@]}" "$scratch/calls.s16" "$scratch/calls.wav"
sox "${raw[@]}" "$scratch/calls.s16" -r 8000 "$scratch/calls-8k.wav"
sox "${raw[@]}" "$scratch/calls.s16" -r 288000 "$scratch/calls-288k.wav"
seconds=$(soxi -D "$scratch/calls.wav")

best_of_3() {  # the fastest of three runs of "$@" on core 0, in seconds; output to $scratch/out
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    taskset -c 0 "$@" >"$scratch/out" 2>/dev/null
    end=$(date +%s%N)
    best=$(awk -v t=$((end - start)) -v b="$best" 'BEGIN { t /= 1e9; print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

row() {  # name, then the command
  local name=$1
  shift
  local took
  took=$(best_of_3 "$@")
  awk -v n="$name" -v t="$took" -v s="$seconds" -v c="$(wc -l <"$scratch/out")" \
    'BEGIN { printf "| %-38s | %8.3f s | %7.0f x | %5d |\n", n, t, s / t, c }'
}

echo "$calls calls in $seconds s of audio, one core"
echo "| decoder | time | real time | lines out |"
echo "|---|---|---|---|"
row "kovra-dsc-cli decode, WAV at 48 kHz" "$cli" decode "$scratch/calls.wav"
row "kovra-dsc-cli decode, WAV at 8 kHz" "$cli" decode "$scratch/calls-8k.wav"
row "kovra-dsc-cli decode, WAV at 288 kHz" "$cli" decode "$scratch/calls-288k.wav"
row "minimodem 1200 Bd (1300/2100 Hz), 48 kHz" minimodem --rx -q -M 1300 -S 2100 \
  --binary-raw 10 -f "$scratch/calls.wav" 1200

#!/usr/bin/env bash
# `kovra-dsc-cli decode` on a long WAV file of calls in noise, on one core (its processor
# time, the least of five runs): one row for each input rate (the same calls, resampled by
# sox), then minimodem on the 48 kHz file where it is installed (a generic 1200 Bd FSK
# decoder; it cannot frame a call, but bounds what demodulating the same file costs); then
# decode's peak memory on a 4-hour input at the lowest and highest rates, which must equal
# that on a short one. Goals: 1000 times real time at every rate, and ahead of minimodem.
# usage: bench/decode_speed.sh [BUILD_DIR] [MINUTES] [RATE...]; the core is CORE (default 0)
# Needs sox, util-linux (taskset) and GNU time (/usr/bin/time): apt-get install sox
# util-linux time; minimodem is optional.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
minutes=${2:-10}
shift $(($# < 2 ? $# : 2))
rates=("$@")
[ ${#rates[@]} -gt 0 ] ||
  rates=(8000 11025 12000 16000 22050 24000 44100 48000 96000 192000 288000 384000)
cli=$build/cli/kovra-dsc-cli
for tool in sox taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install sox util-linux time)" >&2; exit 1; }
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
seconds=$(soxi -D "$scratch/calls.wav")

best_of_5() {  # the least processor time (user and system) of five runs of "$@" on the core,
  # in seconds, so that other work on a busy machine counts less; output to $scratch/out
  local best=
  for _ in 1 2 3 4 5; do
    taskset -c "${CORE:-0}" /usr/bin/time -f "%U %S" -o "$scratch/took" "$@" >"$scratch/out" 2>/dev/null
    best=$(awk -v b="$best" '{ t = $1 + $2; print (b == "" || t < b) ? t : b }' "$scratch/took")
  done
  echo "$best"
}

row() {  # name, then the command
  local name=$1
  shift
  local took
  took=$(best_of_5 "$@")
  awk -v n="$name" -v t="$took" -v s="$seconds" -v c="$(wc -l <"$scratch/out")" \
    'BEGIN { printf "| %-42s | %6.2f s | %7.0f x | %5d |\n", n, t, s / t, c }'
}

echo "$calls calls in $seconds s of audio, one core; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| decoder | processor time | real time | lines out |"
echo "|---|---|---|---|"
for rate in "${rates[@]}"; do
  file=$scratch/calls.wav
  if [ "$rate" != 48000 ]; then
    file=$scratch/calls-$rate.wav
    sox "$scratch/calls.wav" -r "$rate" "$file"
  fi
  row "kovra-dsc-cli decode, WAV at $rate Hz" "$cli" decode "$file"
  [ "$rate" = 48000 ] || rm "$file"
done
if command -v minimodem >/dev/null; then
  row "minimodem 1200 Bd (1300/2100 Hz), 48 kHz" minimodem --rx -q -M 1300 -S 2100 \
    --binary-raw 10 -f "$scratch/calls.wav" 1200
fi

# Peak memory: 4 hours of the same calls (raw, read from standard input as a pipe would give
# them) against one copy, at the lowest and highest rates.
peak_kib() {  # rate, repeats: decode's peak resident set in KiB
  local rate=$1 repeats=$2
  sox "${raw[@]}" "$scratch/calls.s16" -t raw -r "$rate" "$scratch/rate.s16"
  for ((k = 0; k < repeats; k++)); do cat "$scratch/rate.s16"; done |
    /usr/bin/time -f %M -o "$scratch/peak" "$cli" decode - --rate "$rate" >/dev/null
  rm "$scratch/rate.s16"
  cat "$scratch/peak"
}
repeats=$(awk -v s="$seconds" 'BEGIN { r = int(4 * 3600 / s + 0.999); print r < 1 ? 1 : r }')
echo
echo "| input | peak memory, $seconds s | peak memory, 4 hours |"
echo "|---|---|---|"
for rate in 8000 384000; do
  echo "| raw at $rate Hz | $(peak_kib "$rate" 1) KiB | $(peak_kib "$rate" "$repeats") KiB |"
done

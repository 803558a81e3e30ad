#!/usr/bin/env bash
# How soon `kovra-dsc-cli listen` prints a call after its end, on a private PulseAudio server:
# play a call into the null sink while listen records its monitor. The call cannot have
# ended before the play process started plus the call's own length, so the record's time
# less that is an upper bound of the delay (goal: within 100 ms). Asserts nothing.
# usage: bench/listen_latency.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-10}
cli=$build/cli/kovra-dsc-cli
for tool in pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install pulseaudio pulseaudio-utils)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "$cli is not built" >&2; exit 1; }

source "$top/bench/private_pulse.sh"
scratch=$(mktemp -d)
sink=kovra_bench
server=
listener=
stop_all() {
  [ -n "$listener" ] && { kill -INT "$listener" 2>/dev/null || true; wait "$listener" 2>/dev/null || true; }
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap stop_all EXIT
start_private_pulse "$scratch" "$sink"

call_ns=$(( $("$cli" render TestCall -o - | wc -c) / 2 * 1000000000 / 48000 ))
# Each record stamped as it arrives.
"$cli" listen --device "$sink.monitor" --format symbols \
  > >(while IFS= read -r line; do echo "$(date +%s%N) $line"; done >"$scratch/records") &
listener=$!
for ((i = 0; i < 200; i++)); do
  [ -n "$(pactl list short source-outputs)" ] && break
  sleep 0.02
done

: >"$scratch/starts"
for ((i = 0; i < runs; i++)); do
  date +%s%N >>"$scratch/starts"
  "$cli" play TestCall
  sleep 0.3
done
sleep 0.5
kill -INT "$listener"
wait "$listener" || echo "listen ended with status $?"
listener=
sleep 0.1

echo "TestCall, $((call_ns / 1000000)) ms long, $runs plays; printed after the call's end, at most:"
paste -d' ' "$scratch/starts" <(cut -d' ' -f1 "$scratch/records") |
  awk -v len="$call_ns" 'NF == 2 { d = ($2 - $1 - len) / 1e6; s += d; if (d > m) m = d; n++;
                                   printf "  %6.1f ms\n", d }
                         END { if (n) printf "mean %.1f ms, worst %.1f ms, %d of '"$runs"' printed\n", s / n, m, n }'

# Sourced by the benchmark scripts: start_private_pulse SCRATCH SINK starts a private
# PulseAudio server with a null sink SINK, its own socket, HOME and XDG_RUNTIME_DIR under
# SCRATCH, waits until it answers, and leaves its PID in $server for the caller to stop.
start_private_pulse() {
  local scratch=$1 sink=$2 i
  mkdir -p -m 700 "$scratch/home" "$scratch/runtime"
  export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime PULSE_SERVER=unix:$scratch/native
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
    --realtime=no --high-priority=no \
    --load="module-null-sink sink_name=$sink rate=48000 norewinds=1" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$scratch/native" \
    </dev/null >"$scratch/pulseaudio.log" 2>&1 &
  server=$!
  for ((i = 0; i < 500; i++)); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$server" 2>/dev/null || { cat "$scratch/pulseaudio.log" >&2; return 1; }
    sleep 0.02
  done
  echo "the private server did not start" >&2
  return 1
}

#!/usr/bin/env bash
# Measures the map editor's start-up on a 3 MiB image against a minimal
# window, under a virtual X server of its own that it stops again.
#   bench/startup/measure_startup.sh BUILD_DIR [ROUNDS]
# The server takes the first free display, or :$VANTO_BENCH_DISPLAY.
set -euo pipefail

build="$1"
rounds="${2:-15}"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -z "$xvfb" ] || wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/make_bench_image" 3146240 "$work/startup-3mib.smc"
# Qt wants a private runtime folder; without one it warns on every start.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# The editor remembers its zoom and images; the user's own settings stay out.
export XDG_CONFIG_HOME="$work/config"

if [ -n "${VANTO_BENCH_DISPLAY:-}" ]; then
  Xvfb ":$VANTO_BENCH_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  echo "$VANTO_BENCH_DISPLAY" >"$work/display"
else
  # The server writes the display number it found free to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
fi
for _ in $(seq 100); do
  display="$(head -n1 "$work/display" 2>/dev/null || true)"
  if [ -n "$display" ] && [ -S "/tmp/.X11-unix/X$display" ]; then break; fi
  sleep 0.1
done
[ -S "/tmp/.X11-unix/X${display:-none}" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }

DISPLAY=":$display" "$build/bench/startup/startup_probe" --rounds="$rounds" \
  --program="$build/mapworks/mapworks" --image="$work/startup-3mib.smc" \
  --reference="$build/bench/startup/minimal_window" ${VANTO_STARTUP_SNAPSHOT:+--snapshot="$VANTO_STARTUP_SNAPSHOT"}

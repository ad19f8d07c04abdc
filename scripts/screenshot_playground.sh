#!/usr/bin/env bash
# Runs the playground on the current (virtual) display for a few seconds of training, saves a
# PNG screenshot of its live window and prints where it is.
# Usage: scripts/screenshot_playground.sh <build directory holding the program>
set -euo pipefail
build_dir="$(realpath "$1")"
binary="$build_dir/app/nevrane"
out="${NEVRANE_SCREENSHOT:-$PWD/nevrane-screenshot.png}"
delay="${NEVRANE_SCREENSHOT_DELAY:-4}"
title="Nevrane / Live neural graph"

# The capture and close helpers are built beside the program.
cmake --build "$build_dir" --target nevrane x11_window_capture x11_request_close >/dev/null
capture="$build_dir/tools/x11_window_capture"
request_close="$build_dir/tools/x11_request_close"

"$binary" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 200); do
  window=$(xwininfo -root -tree | awk -v t="\"$title\":" 'index($0, t) {print $1; exit}')
  [[ -n "$window" ]] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    trap - EXIT
    echo "The playground ended before its window appeared (status $status)." >&2
    exit 1
  fi
  sleep 0.05
done
if [[ -z "$window" ]]; then
  echo "No window titled \"$title\" appeared." >&2
  exit 1
fi

sleep "$delay"
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && status=0 || status=$?
  trap - EXIT
  echo "The playground ended during training (status $status)." >&2
  exit 1
fi
"$capture" "$window" "$out"

# Close it as a user would, and give it a moment to end by itself.
"$request_close" "$window" || true
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
trap - EXIT
echo "Screenshot of the playground after ${delay} s of training: $out"

#!/usr/bin/env bash
# Runs the playground on the current (virtual) display for a few seconds of training, saves a
# PNG screenshot of its window and prints where it is.
set -euo pipefail
binary="$1"
out="${NEVRANE_SCREENSHOT:-$PWD/nevrane-screenshot.png}"
"$binary" &
pid=$!
sleep "${NEVRANE_SCREENSHOT_DELAY:-4}"
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  exit $?
fi
window=$(xwininfo -root -tree | awk '/"Nevrane \/ Live neural graph"/ {print $1; exit}')
xwd -silent -id "$window" > /tmp/nevrane-shot.xwd
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "The window was captured as X dump /tmp/nevrane-shot.xwd"

#!/usr/bin/env bash
# Builds the playground and runs it on the user's display. Without a display it runs it on a
# virtual X server, saves a screenshot of the live window after a few seconds and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_dependencies.sh run
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DNEVRANE_TESTS=OFF -DNEVRANE_BENCHMARKS=OFF >/dev/null
cmake --build build-run -j "$(nproc)" --target nevrane

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  exec build-run/app/nevrane
fi
exec scripts/with_display.sh scripts/screenshot_playground.sh build-run

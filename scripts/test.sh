#!/usr/bin/env bash
# Builds everything and passes every test: the unit, program and X11 tests, the address and
# undefined-behaviour sanitizer build, the threaded runtime parts under the thread sanitizer, the
# bounded fuzzer runs and the Windows build under Wine. Each stage is a script in test.d/; the
# builds treat compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_dependencies.sh test

export NEVRANE_JOBS="${NEVRANE_JOBS:-$(nproc)}"
for stage in scripts/test.d/*.sh; do
  echo "=== ${stage}"
  scripts/with_display.sh "$stage"
done
echo "=== all tests passed"

#!/usr/bin/env bash
# Builds everything and passes every test: the unit, program and X11 tests, the sanitizer build,
# the bounded fuzzer runs and the Windows build under Wine. Each stage is a script in test.d/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_dependencies.sh test

export NEVRANE_JOBS="${NEVRANE_JOBS:-$(nproc)}"
for stage in scripts/test.d/*.sh; do
  echo "=== ${stage}"
  scripts/with_display.sh "$stage"
done
echo "=== all tests passed"

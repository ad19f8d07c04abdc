#!/usr/bin/env bash
# The regular build: unit tests, program tests and the tests on a real X server.
set -euo pipefail
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEVRANE_WERROR=ON >/dev/null
cmake --build build -j "${NEVRANE_JOBS:-2}"
ctest --test-dir build --output-on-failure -j "${NEVRANE_JOBS:-2}" --timeout 600

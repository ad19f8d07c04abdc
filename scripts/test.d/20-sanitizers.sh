#!/usr/bin/env bash
# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNEVRANE_SANITIZE=ON -DNEVRANE_BENCHMARKS=OFF -DNEVRANE_EXAMPLES=OFF >/dev/null
cmake --build build-sanitize -j "${NEVRANE_JOBS:-2}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "${NEVRANE_JOBS:-2}" -L unit --timeout 900

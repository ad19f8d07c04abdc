#!/usr/bin/env bash
# The unit tests and the tests on real X servers (the X11 backend, the FreeType faces and the
# program end to end) again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNEVRANE_SANITIZE=ON -DNEVRANE_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "${NEVRANE_JOBS:-2}"
# Leaks made inside the OpenGL driver are its own (see the suppression file); reports of used
# suppressions stay off standard error, which the end-to-end tests expect empty.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "${NEVRANE_JOBS:-2}" -L 'unit|x11' --timeout 900

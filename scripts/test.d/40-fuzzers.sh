#!/usr/bin/env bash
# The libFuzzer targets, built with clang and run for a bounded time on their seed corpora.
set -euo pipefail
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNEVRANE_FUZZ=ON -DNEVRANE_TESTS=OFF -DNEVRANE_BENCHMARKS=OFF -DNEVRANE_EXAMPLES=OFF -DNEVRANE_WERROR=ON >/dev/null
cmake --build build-fuzz -j "${NEVRANE_JOBS:-2}"
# Each fuzzer is one process on one core: two run side by side.
ctest --test-dir build-fuzz --output-on-failure -L fuzz --timeout 600 -j "${NEVRANE_JOBS:-2}"

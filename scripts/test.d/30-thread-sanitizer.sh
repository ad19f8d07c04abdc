#!/usr/bin/env bash
# The runtime's threaded parts (worker pool, cancellation across threads, per-thread current
# task records) under ThreadSanitizer, repeated so that an unlucky interleaving gets its chances.
set -euo pipefail
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DNEVRANE_THREAD_SANITIZE=ON -DNEVRANE_BENCHMARKS=OFF -DNEVRANE_WERROR=ON >/dev/null
cmake --build build-tsan -j "${NEVRANE_JOBS:-2}" --target nevrane_runtime_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/runtime/nevrane_runtime_thread_tests --gtest_repeat=20 --gtest_brief=1

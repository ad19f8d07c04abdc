#!/usr/bin/env bash
# Runs the store and the host provider fuzzers side by side for a given number of minutes, each
# on a working copy of its seed corpus, and prints for each the executions, the coverage reached
# and any crashing input. Longer runs than the test command's bounded minute.
#
#   scripts/fuzz.sh MINUTES [BUILD_DIR]
#
# BUILD_DIR (default build-fuzz) is configured with clang and the fuzz targets if needed. The
# working corpora and any crashing inputs stay in BUILD_DIR/fuzz-runs/<fuzzer>/, so a later run
# goes on from what an earlier one found. Exits 1 when a fuzzer found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh MINUTES [BUILD_DIR]" >&2
  exit 2
fi
build=${2:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNEVRANE_FUZZ=ON -DNEVRANE_TESTS=OFF -DNEVRANE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${NEVRANE_JOBS:-2}" \
  --target nevrane_store_operations_fuzzer nevrane_host_operations_fuzzer >/dev/null

# name, binary, seed corpus
fuzzers=(
  "store $build/retained/store/nevrane_store_operations_fuzzer retained/store/fuzz/corpus"
  "provider $build/host/nevrane_host_operations_fuzzer host/fuzz/corpus"
)

pids=()
for entry in "${fuzzers[@]}"; do
  read -r name binary seeds <<<"$entry"
  work="$build/fuzz-runs/$name"
  mkdir -p "$work/corpus" "$work/crashes"
  cp -n "$seeds"/* "$work/corpus/"
  touch "$work/started"
  "$binary" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" >"$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!fuzzers[@]}"; do
  read -r name _ _ <<<"${fuzzers[$i]}"
  work="$build/fuzz-runs/$name"
  wait "${pids[$i]}" || true
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/log" | tail -n1 || true)
  corpus=$(find "$work/corpus" -type f | wc -l)
  echo "$name: ${executions:-?} executions (${per_second:-?}/s), ${coverage:-no coverage line}, corpus $corpus inputs"
  crashes=$(find "$work/crashes" -type f -newer "$work/started")
  if [ -n "$crashes" ] || grep -q '==ERROR\|deadly signal\|promise broken\|invariant broken' "$work/log"; then
    status=1
    echo "$name: CRASH — log $work/log"
    grep -m5 'ERROR\|promise broken\|invariant broken\|deadly signal\|Test unit written' "$work/log" | sed 's/^/  /'
    for file in $crashes; do echo "  input: $file"; done
  fi
done
exit $status

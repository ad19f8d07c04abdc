#!/usr/bin/env bash
# The installed package, static and shared: install, check the headers, build the examples
# outside the tree with find_package and with pkg-config, and run them.
set -euo pipefail
libraries=(nevrane_runtime nevrane_retained_resources nevrane_retained_store nevrane_host nevrane_canvas_text
           nevrane_canvas)

# The regular build of the first stage holds the static libraries.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${NEVRANE_JOBS:-2}" --target "${libraries[@]}"
scripts/check_installed_package.sh build build/installed-package-check

cmake -S . -B build-shared -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON \
  -DNEVRANE_TESTS=OFF -DNEVRANE_BENCHMARKS=OFF -DNEVRANE_EXAMPLES=OFF >/dev/null
cmake --build build-shared -j "${NEVRANE_JOBS:-2}" --target "${libraries[@]}"
scripts/check_installed_package.sh build-shared build-shared/installed-package-check

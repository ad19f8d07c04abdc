#!/usr/bin/env bash
# The unit tests, the X11 backend's tests and the Wayland backend's run-time choice again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNEVRANE_SANITIZE=ON -DNEVRANE_BENCHMARKS=OFF -DNEVRANE_EXAMPLES=OFF \
  -DNEVRANE_WERROR=ON >/dev/null
cmake --build build-sanitize -j "${NEVRANE_JOBS:-2}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure -j "${NEVRANE_JOBS:-2}" -L unit --timeout 900

# The X11 tests, the program's end-to-end runs included (their programs are built here too).
# libGL loads Mesa's driver with dlopen and unloads it with the last context, before the leak
# check at exit: what the driver still holds then looks unreachable and comes from an unknown
# module, not to be told apart from ours. Preloaded, the driver stays mapped to the end and its
# memory reachable. It cannot come before the sanitizer's runtime in the library list, which is
# what the link order check is about; the driver replaces none of the functions the runtime
# intercepts. Only these tests pay for loading it.
driver=""
for dir in "/usr/lib/$(gcc -print-multiarch)/dri" /usr/lib64/dri /usr/lib/dri; do
  if [[ -f "$dir/swrast_dri.so" ]]; then
    driver="$dir/swrast_dri.so"
    break
  fi
done
if [[ -z "$driver" ]]; then
  echo "Mesa's software driver (swrast_dri.so) not found" >&2
  exit 1
fi
LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
  ctest --test-dir build-sanitize --output-on-failure -j "${NEVRANE_JOBS:-2}" -L x11 --timeout 900

# The Wayland backend under a private headless sway and weston: the run-time choice, a window
# drawn and read back, a forced backend that cannot start, a lost compositor, windows with
# options, the clipboard reader, a scaled output and a translucent window (sway itself runs
# uninstrumented: with_wayland.sh starts it with a clean environment).
LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
  ctest --test-dir build-sanitize --output-on-failure \
  -R "nevrane_platform_choice|nevrane_wayland_window_options|nevrane_wayland_scale|nevrane_wayland_translucent_window" \
  --timeout 900

# input_echo against a misbehaving client and a slow clipboard manager: the examples are built
# for this one program only. The test bounds the program's resident memory; freed memory the
# sanitizer holds back to catch late uses would count against it, so it holds back little.
cmake -S . -B build-sanitize -DNEVRANE_EXAMPLES=ON >/dev/null
cmake --build build-sanitize -j "${NEVRANE_JOBS:-2}" --target input_echo nevrane_hostile_client \
  nevrane_clipboard_manager nevrane_xdnd_source
LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0:quarantine_size_mb=8" \
  ctest --test-dir build-sanitize --output-on-failure -L hostile --timeout 900

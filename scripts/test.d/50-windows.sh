#!/usr/bin/env bash
# The Windows build: cross-built with mingw-w64, its tests and the program itself run under Wine
# in a prefix of our own (X11 window management off, so window destruction does not stall), on
# the X display this stage is given.
set -euo pipefail
root=$PWD
build="${NEVRANE_WINDOWS_BUILD:-build-win}"  # another directory for a developer's own runs
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DNEVRANE_WERROR=ON >/dev/null
cmake --build "$build" -j "${NEVRANE_JOBS:-2}"

export WINEPREFIX="$root/$build/wineprefix"
export WINEDEBUG=-all
export LANG=C.UTF-8
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot -i >"$root/$build/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$root/$build/winereg.log" 2>&1
fi
# Relative mouse input arrives unaccelerated, so raw motion sums are exact.
if ! grep -q '"MouseSpeed"="0"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Control Panel\Mouse' /v MouseSpeed /d 0 /f >>"$root/$build/winereg.log" 2>&1
fi

ctest --test-dir "$build" --output-on-failure --timeout 900

# The built program under Wine: the self-test and the environment cases, as on Linux.
runner="$root/$build/run-nevrane.sh"
printf '#!/usr/bin/env bash\nexec "%s" "%s" "$@"\n' "$root/scripts/wine_run.sh" "$root/$build/app/nevrane.exe" >"$runner"
chmod +x "$runner"
NEVRANE_WINDOWS=1 NEVRANE_BINARY="$runner" python3 app/tests/program_test.py
# Those runs had no display; the prefix's background processes would keep that for the next.
stop_wine

# The path of a native X11 helper tool: the regular build's, or one built here when that build is
# absent. Build output goes to stderr; the path alone to stdout.
host_tool() {
  local tool="$root/build/tools/$1"
  if [[ ! -x "$tool" ]]; then
    cmake -S . -B "$build/host-tools" -DCMAKE_BUILD_TYPE=Release -DNEVRANE_BENCHMARKS=OFF >/dev/null || return 1
    cmake --build "$build/host-tools" -j "${NEVRANE_JOBS:-2}" --target "$1" >&2 || return 1
    tool="$root/$build/host-tools/tools/$1"
  fi
  echo "$tool"
}

# The playground's window under Wine, read back from the X server with the native capture tool.
capture=$(host_tool x11_window_capture)
NEVRANE_WINE_BINARY="$root/$build/app/nevrane.exe" \
  NEVRANE_WINE_REFERENCE_SCENE="$root/$build/app/nevrane_reference_scene.exe" \
  NEVRANE_CAPTURE="$capture" \
  python3 app/tests/e2e/playground_wine_test.py

# The end of the session reaches a running program and its lifecycle record.
NEVRANE_WINE_LIFECYCLE_PROBE="$root/$build/canvas/platform/win32/nevrane_lifecycle_probe.exe" \
  python3 canvas/platform/win32/tests/end_session_wine_test.py

# A real X drop through Wine onto input_echo, from the native test-side XDND source. The test
# runs on an X server of its own.
stop_wine
xdnd_source=$(host_tool nevrane_xdnd_source)
NEVRANE_WINE_INPUT_ECHO="$root/$build/examples/input_echo.exe" \
  NEVRANE_XDND_SOURCE="$xdnd_source" \
  python3 canvas/platform/win32/tests/xdnd_drop_wine_test.py

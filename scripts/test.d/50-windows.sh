#!/usr/bin/env bash
# The Windows build: cross-built with mingw-w64, its tests and the program itself run under Wine
# in a prefix of our own (X11 window management off, so window destruction does not stall).
set -euo pipefail
root=$PWD
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j "${NEVRANE_JOBS:-2}"

export WINEPREFIX="$root/build-win/wineprefix"
export WINEDEBUG=-all
export LANG=C.UTF-8
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot -i >"$root/build-win/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$root/build-win/winereg.log" 2>&1
fi

ctest --test-dir build-win --output-on-failure --timeout 900

# The built program under Wine: the self-test and the environment cases, as on Linux.
runner="$root/build-win/run-nevrane.sh"
printf '#!/usr/bin/env bash\nexec "%s" "%s" "$@"\n' "$root/scripts/wine_run.sh" "$root/build-win/app/nevrane.exe" >"$runner"
chmod +x "$runner"
NEVRANE_WINDOWS=1 NEVRANE_BINARY="$runner" python3 app/tests/program_test.py

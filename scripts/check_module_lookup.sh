#!/usr/bin/env bash
# Checks that an installed package loads only its own accessibility module: with the build tree's
# module gone and a planted one in its place, a program built against the installed package
# never loads the planted one, and when the canvas is a shared library the installed module is
# the one loaded. Needs an X display (DISPLAY).
#
# Usage: scripts/check_module_lookup.sh <build dir> <install prefix> <accessible_buttons built against it>
set -euo pipefail
build=$(realpath "$1")
prefix=$(realpath "$2")
program=$3

installed=$(find "$prefix" -name libnevrane_canvas_atspi.so | head -n 1)
built="$build/canvas/libnevrane_canvas_atspi.so"
if [[ -z "$installed" || ! -f "$built" ]]; then
  echo "no accessibility module in this build: nothing to check"
  exit 0
fi
scratch=$(mktemp -d)
hidden="$scratch/built-module.so"
restore() {
  [[ -f "$hidden" ]] && mv -f "$hidden" "$built"
  rm -rf "$scratch"
}
trap restore EXIT

# The planted module says so as soon as it is loaded.
printf '#include <cstdio>\n__attribute__((constructor)) static void Planted() { std::fputs("planted module loaded\\n", stderr); }\n' \
  >"$scratch/planted.cpp"
c++ -shared -fPIC -o "$scratch/planted.so" "$scratch/planted.cpp"
mv "$built" "$hidden"
cp "$scratch/planted.so" "$built"

LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/loader" "$program" >"$scratch/stdout" 2>"$scratch/stderr" &
pid=$!
sleep 3
xdotool key --clearmodifiers Escape >/dev/null 2>&1 || true
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
loaded=$(cat "$scratch"/loader.* 2>/dev/null | grep -o 'file=[^ ]*libnevrane_canvas_atspi.so' | sort -u || true)

if grep -q "planted module loaded" "$scratch/stderr" || grep -q "file=$built" <<<"$loaded"; then
  echo "the module planted at the build tree's path was loaded" >&2
  exit 1
fi
if ldd "$program" | grep -q "$prefix/.*libnevrane_canvas"; then
  if ! grep -q "file=$installed" <<<"$loaded"; then
    echo "the installed module ($installed) was not loaded; loaded: ${loaded:-none}" >&2
    exit 1
  fi
  echo "module lookup: the installed module is loaded, the planted one is not"
else
  echo "module lookup: the planted module is not loaded"
fi

#!/usr/bin/env bash
# Checks the package the way a user meets it: installs <build dir> into a fresh prefix, then builds
# every example outside the source tree once through find_package(nevrane) and once through
# pkg-config, and runs all of them (the canvas ones on a private X server).
#
# Usage: scripts/check_installed_package.sh <configured build dir> <scratch dir>
set -euo pipefail
build=$(realpath "$1")
scratch=$2
root=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
# The examples' sources alone, away from the repository: nothing can reach private headers.
cp -r "$root/examples" "$scratch/examples"
names=()
for dir in "$scratch"/examples/*/; do
  name=$(basename "$dir")
  [[ -f "$dir/$name.cpp" ]] && names+=("$name")
done
pc_dir=$(dirname "$(find "$prefix" -name nevrane.pc | head -n 1)")
libdir=$(dirname "$pc_dir")
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

echo "== installed headers: each compiles alone, none reaches the window system or GL"
if grep -rlE '#[[:space:]]*include[[:space:]]*[<"](X11/|GL/|GLES|windows\.h|ft2build\.h|freetype/|fontconfig/)' \
     "$prefix/include"; then
  echo "installed headers above expose platform headers" >&2
  exit 1
fi
# shellcheck disable=SC2016 # expanded by the inner shell
find "$prefix/include" -name '*.h' -print0 | xargs -0 -P "${NEVRANE_JOBS:-2}" -I{} sh -c \
  'printf "#include <%s>\n" "${1#$2/}" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$2" -x c++ - ||
   { echo "not self-contained: $1" >&2; exit 255; }' sh {} "$prefix/include"

echo "== find_package(nevrane 0.2) from $prefix"
cmake -S "$scratch/examples" -B "$scratch/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/with-cmake" -j "${NEVRANE_JOBS:-2}" >/dev/null
programs=()
for name in "${names[@]}"; do programs+=("$scratch/with-cmake/$name"); done
python3 "$root/examples/run_examples.py" "$scratch/examples" "${programs[@]}"

echo "== pkg-config --cflags --libs nevrane"
export PKG_CONFIG_PATH="$pc_dir"
mkdir -p "$scratch/with-pkg-config"
programs=()
for name in "${names[@]}"; do
  # shellcheck disable=SC2046 # the flags are meant to split into words
  c++ -std=c++20 -Wall -Wextra -o "$scratch/with-pkg-config/$name" "$scratch/examples/$name/$name.cpp" \
    $(pkg-config --cflags --libs nevrane)
  programs+=("$scratch/with-pkg-config/$name")
done
python3 "$root/examples/run_examples.py" "$scratch/examples" "${programs[@]}"

echo "== the accessibility module: the installed one, never one planted in the build tree"
"$root/scripts/check_module_lookup.sh" "$build" "$prefix" "$scratch/with-cmake/accessible_buttons"

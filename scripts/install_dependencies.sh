#!/usr/bin/env bash
# Installs, with apt-get, whatever Debian packages are missing for building and running
# (profile "run") or for building and passing every test (profile "test").
set -euo pipefail
profile="${1:-test}"

run_packages=(
  g++ cmake make pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev libopengl-dev libgl1-mesa-dri libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxi-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev libpng-dev libjpeg62-turbo-dev fonts-open-sans
  xvfb x11-utils
  libdbus-1-dev libsm-dev libice-dev
  libatk1.0-dev libatk-bridge2.0-dev at-spi2-core
  libwayland-dev libwayland-bin wayland-protocols libegl-dev libxkbcommon-dev
)
test_packages=(
  clang libclang-rt-14-dev
  xdotool openbox
  libxtst-dev xclip xsel dbus python3-dbus python3-pyatspi
  locales
  g++-mingw-w64-x86-64 wine64
  libsdl2-dev
  fonts-dejavu-core fonts-lohit-deva
  sway weston wtype grim wl-clipboard librust-wayland-protocols-dev
)

packages=("${run_packages[@]}")
if [[ "$profile" == "test" ]]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

if [[ "$profile" == "test" ]]; then
  # An input-method server for the composition tests, without the desktop it recommends; it
  # needs the en_US.UTF-8 locale and its Vietnamese (viqr) engine registered.
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  if ! dpkg-query -W -f='${Status}' uim-xim 2>/dev/null | grep -q "install ok installed"; then
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends uim-xim uim-data
  fi
  if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf8$'; then
    "${sudo_cmd[@]}" localedef -i en_US -c -f UTF-8 en_US.UTF-8
  fi
  if ! grep -q viqr /var/lib/uim/installed-modules.scm 2>/dev/null; then
    "${sudo_cmd[@]}" uim-module-manager --register viqr
  fi
fi

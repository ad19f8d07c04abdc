#!/usr/bin/env bash
# Runs a command beside a private headless sway (pixman renderer, no input devices but the
# virtual ones tests make), with WAYLAND_DISPLAY naming it; sway is stopped by its process id
# afterwards. sway refuses to run as root: it runs as nobody (uid 65534) in a runtime directory
# of its own, whose socket the command (root or not) connects to by its full path.
#   scripts/with_wayland.sh [--config FILE] <command...>
set -euo pipefail

extra_config=""
if [[ "${1:-}" == "--config" ]]; then
  extra_config="$2"
  shift 2
fi

runtime_dir="$(mktemp -d /tmp/nevrane-wayland.XXXXXX)"
config="${runtime_dir}/config"
{
  echo "xwayland disable"
  echo "output HEADLESS-1 resolution 1280x800 position 0 0"
  echo "default_border none"
  echo "focus_follows_mouse no"
  # Without a seat configuration sway activates no pointer constraint.
  echo "seat * pointer_constraint enable"
  # Canvas windows keep the size they ask for, as on X11.
  echo "for_window [app_id=\"ovra_window_input_canvas.*\"] floating enable"
  if [[ -n "$extra_config" ]]; then cat "$extra_config"; fi
} >"$config"

uid=65534
if [[ $(id -u) -eq 0 ]]; then
  chown "$uid:$uid" "$runtime_dir"
  run_as=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
else
  run_as=()
fi
chmod 0700 "$runtime_dir"

env -i PATH="$PATH" HOME="$runtime_dir" XDG_RUNTIME_DIR="$runtime_dir" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
  "${run_as[@]}" sway -c "$config" >"${runtime_dir}/sway.log" 2>&1 &
sway_pid=$!
cleanup() {
  kill "$sway_pid" 2>/dev/null || true
  wait "$sway_pid" 2>/dev/null || true
  rm -rf "$runtime_dir"
}
trap cleanup EXIT

socket=""
for _ in $(seq 1 200); do
  socket="$(find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s 2>/dev/null | head -n 1)"
  ipc="$(find "$runtime_dir" -maxdepth 1 -name 'sway-ipc.*' -type s 2>/dev/null | head -n 1)"
  [[ -n "$socket" && -n "$ipc" ]] && break
  if ! kill -0 "$sway_pid" 2>/dev/null; then
    echo "with_wayland: sway did not start:" >&2
    cat "${runtime_dir}/sway.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [[ -z "$socket" ]]; then
  echo "with_wayland: no Wayland socket appeared" >&2
  exit 1
fi
# Root reaches nobody's directory; a client of another uid needs the sockets readable too.
chmod 0755 "$runtime_dir"

export WAYLAND_DISPLAY="$socket"
export SWAYSOCK="$ipc"
export NEVRANE_WAYLAND_RUNTIME_DIR="$runtime_dir"
unset DISPLAY
"$@"

#!/usr/bin/env bash
# Runs a Windows executable under Wine with its output sent to files, never to the caller's pipes
# (Wine's background processes would inherit them and keep the reader waiting), then replays the
# output and returns the program's status.
set -uo pipefail
export WINEPREFIX="${WINEPREFIX:-$HOME/.nevrane-wine}"
export WINEDEBUG=-all
scratch=$(mktemp -d)
wine "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
status=$?
cat "$scratch/out"
cat "$scratch/err" >&2
rm -rf "$scratch"
exit "$status"

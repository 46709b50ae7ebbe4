#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests labelled "display" run against
# the current X display, or against an Xvfb server started here when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh "$@"

ctest --test-dir build -LE display -j"$(nproc)" --output-on-failure --no-tests=ignore

xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
ctest --test-dir build -L display --output-on-failure --no-tests=ignore

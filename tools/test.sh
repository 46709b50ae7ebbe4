#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and display tests of build/,
# every headless test again built with the address and undefined-behaviour sanitizers
# (build-asan/; the package and install tests, which test what is installed, once only), the threaded tests built with the thread sanitizer (build-tsan/), and a short
# run of every fuzz target (build-fuzz/). Tests labelled "display" run against the current X
# display, or against an Xvfb server started here when there is none. Extra arguments go to the
# configure step of build/. FUNHOUSE_QUICK=1 stops after build/'s tests, for daily work.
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

# A build folder of its own for each sanitizer: build_with <folder> <sanitizers> [targets...]
build_with() {
  local dir="$1" sanitizers="$2"
  shift 2
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DRUNTIME_SANITIZE=$sanitizers" \
    "${launcher[@]}" >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}

if [ "${FUNHOUSE_QUICK:-0}" != 1 ]; then
  build_with build-asan "address;undefined"
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan -LE 'display|package' -j"$(nproc)" --output-on-failure --no-tests=error

  # The tests whose code runs on more than one thread: the process's threads and waits, the
  # checkpoints, frames, keys and the game in process. Run whole, as the gtest executables they
  # are.
  tsan_tests=(process errors display input game)
  build_with build-tsan thread "${tsan_tests[@]/#/test_}"
  for t in "${tsan_tests[@]}"; do
    echo "thread sanitizer: test_$t"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      "build-tsan/tests/$t/test_$t" --gtest_brief=1
  done

  tools/fuzz.sh 15
fi

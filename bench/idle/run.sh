#!/usr/bin/env bash
# The idle benchmark. Starts Xvfb servers of its own and prints, side by side:
#  - whole-process CPU (every thread) at the game's opening text, command prompt and end prompt,
#    each against a minimal FreeGLUT program presenting 30 frames a second at the same window
#    size, measured in the same run: on a 1280 x 1024 screen (the window at 1x) and on a
#    2560 x 1440 screen (the window at 2x);
#  - the command prompt while typing 20 keys a second (and, for comparison, about 38 a second),
#    against the idle command prompt;
#  - the echo latency at the prompt (key press -> echoed glyph in the window's pixels), p50/p95;
#  - frame committed -> visible in the window, p50/p95;
#  - closes under load: 12 windows closed with three busy loops running, each checked for the
#    window and the process gone within 0.5 s and exit status 0.
# Usage: bench/idle/run.sh [BUILD_DIR [GAME_EXE [COMMIT_VISIBLE_EXE]]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
game=${2:-$build/game/funhouse}
commit_visible=${3:-$build/bench/idle/bench_idle_commit_visible}
probe=$build/bench/idle/bench_idle_probe
baseline=$build/bench/idle/bench_idle_glut_baseline
seconds=8
settle=2

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# An Xvfb of its own with the screen size given; DISPLAY becomes it.
xvfb_pid=""
screen_start() {
  for n in $(seq 226 260); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 "$1"x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
}
screen_stop() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}

window_of() {  # title regex -> window id, once mapped
  xdotool search --sync --onlyvisible --name "$1" | head -n1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

workdir=$(mktemp -d)
cp "$game" "$workdir/funhouse"

# One screen: the yardstick at the window's size, then the game screen by screen. Sets base_cpu
# open_cpu prompt_cpu typing_cpu fast_typing_cpu end_cpu echo_p50 echo_p95 echo_n end_exit_ms status.
# The game's CPU while xdotool types count letters with the delay given (ms), then Return.
typing_measure() {  # delay count
  xdotool type --delay "$1" "$(printf 'a%.0s' $(seq 1 "$2"))" &
  local typist=$!
  sleep 1
  "$probe" cpu "$game_pid" "$seconds"
  wait "$typist" || true
  xdotool key Return
  sleep "$settle"
}

measure_screen() {  # screen size, multiple the game's window gets on it
  local k=$2
  screen_start "$1"
  "$baseline" "$k" &
  base_pid=$!
  pids+=("$base_pid")
  window_of '^glut baseline$' >/dev/null
  sleep "$settle"
  base_cpu=$("$probe" cpu "$base_pid" "$seconds")
  kill "$base_pid"
  wait "$base_pid" 2>/dev/null || true

  "$workdir/funhouse" &
  game_pid=$!
  pids+=("$game_pid")
  win=$(window_of '^Funhouse$')
  # Without a window manager: the window to the corner, the pointer into it, the focus on it.
  xdotool windowmove "$win" 0 0
  xdotool mousemove $((320 * k)) $((240 * k))
  xdotool windowfocus --sync "$win"
  sleep "$settle"
  open_cpu=$("$probe" cpu "$game_pid" "$seconds")
  xdotool key space
  sleep "$settle"
  prompt_cpu=$("$probe" cpu "$game_pid" "$seconds")
  read -r echo_p50 echo_p95 echo_n < <("$probe" echo "$win" 60 "$k")
  # Typing at 20 keys a second for the whole measurement, then the line goes as a command that
  # matches nothing. xdotool spends half its delay after a key's press and half after its
  # release: a delay of 100 ms types 20 keys a second.
  typing_cpu=$(typing_measure 100 $((seconds * 20 + 40)))
  # The same as fast as xdotool types with a delay of 50 ms, about 38 keys a second: faster
  # than the prompt's 30 passes, so every press and every release has a pass of its own.
  fast_typing_cpu=$(typing_measure 50 $((seconds * 38 + 60)))
  xdotool type --delay 60 quit
  xdotool key Return
  sleep "$settle"
  end_cpu=$("$probe" cpu "$game_pid" "$seconds")
  start_ns=$(date +%s%N)
  xdotool key space
  status=0
  wait "$game_pid" || status=$?
  end_exit_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))
  screen_stop
}

report_screen() {  # title
  echo
  echo "$1"
  printf '%-34s %10s %12s %8s\n' "screen" "CPU %core" "vs baseline" "target"
  printf '%-34s %10s %12s %8s\n' "minimal FreeGLUT, 30 frames/s" "$base_cpu" "1.00" ""
  printf '%-34s %10s %12s %8s\n' "opening text" "$open_cpu" "$(ratio "$open_cpu" "$base_cpu")" "<=0.5%"
  printf '%-34s %10s %12s %8s\n' "command prompt" "$prompt_cpu" "$(ratio "$prompt_cpu" "$base_cpu")" "<=1.0x"
  printf '%-34s %10s %12s %8s\n' "typing, 20 keys/s (vs prompt)" "$typing_cpu" "$(ratio "$typing_cpu" "$prompt_cpu")" "<=2.0x"
  printf '%-34s %10s %12s %8s\n' "typing, ~38 keys/s (vs prompt)" "$fast_typing_cpu" "$(ratio "$fast_typing_cpu" "$prompt_cpu")" "none"
  printf '%-34s %10s %12s %8s\n' "end prompt" "$end_cpu" "$(ratio "$end_cpu" "$base_cpu")" "<=0.5%"
  echo "echo latency (ms, $echo_n presses): p50 $echo_p50  p95 $echo_p95   target p50 <= 6, p95 <= 12"
  echo "end prompt answered -> process gone: ${end_exit_ms} ms, status $status"
}

# At 2x: a 2560 x 1440 screen, where the game's window opens at twice the frame's size.
measure_screen 2560x1440 2
report_2x=$(report_screen "At 2x (screen 2560 x 1440, window 1280 x 960):")

measure_screen 1280x1024 1
report_1x=$(report_screen "At 1x (screen 1280 x 1024, window 640 x 480):")
screen_start 1280x1024

# Frame committed -> visible.
read -r cv_p50 cv_p95 cv_n < <("$commit_visible")

# Closes under load.
for _ in 1 2 3; do
  sh -c 'while :; do :; done' &
  pids+=($!)
done
closes_ok=0
close_worst_window=0
close_worst_process=0
for i in $(seq 1 12); do
  "$workdir/funhouse" &
  p=$!
  w=$(window_of '^Funhouse$')
  sleep 1.5
  read -r window_ms process_ms < <("$probe" close "$w" "$p")
  s=0
  wait "$p" || s=$?
  ok=$(awk -v a="$window_ms" -v b="$process_ms" -v s="$s" \
    'BEGIN { print (a >= 0 && b >= 0 && a <= 500 && b <= 500 && s == 0) ? 1 : 0 }')
  closes_ok=$((closes_ok + ok))
  close_worst_window=$(awk -v a="$window_ms" -v b="$close_worst_window" 'BEGIN { print (a > b ? a : b) }')
  close_worst_process=$(awk -v a="$process_ms" -v b="$close_worst_process" 'BEGIN { print (a > b ? a : b) }')
  echo "close $i: window gone ${window_ms} ms, process gone ${process_ms} ms, status $s"
done
rm -rf "$workdir"

echo "$report_1x"
echo "$report_2x"
echo
echo "frame committed -> visible (ms, $cv_n frames): p50 $cv_p50  p95 $cv_p95   target p95 <= 2"
echo "closes under load: $closes_ok of 12 gone with status 0 within 0.5 s" \
  "(worst: window ${close_worst_window} ms, process ${close_worst_process} ms)"

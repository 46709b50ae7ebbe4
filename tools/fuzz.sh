#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for SECONDS
# (default 30), starting from its seed corpus. Prints a line per target and a closing line;
# exits non-zero when any target crashes, and leaves each reproducer under fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-30}"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (tools/deps.sh)"; exit 2; }

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ "-DRUNTIME_SANITIZE=address;undefined" -DFUNHOUSE_FUZZ=ON \
  -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_targets -j"$(nproc)" >/dev/null

# Seeds only the runtime can write (a chain file of its own screen), made afresh every run.
rm -rf build-fuzz/seeds
build-fuzz/fuzz/fuzz_make_seeds build-fuzz/seeds >/dev/null

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p fuzz/crashes
targets=0 execs=0 crashes=0
for exe in build-fuzz/fuzz/fuzz_*; do
  name="${exe##*/fuzz_}"
  [ "$name" = make_seeds ] && continue
  work="$root/build-fuzz/work/$name"
  log="build-fuzz/logs/$name.log"
  mkdir -p "$work" "build-fuzz/logs" "fuzz/corpus/$name"
  # New inputs go to the first folder, in the build folder; the checked-in seeds stay as they are.
  corpora=("$work" "$root/fuzz/corpus/$name")
  [ -d "build-fuzz/seeds/$name" ] && corpora+=("$root/build-fuzz/seeds/$name")
  status=0
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/fuzz/crashes/$name-" "${corpora[@]}" >"$log" 2>&1 || status=$?
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' "$log" | tail -1)
  targets=$((targets + 1))
  execs=$((execs + ${n:-0}))
  if [ "$status" -ne 0 ]; then
    crashes=$((crashes + 1))
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    printf '%-16s %10s execs  cov %-6s CRASH  %s (log %s)\n' "$name" "${n:-?}" "${cov:-?}" \
      "${reproducer:-no reproducer}" "$log"
    grep -m5 -E 'ERROR|fuzz: |runtime error' "$log" | sed 's/^/    /' || true
  else
    printf '%-16s %10s execs  cov %-6s ok\n' "$name" "${n:-0}" "${cov:-0}"
  fi
done
echo "fuzz: $targets targets, $execs execs, $crashes crashes"
[ "$crashes" -eq 0 ]

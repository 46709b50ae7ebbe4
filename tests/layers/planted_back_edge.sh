#!/usr/bin/env bash
# The layering check on a copy of the sources: the copy as it is passes; the same copy with a
# back-edge planted (an include of a higher folder in a lower one, or a library linking one
# above it) fails and names the planted line.
set -euo pipefail
root=$1
check=$root/tools/check_layers.sh
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

fresh_copy() {
  rm -rf "${copy:?}"/*
  cp -r "$root/runtime" "$root/game" "$root/CMakeLists.txt" "$copy/"
}

# expect_found <what> <pattern of the report line>
expect_found() {
  local output
  if output=$("$check" "$copy"); then
    echo "$1 passed the check"
    exit 1
  fi
  grep -q "$2" <<<"$output" || {
    echo "the report does not name $1: $output"
    exit 1
  }
  echo "found $1"
}

fresh_copy
"$check" "$copy" >/dev/null || { echo "the unchanged copy fails the check"; exit 1; }

echo '#include "process/threads.h"' >>"$copy/runtime/screen/image.h"
expect_found "an include from screen of process" 'runtime/screen/image.h:.*screen includes process'

fresh_copy
sed -i -E 's/^runtime_library\(screen USES (.*)\)$/runtime_library(screen USES \1 files)/' \
  "$copy/CMakeLists.txt"
expect_found "screen's library linking files" 'CMakeLists.txt:.*library screen uses files'

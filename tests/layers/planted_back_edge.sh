#!/usr/bin/env bash
# The layering check on a copy of the sources: the copy as it is passes; the same copy with one
# include of a higher folder planted in a lower one fails and names that line.
set -euo pipefail
root=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$root/runtime" "$root/game" "$copy/"
check=$root/tools/check_layers.sh

"$check" "$copy" >/dev/null || { echo "the unchanged copy fails the check"; exit 1; }

echo '#include "process/threads.h"' >>"$copy/runtime/screen/image.h"
if output=$("$check" "$copy"); then
  echo "a back-edge from screen to process passed the check"
  exit 1
fi
grep -q 'runtime/screen/image.h:.*screen includes process' <<<"$output" || {
  echo "the report does not name the planted line: $output"
  exit 1
}
echo "the planted back-edge was found"

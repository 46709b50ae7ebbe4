#!/usr/bin/env bash
# Checks that the folders of runtime/ and game/ include one another in one direction only: a
# folder may include its own headers and those of the folders below it in the order below,
# never one above it; and that each runtime library of the top CMakeLists.txt links only
# libraries below it. Prints each offending line and exits 1; a folder missing from the order
# fails too, so that a new folder has to be given its place.
# Usage: tools/check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Bottom first.
layers=(platform core errors strings screen graphics input memory numbers files console net machine
  printer devices display process game)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
folders=("$root"/runtime/*/ "$root"/game/)
for dir in "${folders[@]}"; do
  folder=$(basename "$dir")
  if [ -z "${rank[$folder]+set}" ]; then
    echo "layers: folder $folder has no place in the order"
    status=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ ${rest#*:} =~ \"([a-z_]+)/ ]] || continue
    target=${BASH_REMATCH[1]}
    [ -n "${rank[$target]+set}" ] || continue
    if [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
      echo "layers: ${file#"$root"/}:$line: $folder includes $target, which lies above it"
      status=1
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$dir"*.cpp "$dir"*.h 2>/dev/null || true)
done
# runtime_library(<folder> USES <folder>... [SYSTEM ...]) in the top CMakeLists.txt.
while IFS= read -r hit; do
  line=${hit%%:*}
  read -r -a words <<<"$(sed -E 's/.*runtime_library\(([^)]*)\).*/\1/; s/ SYSTEM .*//' <<<"${hit#*:}")"
  folder=${words[0]}
  for target in "${words[@]:2}"; do
    if [ -z "${rank[$target]+set}" ] || [ -z "${rank[$folder]+set}" ] ||
      [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
      echo "layers: CMakeLists.txt:$line: library $folder uses $target, which does not lie below it"
      status=1
    fi
  done
done < <(grep -nE '^runtime_library\([a-z_]+ USES ' "$root/CMakeLists.txt" 2>/dev/null || true)

[ "$status" -eq 0 ] && echo "layers: ${layers[*]} (each uses only those before it)"
exit "$status"

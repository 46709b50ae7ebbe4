#!/usr/bin/env bash
# Builds the Debian packages from debian/ with Debian's own tools (dpkg-buildpackage, unsigned,
# binary only) in a clean copy of the source under build-package/ (or the folder given), and
# prints the path of the game's .deb as its last line. The debug symbols (funhouse-dbgsym), the
# .changes file and the build log are left beside it.
# Usage: tools/package.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
dir=${1:-build-package}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
src=$dir/src
rm -rf "$src" "$dir"/*.deb "$dir"/*.ddeb "$dir"/*.changes "$dir"/*.buildinfo
mkdir -p "$src"
# The files of the source tree, as git sees them (build folders and the like stay out); outside
# a git work tree, everything but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -cf - -T - | tar -xf - -C "$src"
else
  tar --exclude='./build*' --exclude='./out' -cf - . | tar -xf - -C "$src"
fi
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${FUNHOUSE_PACKAGE_JOBS:-2}" \
  dpkg-buildpackage -us -uc -b >"$dir/build.log" 2>&1) ||
  { tail -n 40 "$dir/build.log" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
echo "$dir/funhouse_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"

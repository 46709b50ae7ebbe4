#!/usr/bin/env bash
# Builds the release package with tools/package.sh and checks it: its control fields, that it
# holds the same files as the install tree, and lintian: no error and no warning.
# Usage: check_deb.sh SOURCE_DIR EXPECTED_FILES VERSION
set -euo pipefail
src=$1 expected=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$src/tools/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "tools/package.sh printed no package path but '$deb'"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = funhouse ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Found by dpkg-shlibdeps from the libraries the game links.
case "$(field Depends)" in
  *libc6*libglut* | *libglut*libc6*) ;;
  *) fail "Depends: $(field Depends)" ;;
esac
diff -u "$expected" <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
  LC_ALL=C sort) || fail "the package's files differ from $expected"

lintian --fail-on error,warning --display-info "$deb" || fail "lintian"
echo "package ok: $deb"

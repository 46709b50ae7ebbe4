#!/usr/bin/env bash
# Builds the Debian packages with tools/package.sh (dpkg-buildpackage from debian/) and checks
# them: the control fields, that the game's package holds the expected files, a debug-symbols
# package beside it, the runtime's -dev package with its headers, libraries, CMake and
# pkg-config files, examples, guide and API reference, a game binary with no .comment section and built without -O3 after
# Debian's flags, lintian on the .changes (no error, no warning), and a second build in another
# folder that gives bit-identical packages (SOURCE_DATE_EPOCH comes from debian/changelog).
# Usage: check_deb.sh SOURCE_DIR EXPECTED_FILES
set -euo pipefail
src=$1 expected=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$src/tools/package.sh" "$src/build-package" | tail -n 1)
[ -f "$deb" ] || fail "tools/package.sh printed no package path but '$deb'"
dir=$(dirname "$deb")
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = funhouse ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
case "$version" in *-*) ;; *) fail "version $version is native" ;; esac
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Homepage)" ] || fail "no Homepage"
# Found by dpkg-shlibdeps from the libraries the game links.
case "$(field Depends)" in
  *libc6*libglut* | *libglut*libc6*) ;;
  *) fail "Depends: $(field Depends)" ;;
esac
diff -u "$expected" <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
  LC_ALL=C sort) || fail "the package's files differ from $expected"

dbgsym=$(ls "$dir"/funhouse-dbgsym_"${version}"_*.*deb 2>/dev/null | head -n 1)
[ -n "$dbgsym" ] || fail "no funhouse-dbgsym package"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
dpkg-deb -x "$dbgsym" "$unpacked"
game=$unpacked/usr/games/funhouse
! readelf -S "$game" | grep -q '\.comment' || fail "the game keeps a .comment section"
id=$(readelf -n "$game" | sed -n 's/.*Build ID: //p')
debug=$unpacked/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
[ -f "$debug" ] || fail "funhouse-dbgsym holds no debug file for build id $id"
# The compiler's command line as the debug information records it.
producers=$(readelf --debug-dump=info "$debug" | grep -a 'DW_AT_producer' | sort -u)
[ -n "$producers" ] || fail "no compiler flags in the debug information"
! grep -q -- '-O3' <<<"$producers" || fail "compiled with -O3: $producers"
grep -q -- '-O2' <<<"$producers" || fail "not compiled with Debian's -O2: $producers"

# The runtime's -dev package: its fields, and the files a program is built with.
dev=$dir/libpcconsole-dev_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
[ -f "$dev" ] || fail "no libpcconsole-dev package"
dev_field() { dpkg-deb -f "$dev" "$1"; }
[ "$(dev_field Section)" = libdevel ] || fail "libpcconsole-dev Section: $(dev_field Section)"
case "$(dev_field Depends)" in
  *libx11-dev*freeglut3-dev* | *freeglut3-dev*libx11-dev*) ;;
  *) fail "libpcconsole-dev Depends: $(dev_field Depends)" ;;
esac
dpkg-deb -x "$dev" "$unpacked"
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in usr/include/pcconsole/pcconsole.h usr/include/pcconsole/graphics/draw.h \
  usr/lib/$triplet/libpcconsole_process.a usr/lib/$triplet/libpcconsole_platform.a \
  usr/lib/$triplet/cmake/pcconsole/pcconsoleConfig.cmake \
  usr/lib/$triplet/cmake/pcconsole/pcconsoleTargets.cmake usr/lib/$triplet/pkgconfig/pcconsole.pc \
  usr/share/doc/libpcconsole-dev/html/index.html usr/share/doc/libpcconsole-dev/examples/README.md \
  usr/share/doc/libpcconsole-dev/examples/draw/draw.cpp; do
  [ -f "$unpacked/$f" ] || fail "libpcconsole-dev has no $f"
done
ls "$unpacked"/usr/share/doc/libpcconsole-dev/writing-programs.md* >/dev/null ||
  fail "libpcconsole-dev has no guide"
[ -L "$unpacked/usr/share/doc/libpcconsole-dev/html/jquery.js" ] ||
  fail "the API reference carries its own jQuery instead of Debian's"
! find "$unpacked/usr/include/pcconsole" -name 'window_internal.h' | grep -q . ||
  fail "libpcconsole-dev installs the runtime's internal headers"

lintian --fail-on error,warning --display-info "${deb%.deb}.changes" || fail "lintian"

again=$("$src/tools/package.sh" "$src/build-package-again" | tail -n 1)
for built in "$deb" "$dbgsym" "$dev"; do
  cmp "$built" "$(dirname "$again")/$(basename "$built")" ||
    fail "$(basename "$built") differs between two builds"
done
echo "package ok: $deb"

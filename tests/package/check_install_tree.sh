#!/usr/bin/env bash
# Installs the game of a build (its install component "game"; tests/examples stages the
# library's) into a staging folder with the prefix /usr and checks what lands there: exactly the
# expected files, icons of the sizes their folders name, desktop entry and metadata accepted by
# Debian's validators and pointing at each other and at the game, and a manual page that renders
# without warnings.
# Usage: check_install_tree.sh BUILD_DIR EXPECTED_FILES
set -euo pipefail
build=$1 expected=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr --component game >/dev/null
diff -u "$expected" <(cd "$stage" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "installed files differ from $expected"
[ -x "$stage/usr/games/funhouse" ] || fail "the game is not executable"

for icon in "$stage"/usr/share/icons/hicolor/*/apps/*.png; do
  folder=$(basename "$(dirname "$(dirname "$icon")")")
  size=$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
assert d[:8] == b"\x89PNG\r\n\x1a\n" and d[12:16] == b"IHDR", "not a PNG"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon") || fail "$icon is not a PNG"
  [ "$size" = "$folder" ] || fail "$icon is $size, in folder $folder"
done

desktop=$(echo "$stage"/usr/share/applications/*.desktop)
metainfo=$(echo "$stage"/usr/share/metainfo/*.metainfo.xml)
id=$(basename "$desktop" .desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"
[ "$(basename "$metainfo" .metainfo.xml)" = "$id" ] || fail "metadata and desktop entry ids differ"
grep -q "<id>$id</id>" "$metainfo" || fail "metadata id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "metadata does not launch $id.desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
# Started through PATH, where /usr/games is.
[ -x "$stage/usr/games/$(entry Exec)" ] || fail "Exec=$(entry Exec) is not the installed game"
[ "$(entry Icon)" = "$id" ] || fail "Icon=$(entry Icon) is not $id"
[ -f "$stage/usr/share/icons/hicolor/48x48/apps/$id.png" ] || fail "no 48x48 icon"
[ -f "$stage/usr/share/icons/hicolor/256x256/apps/$id.png" ] || fail "no 256x256 icon"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/funhouse.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
echo "install tree ok: $(wc -l <"$expected") files"

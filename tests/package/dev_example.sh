#!/usr/bin/env bash
# With the packages installed by apt_install.sh (root only: exits 77, skipped, for anyone
# else): copies the console example out of the installed -dev package's documentation, builds it
# as its README says, with CMake and with make through pkg-config, and runs both builds.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: nothing was installed"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r /usr/share/doc/libpcconsole-dev/examples/hello "$work/cmake"
cp -r /usr/share/doc/libpcconsole-dev/examples/hello "$work/make"
(cd "$work/cmake" && cmake -S . -B build >/dev/null && cmake --build build >/dev/null) ||
  fail "the example does not build with CMake against the installed package"
make -s -C "$work/make" >/dev/null || fail "the example does not build with pkg-config"
expected=$'Hello from pcconsole.\nYellow on blue\nYour name? \nHello, Ada\nTwo numbers? \nTheir sum is 5'
for program in "$work/cmake/build/hello" "$work/make/hello"; do
  out=$(printf 'Ada\n2,3\n' | env -u DISPLAY "$program") || fail "$program ended with $?"
  [ "$out" = "$expected" ] || fail "$program printed: $out"
done
echo "the installed -dev package builds and runs the example both ways"

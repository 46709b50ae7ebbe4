#!/usr/bin/env bash
# Installs the runtime's -dev files from a build into a staging folder (prefix /usr, so the
# CMake package and the .pc file have to find themselves where they really lie), checks that
# every installed header compiles on its own, and builds every example out of tree twice: with
# CMake through find_package into OUT/cmake/<example>, and with its Makefile through pkg-config
# into OUT/pkgconfig/<example>. Nothing is done again while OUT is newer than the build's
# libraries, the runtime's headers and the examples.
# Usage: build_examples.sh BUILD_DIR SOURCE_DIR OUT_DIR
set -euo pipefail
mkdir -p "$3"
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd) out=$(cd "$3" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

stamp=$out/built.stamp
if [ -f "$stamp" ] && [ -z "$(find "$build"/libpcconsole_*.a "$src/runtime" "$src/examples" \
  "$src/packaging" -newer "$stamp" -print -quit)" ]; then
  echo "examples up to date in $out"
  exit 0
fi
rm -rf "${out:?}"/*
stage=$out/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr --component dev >/dev/null
prefix=$stage/usr
include=$prefix/include/pcconsole
[ -f "$include/pcconsole.h" ] || fail "no pcconsole.h in $include"

# Each header alone, with nothing but the installed folder on the include path.
find "$include" -name '*.h' -printf '%P\n' | sort >"$out/headers.txt"
xargs -P "$(nproc)" -I{} sh -c \
  'printf "#include \"%s\"\n" "$1" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$2" -x c++ - ||
   { echo "FAIL: $1 does not compile on its own" >&2; exit 255; }' _ {} "$include" <"$out/headers.txt"

export CMAKE_PREFIX_PATH=$prefix PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$(ls -d "$prefix"/lib/*/pkgconfig 2>/dev/null | tr '\n' ':')
for dir in "$src"/examples/*/; do
  name=$(basename "$dir")
  cmake -S "$dir" -B "$out/cmake/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$out/cmake-$name.log" 2>&1 ||
    { cat "$out/cmake-$name.log"; fail "configuring $name with find_package"; }
  cmake --build "$out/cmake/$name" -j"$(nproc)" >>"$out/cmake-$name.log" 2>&1 ||
    { cat "$out/cmake-$name.log"; fail "building $name with CMake"; }
  mkdir -p "$out/pkgconfig/$name"
  cp "$dir"/*.cpp "$dir"/Makefile "$out/pkgconfig/$name/"
  make -C "$out/pkgconfig/$name" -j"$(nproc)" >"$out/make-$name.log" 2>&1 ||
    { cat "$out/make-$name.log"; fail "building $name with pkg-config"; }
done
touch "$stamp"
echo "examples built in $out"

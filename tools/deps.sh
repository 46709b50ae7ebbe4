#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any are missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ccache
  freeglut3-dev libgl-dev libglu1-mesa-dev libx11-dev libxtst-dev libxi-dev libxrender-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils x11-xkb-utils xkb-data xfonts-base xclip imagemagick
  python3 dpkg-dev debhelper lintian desktop-file-utils appstream man-db xauth
  clang libclang-rt-14-dev
  libfreetype-dev fonts-dejavu-core libpixman-1-dev libx86emu-dev libcups2-dev cups cups-client
  libevdev-dev doxygen libjs-jquery
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

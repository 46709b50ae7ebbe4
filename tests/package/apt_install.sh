#!/usr/bin/env bash
# Installs the release packages on this machine with apt, the game and the runtime's -dev
# package (root only: exits 77, skipped, for anyone else). Removes them again at once if the
# installation fails half-way.
# Usage: apt_install.sh SOURCE_DIR
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: the package is not installed"; exit 77; }
src=$1
deb=$("$src/tools/package.sh" | tail -n 1)
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
dev=$(dirname "$deb")/$(basename "$deb" | sed 's/^funhouse_/libpcconsole-dev_/')
if ! apt install --reinstall --no-install-recommends "$deb" "$dev"; then
  apt purge funhouse libpcconsole-dev || true
  exit 1
fi
[ "$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/games command -v funhouse)" = /usr/games/funhouse ]

#!/usr/bin/env bash
# Removes the package that apt_install.sh installed, and checks that nothing of it is left.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: nothing was installed"; exit 77; }
if dpkg -s funhouse >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q purge funhouse
fi
for left in /usr/games/funhouse /usr/share/man/man6/funhouse.6.gz /usr/share/doc/funhouse \
  /usr/share/applications/org.example.funhouse.desktop; do
  [ ! -e "$left" ] || { echo "FAIL: $left is still there" >&2; exit 1; }
done

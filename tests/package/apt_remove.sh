#!/usr/bin/env bash
# Removes the packages that apt_install.sh installed, and checks that nothing of them is left.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: nothing was installed"; exit 77; }
for package in funhouse libpcconsole-dev; do
  if dpkg -s "$package" >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q purge "$package"
  fi
done
for left in /usr/games/funhouse /usr/share/man/man6/funhouse.6.gz /usr/share/doc/funhouse \
  /usr/share/applications/org.example.funhouse.desktop /usr/include/pcconsole \
  /usr/share/doc/libpcconsole-dev /usr/lib/x86_64-linux-gnu/cmake/pcconsole \
  /usr/lib/x86_64-linux-gnu/pkgconfig/pcconsole.pc; do
  [ ! -e "$left" ] || { echo "FAIL: $left is still there" >&2; exit 1; }
done

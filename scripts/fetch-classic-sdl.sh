#!/usr/bin/env bash
# Downloads Debian's classic SDL 1.2 packages and unpacks them into BUILD_DIR/classic-sdl:
# they cannot be installed beside the compatibility layer the game builds with. By default
# both the headers (libsdl1.2-dev) and the runtime library (libsdl1.2debian, whose own
# libraries scripts/setup.sh installs); a package already unpacked is not fetched again.
# Exits 77 (a skip, for CTest) when the archive cannot be reached: no network.
# usage: scripts/fetch-classic-sdl.sh BUILD_DIR [PACKAGE...]
set -euo pipefail
dir="$1/classic-sdl"
shift
[ $# -gt 0 ] || set -- libsdl1.2-dev libsdl1.2debian
mkdir -p "$dir"
cd "$dir"
for p in "$@"; do
  [ -e "$p.unpacked" ] && continue
  rm -f "$p"_*.deb
  # As root apt-get warns that it downloads unsandboxed; only a failure is worth showing.
  if ! apt-get download -qq "$p" 2>"$p.log"; then
    cat "$p.log" >&2
    if grep -qE "Temporary failure resolving|Could not resolve|Could not connect|Unable to connect|Network is unreachable|No route to host|Connection timed out" "$p.log"; then
      echo "fetch-classic-sdl: Debian's archive cannot be reached (no network?): $p not fetched" >&2
      exit 77
    fi
    exit 1
  fi
  dpkg-deb -x "$p"_*.deb .
  : >"$p.unpacked"
done

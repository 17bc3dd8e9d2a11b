#!/usr/bin/env bash
# Builds the Debian package of the game with Debian's build flags and prints its path.
# usage: scripts/package.sh [BUILD_DIR]   (build-pkg by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-pkg}
scripts/setup.sh --package
# Every hardening Debian knows, "bindnow" too, which its defaults leave out.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DBD_TESTS=OFF -DBD_BENCH=OFF >/dev/null
ninja -C "$build" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
ls "$build/brambledash_${version}_$(dpkg --print-architecture).deb"

#!/usr/bin/env bash
# Installs what Brambledash needs, on Debian 12 or Ubuntu 24.04: with --play only what
# building and playing need, with --package that and what making the Debian package needs,
# with --web that and what the browser build needs (scripts/web.sh), with --windows that and
# what the Windows build and its tests need (scripts/windows.sh), otherwise all of it
# and everything the tests use.
# Only missing packages are installed; as root directly, otherwise through sudo.
# usage: scripts/setup.sh [--play | --package | --web | --windows]
set -euo pipefail

# Building and playing: a compiler, the build tools, SDL 1.2, the PNG writer of the
# icon tool, and the XML, JSON and zlib libraries of grdc's Tiled maps (the data build
# runs grdc).
play_packages=(
  g++ cmake ninja-build pkg-config
  libsdl1.2-compat-dev
  libstb-dev
  libpugixml-dev nlohmann-json3-dev zlib1g-dev
)

# Making the Debian package (scripts/package.sh): Debian's build flags and dpkg-shlibdeps.
package_packages=(
  dpkg-dev
)

# Testing, one group a line: append to the line that fits, or add a line. libcaca0 is what
# the classic SDL 1.2 runtime needs beyond the compatibility layer's own libraries.
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xdotool x11-apps imagemagick libx11-dev
  desktop-file-utils appstream mandoc man-db lintian
  libcaca0
  tiled
)

# The browser build (emscripten; Node runs it) and its tests in headless Chromium.
web_packages=(
  emscripten nodejs chromium
)

# The Windows build (scripts/windows.sh): mingw-w64, apt-get source's unpacker, makensis; for
# its tests GoogleTest's sources, and Wine on Xvfb with the screenshot and window tools.
windows_packages=(
  g++-mingw-w64-x86-64-posix dpkg-dev nsis
  googletest wine64 xvfb xdotool x11-apps imagemagick libx11-dev unzip
)

packages=("${play_packages[@]}")
case "${1:-}" in
  --play) ;;
  --package) packages+=("${package_packages[@]}") ;;
  --web) packages+=("${web_packages[@]}") ;;
  --windows) packages+=("${windows_packages[@]}") ;;
  "") packages+=("${package_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--play | --package | --web | --windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

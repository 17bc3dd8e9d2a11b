#!/usr/bin/env bash
# Installs what building, playing and testing Brambledash need, on Debian or Ubuntu.
# Only missing packages are installed; as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libsdl1.2-compat-dev
  googletest libgtest-dev libbenchmark-dev
  libstb-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-apps imagemagick libx11-dev
)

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

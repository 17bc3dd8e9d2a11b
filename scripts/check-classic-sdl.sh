#!/usr/bin/env bash
# Compiles the game's sources against the classic SDL 1.2 headers (Debian's libsdl1.2-dev),
# which cannot be installed beside the compatibility layer we build with: the package is
# only downloaded and unpacked into the build folder.
# usage: scripts/check-classic-sdl.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$1/classic-sdl"
"$root/scripts/fetch-classic-sdl.sh" "$1" libsdl1.2-dev
for f in "$root"/src/*.cpp "$root"/src/SDL_mxf/*.cpp; do
  g++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -D_GNU_SOURCE=1 -D_REENTRANT \
    -I"$dir/usr/include/SDL" -I"$root/src" -I"$root/src/SDL_mxf" "$f"
done
echo "the game's sources compile against the classic SDL 1.2 headers"

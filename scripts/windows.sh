#!/usr/bin/env bash
# Builds Brambledash for 64-bit Windows into build-win/ (WIN_BUILD names another folder):
# SDL 2 and the compatibility layer sdl12-compat are built for Windows from Debian's own
# source packages, fetched with apt-get source (apt checks them against Debian's signatures;
# no other download, no prebuilt binary) into "$out"/sdl, once: a second run reuses them.
# The native tools make the data tree and the icon (in "$out"/native). Then the game is
# cross-compiled by the same CMake project with mingw-w64
# (cmake/mingw-w64.cmake) and packed by CPack: brambledash-VERSION-win64.zip and
# brambledash-VERSION-win64-setup.exe in "$out". Installs what is missing like scripts/setup.sh.
# usage: scripts/windows.sh          build and pack, and print the sizes
#        scripts/windows.sh --test   the same, then the tests under Wine (tests/windows/run.sh,
#                                    then the golden replays: tests/windows/replays.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "" | --test) ;;
  *) echo "usage: scripts/windows.sh [--test]" >&2; exit 2 ;;
esac
scripts/setup.sh --windows
jobs=${WIN_JOBS:-$(nproc)}
out=${WIN_BUILD:-build-win}
mkdir -p "$out"
out=$(cd "$out" && pwd)
source_dir=$PWD

# The Debian source packages: SDL 2 of Debian 12 (bookworm) and the compatibility layer of
# Debian 13 (trixie), whose source is still served (bookworm's 1.2.60 sources are not).
# apt works in a folder of its own here, with its own source list, lists and cache: the
# machine's apt setup is neither read nor changed.
sdl=$out/sdl
prefix=$sdl/prefix
mirror=${BD_DEBIAN_MIRROR:-http://deb.debian.org/debian}
sources=(libsdl2/bookworm sdl12-compat/trixie)
apt_opts=(
  -o Dir::Etc::sourcelist="$sdl/apt/sources.list" -o Dir::Etc::sourceparts="$sdl/apt/parts"
  -o Dir::State::Lists="$sdl/apt/lists" -o Dir::Cache="$sdl/apt/cache"
  -o APT::Sandbox::User=root -qq
)
if [ ! -f "$prefix/complete" ]; then
  echo "== SDL for Windows from Debian's sources (once)"
  rm -rf "$sdl"
  mkdir -p "$sdl"/apt/parts "$sdl"/apt/lists/partial "$sdl"/apt/cache/archives/partial "$sdl"/src
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "deb-src [signed-by=$keyring] $mirror bookworm main"
    echo "deb-src [signed-by=$keyring] $mirror trixie main"
  } >"$sdl"/apt/sources.list
  if ! apt-get "${apt_opts[@]}" update >"$sdl"/apt/update.log 2>&1 || grep -q '^[WE]:' "$sdl"/apt/update.log; then
    cat "$sdl"/apt/update.log >&2
    echo "scripts/windows.sh: cannot read the source lists of $mirror (bookworm, trixie) through apt;" \
      "the network or the mirror is down (BD_DEBIAN_MIRROR names another)" >&2
    exit 1
  fi
  for s in "${sources[@]}"; do
    if ! (cd "$sdl"/src && apt-get "${apt_opts[@]}" source "$s") >"$sdl"/src/fetch.log 2>&1; then
      cat "$sdl"/src/fetch.log >&2
      echo "scripts/windows.sh: cannot get the Debian source package ${s%/*} of ${s#*/} from $mirror through apt" >&2
      exit 1
    fi
  done
  sdl2_src=$(find "$sdl"/src -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*')
  compat_src=$(find "$sdl"/src -mindepth 1 -maxdepth 1 -type d -name 'sdl12-compat-*')
  toolchain=(-DCMAKE_TOOLCHAIN_FILE="$source_dir"/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc)
  echo "building $(basename "$sdl2_src") for Windows"
  cmake -S "$sdl2_src" -B "$sdl"/build-sdl2 -G Ninja "${toolchain[@]}" -DSDL_STATIC=OFF -DSDL_TEST=OFF >"$sdl"/sdl2.log 2>&1 &&
    ninja -C "$sdl"/build-sdl2 -j"$jobs" install >>"$sdl"/sdl2.log 2>&1 ||
    { tail -30 "$sdl"/sdl2.log >&2; echo "scripts/windows.sh: SDL 2 did not build (log: $sdl/sdl2.log)" >&2; exit 1; }
  echo "building $(basename "$compat_src") for Windows"
  cmake -S "$compat_src" -B "$sdl"/build-sdl12 -G Ninja "${toolchain[@]}" -DSDL12TESTS=OFF \
    -DSDL2_INCLUDE_DIR="$prefix"/include/SDL2 >"$sdl"/sdl12.log 2>&1 &&
    ninja -C "$sdl"/build-sdl12 -j"$jobs" install >>"$sdl"/sdl12.log 2>&1 ||
    { tail -30 "$sdl"/sdl12.log >&2; echo "scripts/windows.sh: sdl12-compat did not build (log: $sdl/sdl12.log)" >&2; exit 1; }
  # Release builds keep their symbols; a player needs none (a third of SDL2.dll).
  x86_64-w64-mingw32-strip --strip-unneeded "$prefix"/bin/SDL.dll "$prefix"/bin/SDL2.dll
  mkdir -p "$prefix"/licenses
  cp "$sdl2_src"/LICENSE.txt "$prefix"/licenses/SDL2.txt
  cp "$compat_src"/LICENSE.txt "$prefix"/licenses/sdl12-compat.txt
  printf '%s\n' "$(basename "$sdl2_src")" "$(basename "$compat_src")" >"$prefix"/complete
fi
echo "SDL for Windows: $(tr '\n' ' ' <"$prefix"/complete)(in $prefix)"

echo "== native tools and data tree"
cmake -S . -B "$out"/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DBD_TESTS=OFF -DBD_BENCH=OFF >/dev/null
ninja -C "$out"/native -j"$jobs" game_data framedump mkicon mkico rplc

echo "== the game for Windows"
BD_WIN_PREFIX="$prefix" cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source_dir"/cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBD_WIN_SDL="$prefix" -DBD_WIN_DATA="$out"/native/game \
  -DBD_WIN_TOOLS="$out"/native/tools -DBD_WERROR="${BD_WERROR:-OFF}" >/dev/null
ninja -C "$out" -j"$jobs"
[ "${1:-}" != --test ] || ninja -C "$out" -j"$jobs" framedump unit_tests
(cd "$out" && cpack >cpack.log 2>&1) || { cat "$out"/cpack.log >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out"/CMakeCache.txt)
echo "== sizes (bytes)"
for f in "brambledash-$version-win64.zip" "brambledash-$version-win64-setup.exe"; do
  printf '%-40s %9d\n' "$f" "$(stat -c %s "$out/$f")"
done

if [ "${1:-}" = --test ]; then
  tests/windows/run.sh "$out"
  exec tests/windows/replays.sh "$out"
fi

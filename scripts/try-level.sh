#!/usr/bin/env bash
# Tries one level: compiles its text or Tiled map (a level file, whatever its name, is taken
# as it is), lets the level checker walk it (the shortest path, the items in reach, what is
# wrong), draws the whole map as a PNG and
# starts the game on it with --run from the data tree. The game takes --run only as its whole
# command line, so nothing else is passed to it. With --watch the game instead plays the
# checker's proof, its shortest way to the exit recorded as a run (--replay), at the pace it
# was recorded at: watch it walk through, or see where a grandma stops it.
#
#   scripts/try-level.sh [--watch] FILE.txt|FILE.tmx|FILE.tmj|FILE.grd
#
# A level the checker fails is still played (so you can see why), after its report. The
# compiled level and the map go to build/try/ (TRY_LEVEL_DIR); BD_BUILD names another build
# folder, and TRY_LEVEL_BUILT=1 skips the set-up and the build when that folder is complete.
set -euo pipefail

usage() { echo "usage: scripts/try-level.sh [--watch] FILE.txt|FILE.tmx|FILE.tmj|FILE.grd" >&2; exit 2; }
watch=0
if [ "${1:-}" = --watch ]; then
    watch=1
    shift
fi
[ $# -eq 1 ] || usage
src=$1
# Tiled's F5 on a map never saved hands over an empty name.
if [ -z "$src" ]; then
    echo "try-level: the map has no file yet: save it (File > Save As) outside the build folder," \
        "for instance in assets/levels/, then press F5 again" >&2
    exit 2
fi
[ -f "$src" ] || { echo "$src: no such file" >&2; exit 1; }

# A level file is binary (every one grdc writes holds NUL bytes, which no level text or map
# holds; an empty file is a level of zeros to the game): its content tells, not its name.
level_file()
{
    [ -s "$1" ] || return 0
    [ "$(head -c 64860 "$1" | tr -d '\000' | wc -c)" -lt "$(head -c 64860 "$1" | wc -c)" ]
}

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BD_BUILD:-$root/build}
out=${TRY_LEVEL_DIR:-$build/try}

# The kit's maps of the shipped levels are the build's: the next build writes them again from
# their sources, so edits saved there would be lost.
kit=$(realpath -m "$build/tiled")
case "$(realpath -m "$src")" in
    "$kit"/*)
        echo "try-level: $src is the build's copy of a shipped level, written again by every build:" \
            "save your map outside $build (File > Save As), for instance in assets/levels/, then press F5 again" >&2
        exit 1 ;;
esac

if [ "${TRY_LEVEL_BUILT:-}" != 1 ]; then
    "$root/scripts/setup.sh" --play
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    # The shipped levels are left out: one of them may be the level being tried, unfinished.
    ninja -C "$build" brambledash grdc lvlcheck art_data font_data >/dev/null
fi

mkdir -p "$out"
name=$(basename "$src")
name=${name%.*}
grd="$out/$name.grd"
if level_file "$src"; then
    cp "$src" "$grd"
else
    "$build/tools/grdc" build "$src" "$grd"
fi

# The checker loads the game's pictures for the map; no window is needed for that.
checked=0
proof=()
[ "$watch" = 0 ] || proof=(--data "$build/game" --replay "$name.bdr")
(cd "$out" && SDL_VIDEODRIVER=dummy "$build/tools/lvlcheck" --source "$src" \
    --map "$build/game" "$out" "${proof[@]}" "$name.grd") || checked=$?
if [ "$checked" -ne 0 ]; then
    echo "try-level: the checker fails $src (the build would refuse it); playing it anyway" >&2
fi

# The game reads its data from its working directory, and a --run path of more than 255
# characters is refused: the level is handed over relative to the data tree when it can be.
game="$build/game"
run=$(realpath --relative-to="$game" "$grd")
[ "${#run}" -le 255 ] || run=$(realpath "$grd")
cd "$game"
if [ "$watch" = 1 ]; then
    [ -s "$out/$name.bdr" ] || { echo "try-level: the checker found no way to the exit to watch" >&2; exit 1; }
    exec ./brambledash --replay "$out/$name.bdr" --run "$run"
fi
exec ./brambledash --run "$run"

#!/usr/bin/env bash
# The shipped data rules in a small project (assets/CMakeLists.txt, its compile_tree.cmake
# and the levels' and the kit's rules, copied as they are): walk.txt is let into the game
# folder, walled.txt (its exit cut off) and grandma_start.txt (a grandma that kills the hero
# at its start) fail the build naming their source, walk and walled as Tiled maps
# (walk_map.tmj, walled_map.tmx) likewise; a source removed leaves nothing behind in the
# game folder or the kit; and the real build runs the checker on every level it compiles.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
case "$TOOLS_DIR" in
    *]==]*) echo "SKIP: a path holding ']==]' cannot be a CMake bracket argument" >&2; exit 77 ;;
esac

rm -rf "$WORK"
levels="$WORK/src/assets/levels"
mkdir -p "$levels/level" "$WORK/src/assets/tiled"
cp "$SOURCE_DIR/assets/CMakeLists.txt" "$SOURCE_DIR/assets/compile_tree.cmake" \
   "$SOURCE_DIR/assets/whole_output.cmake" "$WORK/src/assets/"
cp "$SOURCE_DIR/assets/levels/CMakeLists.txt" "$levels/"
cp "$SOURCE_DIR/assets/tiled/CMakeLists.txt" "$WORK/src/assets/tiled/"
# The kit's rule names the figures' pictures from the tools' figure table.
mkdir -p "$WORK/src/tools/bdtiled"
cp "$SOURCE_DIR/tools/bdtiled/kit_figures.h" "$WORK/src/tools/bdtiled/"
cp "$SOURCE_DIR/tests/fixtures/levels/walk.txt" "$SOURCE_DIR/tests/fixtures/levels/walled.txt" \
   "$SOURCE_DIR/tests/fixtures/levels/grandma_start.txt" "$levels/level/"
"$TOOLS_DIR/grdc" tmj "$SOURCE_DIR/tests/fixtures/levels/walk.txt" "$levels/level/walk_map.tmj"
"$TOOLS_DIR/grdc" tmx "$SOURCE_DIR/tests/fixtures/levels/walled.txt" "$levels/level/walled_map.tmx"
# The kit's rule is only configured here (its pictures are not built): the art and font
# targets it waits for stand empty. The tools' folder goes in as a CMake bracket argument,
# which takes every byte as it is (blanks, quotes, semicolons).
cat > "$WORK/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(level_build NONE)
set(GAME_DIR \${CMAKE_BINARY_DIR}/game)
set(tools_dir [==[$TOOLS_DIR]==])
foreach(tool grdc lvlcheck tiledkit)
  add_executable(\${tool} IMPORTED)
  set_target_properties(\${tool} PROPERTIES IMPORTED_LOCATION "\${tools_dir}/\${tool}")
endforeach()
add_custom_target(art_data)
add_custom_target(font_data)
add_subdirectory(assets)
CMAKE
cmake -S "$WORK/src" -B "$WORK/build" -G Ninja >/dev/null
if ninja -C "$WORK/build" -k 0 level_data >"$WORK/out.txt" 2>&1; then
    cat "$WORK/out.txt"
    fail "the build passed with an unfinishable level"
fi
grep -qxF "$levels/level/walled.txt: the exit cannot be reached" "$WORK/out.txt" ||
    { cat "$WORK/out.txt"; fail "no 'walled.txt: the exit cannot be reached' line"; }
grep -qxF "$levels/level/walled_map.tmx: the exit cannot be reached" "$WORK/out.txt" ||
    { cat "$WORK/out.txt"; fail "no 'walled_map.tmx: the exit cannot be reached' line"; }
[ ! -e "$WORK/build/game/level/walled_map.grd" ] || fail "the unfinishable Tiled level reached the game folder"
cmp -s "$WORK/build/game/level/walk_map.grd" "$WORK/build/game/level/walk.grd" ||
    fail "walk_map.grd is missing or not the compiled Tiled level"
[ -f "$WORK/build/game/level/walk.grd" ] || fail "the finishable level is not in the game folder"
[ ! -e "$WORK/build/game/level/walled.grd" ] || fail "the unfinishable level reached the game folder"
cmp -s "$WORK/build/game/level/walk.grd" <("$TOOLS_DIR/grdc" build "$levels/level/walk.txt" /dev/stdout) ||
    fail "walk.grd is not the compiled level"

# A source removed: the next build (its glob runs cmake again) takes its level out of the
# game folder and its maps out of the kit, and keeps everything else.
kit="$WORK/build/tiled/levels/level"
mkdir -p "$kit"
touch "$kit/walk.tmx" "$kit/walk.tmj" "$kit/walk_map.tmx" "$kit/walk_map.tmj"
rm "$levels/level/walk_map.tmj"
ninja -C "$WORK/build" -k 0 level_data >"$WORK/out2.txt" 2>&1 || true
[ ! -e "$WORK/build/game/level/walk_map.grd" ] || fail "the level of a removed source stayed in the game folder"
[ ! -e "$kit/walk_map.tmx" ] && [ ! -e "$kit/walk_map.tmj" ] || fail "the maps of a removed source stayed in the kit"
[ -f "$WORK/build/game/level/walk.grd" ] && [ -f "$kit/walk.tmx" ] && [ -f "$kit/walk.tmj" ] ||
    fail "the files of a source still there went too"
grep -qF "Removed game/level/walk_map.grd: no source makes it any more" "$WORK/out2.txt" ||
    { cat "$WORK/out2.txt"; fail "the build did not say what it removed"; }

# A rule's program that fails, or writes a cut picture, leaves the old file and no
# temporary one (whole_output.cmake, which the kit's picture and the packaging rules use).
whole="$SOURCE_DIR/assets/whole_output.cmake"
mkdir -p "$WORK/whole"
printf 'old' >"$WORK/whole/map.png"
head -c 100 "$SOURCE_DIR/tests/fixtures/levels/walk.txt" >"$WORK/whole/cut.png"
# Each program a row, its words split at "|" (a path keeps its blanks).
for row in "false|@TMP@" "cmake|-E|copy|$WORK/whole/cut.png|@TMP@"; do
    IFS='|' read -r -a cmd <<<"$row"
    if cmake -DOUT="$WORK/whole/map.png" -DPNG=1 -P "$whole" "${cmd[@]}" >"$WORK/whole.txt" 2>&1; then
        fail "whole_output.cmake passed '${cmd[*]}'"
    fi
    [ "$(cat "$WORK/whole/map.png")" = old ] || fail "'${cmd[*]}' changed the old file"
    [ -z "$(find "$WORK/whole" -name '.*tmp*')" ] || fail "'${cmd[*]}' left its temporary file"
done
tr -s " \n" "  " <"$WORK/whole.txt" | grep -qF "cannot write $WORK/whole/map.png: the picture is cut short" ||
    { cat "$WORK/whole.txt"; fail "no reason for the cut picture"; }
if ninja -C "$BUILD_DIR" -t commands tiled_kit | grep -q tmxrasterizer; then
    ninja -C "$BUILD_DIR" -t commands tiled_kit | grep tmxrasterizer | grep -q 'whole_output\.cmake' ||
        fail "the kit's picture is not written through whole_output.cmake"
fi

# The real build: every level source's rule runs the checker on what it compiled.
sources=$(cd "$SOURCE_DIR/assets/levels" && find . -name '*.txt' ! -name CMakeLists.txt | wc -l)
# (A path with blanks or quotes stands in double quotes there.)
checked=$(ninja -C "$BUILD_DIR" -t commands level_data | grep -Ec 'lvlcheck"? --brief --source "?[^"]*\.txt"? ') || true
[ "$sources" -gt 0 ] || fail "no level sources under $SOURCE_DIR/assets/levels: nothing to check"
[ "$checked" = "$sources" ] || fail "$checked of $sources level sources are checked by the build"
echo "ok: the unfinishable level stopped the build; $checked level rules check their level"

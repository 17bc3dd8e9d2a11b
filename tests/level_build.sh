#!/usr/bin/env bash
# The shipped level rule in a small project: walk.txt is let into the game folder,
# walled.txt (its exit cut off) fails the build naming its source, the same two as Tiled
# maps (walk_map.tmj, walled_map.tmx) likewise, and the real build runs the checker on
# every level it compiles.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
case "$TOOLS_DIR$SOURCE_DIR" in
    *]==]*) echo "SKIP: a path holding ']==]' cannot be a CMake bracket argument" >&2; exit 77 ;;
esac

rm -rf "$WORK"
mkdir -p "$WORK/src/levels/level"
cp "$SOURCE_DIR/assets/levels/CMakeLists.txt" "$WORK/src/levels/"
cp "$SOURCE_DIR/tests/fixtures/levels/walk.txt" "$SOURCE_DIR/tests/fixtures/levels/walled.txt" \
   "$WORK/src/levels/level/"
"$TOOLS_DIR/grdc" tmj "$SOURCE_DIR/tests/fixtures/levels/walk.txt" "$WORK/src/levels/level/walk_map.tmj"
"$TOOLS_DIR/grdc" tmx "$SOURCE_DIR/tests/fixtures/levels/walled.txt" "$WORK/src/levels/level/walled_map.tmx"
# The paths go in as CMake's bracket arguments, which take every byte as it is (blanks,
# quotes, semicolons), so the build folder may be anywhere.
cat > "$WORK/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(level_build NONE)
set(GAME_DIR \${CMAKE_BINARY_DIR}/game)
set(tools_dir [==[$TOOLS_DIR]==])
foreach(tool grdc lvlcheck)
  add_executable(\${tool} IMPORTED)
  set_target_properties(\${tool} PROPERTIES IMPORTED_LOCATION "\${tools_dir}/\${tool}")
endforeach()
include([==[$SOURCE_DIR/assets/compile_tree.cmake]==])
add_subdirectory(levels)
CMAKE
cmake -S "$WORK/src" -B "$WORK/build" -G Ninja >/dev/null
if ninja -C "$WORK/build" -k 0 level_data >"$WORK/out.txt" 2>&1; then
    cat "$WORK/out.txt"
    fail "the build passed with an unfinishable level"
fi
grep -qxF "$WORK/src/levels/level/walled.txt: the exit cannot be reached" "$WORK/out.txt" ||
    { cat "$WORK/out.txt"; fail "no 'walled.txt: the exit cannot be reached' line"; }
grep -qxF "$WORK/src/levels/level/walled_map.tmx: the exit cannot be reached" "$WORK/out.txt" ||
    { cat "$WORK/out.txt"; fail "no 'walled_map.tmx: the exit cannot be reached' line"; }
[ ! -e "$WORK/build/game/level/walled_map.grd" ] || fail "the unfinishable Tiled level reached the game folder"
cmp -s "$WORK/build/game/level/walk_map.grd" "$WORK/build/game/level/walk.grd" ||
    fail "walk_map.grd is missing or not the compiled Tiled level"
[ -f "$WORK/build/game/level/walk.grd" ] || fail "the finishable level is not in the game folder"
[ ! -e "$WORK/build/game/level/walled.grd" ] || fail "the unfinishable level reached the game folder"
cmp -s "$WORK/build/game/level/walk.grd" <("$TOOLS_DIR/grdc" build "$WORK/src/levels/level/walk.txt" /dev/stdout) ||
    fail "walk.grd is not the compiled level"

# The real build: every level source's rule runs the checker on what it compiled.
sources=$(cd "$SOURCE_DIR/assets/levels" && find . -name '*.txt' ! -name CMakeLists.txt | wc -l)
# (A path with blanks or quotes stands in double quotes there.)
checked=$(ninja -C "$BUILD_DIR" -t commands level_data | grep -Ec 'lvlcheck"? --brief --source "?[^"]*\.txt"? ') || true
[ "$sources" -gt 0 ] || fail "no level sources under $SOURCE_DIR/assets/levels: nothing to check"
[ "$checked" = "$sources" ] || fail "$checked of $sources level sources are checked by the build"
echo "ok: the unfinishable level stopped the build; $checked level rules check their level"

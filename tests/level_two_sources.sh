#!/usr/bin/env bash
# The shipped level rule given two sources of one level (walk.txt and walk.tmx): the data
# build's configuration stops naming both files in one line.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$WORK"
mkdir -p "$WORK/src/levels/level"
cp "$SOURCE_DIR/assets/levels/CMakeLists.txt" "$WORK/src/levels/"
cp "$SOURCE_DIR/tests/fixtures/levels/walk.txt" "$WORK/src/levels/level/"
"$TOOLS_DIR/grdc" tmx "$SOURCE_DIR/tests/fixtures/levels/walk.txt" "$WORK/src/levels/level/walk.tmx"
cat > "$WORK/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(level_two_sources NONE)
set(GAME_DIR ${CMAKE_BINARY_DIR}/game)
include(${COMPILE_TREE})
add_subdirectory(levels)
CMAKE
if cmake -S "$WORK/src" -B "$WORK/build" -G Ninja -DCOMPILE_TREE="$SOURCE_DIR/assets/compile_tree.cmake" \
    >"$WORK/out.txt" 2>&1; then
    cat "$WORK/out.txt"
    fail "two sources of one level were taken"
fi
line="levels/level/walk.tmx and levels/level/walk.txt: two sources of one level: keep one of them"
grep -qxF "$line" "$WORK/out.txt" || { cat "$WORK/out.txt"; fail "no line '$line'"; }
! grep -q "Attempt to add a custom rule" "$WORK/out.txt" || fail "CMake's own error came first"
echo "ok: $line"

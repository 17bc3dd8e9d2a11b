#!/usr/bin/env bash
# scripts/try-level.sh on a level text: the checker's report (its path and the items in
# reach) and the map as a PNG, then the game started from the data tree with --run on that
# very level, which a set's level would not look like. With TRY_LEVEL_TILED=1
# (test_try_level_tiled.sh) the level is the same one as a Tiled map.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

e2e_need Xvfb xdotool xwd awk identify
[ -x "$E2E_CONVERT" ] || e2e_need convert
mkdir -p "$E2E_DIR"
e2e_tmp
e2e_start_xvfb

# Launched as e2e_start launches the game: try-level.sh ends by exec'ing the game, so its
# process is the game's; the game's environment (the classic SDL runs' library path)
# reaches the tools it runs before as well, and its report is its standard output.
level="$SOURCE_DIR/tests/fixtures/levels/walk.txt"
if [ "${TRY_LEVEL_TILED:-}" = 1 ]; then
    "$TOOLS_DIR/grdc" tmx "$level" "$E2E_DIR/walk.tmx" --kit "$(dirname "$GAME_DIR")/tiled" ||
        e2e_fail "grdc cannot write walk.txt as a Tiled map"
    level="$E2E_DIR/walk.tmx"
fi
TRY_LEVEL_BUILT=1 BD_BUILD="$(dirname "$GAME_DIR")" TRY_LEVEL_DIR="$E2E_DIR/try" E2E_STDOUT="$E2E_DIR/report.txt" \
    e2e_launch "$PWD" "$SOURCE_DIR/scripts/try-level.sh" "$level"
E2E_STDOUT="$E2E_DIR/report.txt" e2e_find_window

report=$(cat "$E2E_DIR/report.txt")
for want in "  exit: reached in 21 ticks (1.7 s)" "    R*21" "  map: $E2E_DIR/try/walk.png" "  ok"; do
    grep -qxF -- "$want" <<<"$report" || e2e_fail "the report lacks the line '$want': $report"
done
grep -qF "1 of 1 items within reach" <<<"$report" || e2e_fail "the report shows no items in reach: $report"
[ "$(identify -format '%w %h' "$E2E_DIR/try/walk.png")" = "5344 384" ] || e2e_fail "no whole-map picture"

# The game runs in the data tree, on the compiled level.
[ "$(realpath "/proc/$GAME_PID/cwd")" = "$(realpath "$GAME_DIR")" ] || e2e_fail "the game does not run in $GAME_DIR"
args=$(tr '\0' ' ' <"/proc/$GAME_PID/cmdline")
[ "$(realpath "$GAME_DIR/$(awk '{ print $3 }' <<<"$args")")" = "$(realpath "$E2E_DIR/try/walk.grd")" ] ||
    e2e_fail "the game runs as '$args'"

play_enter
e2e_shot play >/dev/null
play_is_play play || e2e_fail "play did not start"
# walk.txt has walls in view columns 0-1 and 28-29 from the top down to row 21, sky between.
wall_to_wall=$(play_diff play "$(play_cell_x 0)" "$(play_cell_y 2)" "$(play_cell_x 28)" "$(play_cell_y 2)" 32 64)
wall_to_sky=$(play_diff play "$(play_cell_x 0)" "$(play_cell_y 2)" "$(play_cell_x 10)" "$(play_cell_y 2)" 32 64)
[ "$wall_to_wall" = 0 ] && [ "$wall_to_sky" -gt 500 ] ||
    e2e_fail "the view is not walk.txt's (walls differ by $wall_to_wall pixels, wall and sky by $wall_to_sky)"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: try-level checked, drew and played the level"

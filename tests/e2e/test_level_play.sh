#!/usr/bin/env bash
# Plays the first level of the first set to its exit in a window: the level checker's proof
# for level 1 (with its grandmas removed, so nothing can kill the hero), a recorded run, is
# played by the game: play shows, the run ends by itself with the exit's load of the level,
# and the game's tick trace equals the one the checker predicted.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"   # the screens' tests (play_is_intro, ...)

[ -x "${TOOLS_DIR:-}/lvlcheck" ] || e2e_fail "no level checker at \$TOOLS_DIR/lvlcheck"
mkdir -p "$E2E_OUT"
CHECK="$E2E_OUT/test_level_play.check"

# Inside the copied data tree: level 1 without its enemies, and the checker's run through it.
prove_level1()
{
    "$TOOLS_DIR/lvlcheck" --no-enemies level/level1.noenemy level/level1.grd >"$CHECK" || return 1
    "$TOOLS_DIR/lvlcheck" --data . --replay level1.bdr --trace level1.predicted level/level1.noenemy \
        >>"$CHECK" || return 1
}

E2E_PREPARE=prove_level1
e2e_start --replay level1.bdr --run level/level1.noenemy --trace level1.trace
grep -q 'proof: the recorded run reaches the exit' "$CHECK" || e2e_fail "the checker's run does not reach the exit: $(cat "$CHECK")"
e2e_wait_screen play 20 play_is_playing || e2e_fail "the run did not start level 1"
status=$(e2e_wait_exit 60)
[ "$status" = 0 ] || e2e_fail "the run ended with status $status: $(e2e_stderr)"
diff "$E2E_DATA/level1.predicted" "$E2E_DATA/level1.trace" >"$E2E_DIR/trace.diff" ||
    e2e_fail "the game's trace differs from the checker's: $(head -5 "$E2E_DIR/trace.diff")"
tail -1 "$E2E_DATA/level1.trace" | grep -q '^load 3 run$' || e2e_fail "the trace shows no level load at the exit"
echo "ok: level 1 played to its exit by the checker's recorded run, tick for tick as predicted"

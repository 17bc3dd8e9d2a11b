#!/usr/bin/env bash
# A hero that starts on an enemy dies at once, again and again; when its lives run out the
# game returns to the start menu. Played from a replay that holds nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

make_trap()
{
    play_level trap 60 || return 1
    # The enemy starts in the hero's own cell (column 4, row 16).
    sed -i 's/^map$/enemy-slot 0 112\nmap/' trap.txt
    "$TOOLS_DIR/grdc" build trap.txt trap.grd || return 1
    play_replay trap trap <<'RUN'
load run kinds all 1   # the new game after the game over
tick 40                # eleven deaths
fire 100               # the start menu's alarm
RUN
}
E2E_PREPARE=make_trap
e2e_start --replay trap.bdr --run trap.grd
e2e_wait_screen play 20 play_is_playing || e2e_fail "play did not start"
e2e_wait_screen menu 20 play_is_menu || e2e_fail "the game did not return to the start menu"
[ "$(e2e_running)" = 1 ] || e2e_fail "the game ended"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: out of lives, back to the menu"

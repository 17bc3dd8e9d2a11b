#!/usr/bin/env bash
# A hero that starts on an enemy dies at once, again and again; when its lives run out the
# game returns to the start menu.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

make_trap()
{
    play_level trap 60 || return 1
    # The enemy starts in the hero's own cell (column 4, row 16).
    sed -i 's/^map$/enemy-slot 0 112\nmap/' trap.txt
    "$TOOLS_DIR/grdc" build trap.txt trap.grd
}
E2E_PREPARE=make_trap
e2e_start --run trap.grd
play_enter
for i in $(seq 40); do
    e2e_shot now >/dev/null
    play_is_play now || break
    sleep 0.25
done
e2e_shot menu >/dev/null
play_is_menu menu || e2e_fail "the game did not return to the start menu"
[ "$(e2e_running)" = 1 ] || e2e_fail "the game ended"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: out of lives, back to the menu"

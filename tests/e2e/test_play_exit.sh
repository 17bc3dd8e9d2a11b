#!/usr/bin/env bash
# Walking onto the exit ends the level: with --run the same file loads again, so its intro
# shows again; Enter plays it from the start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

# An exit door two columns wide and four rows tall, six columns right of the hero.
make_door() { play_level door 60 'if (c >= 10 && c <= 11 && r >= 16 && r <= 19) ch = "D"'; }
E2E_PREPARE=make_door
e2e_start --run door.grd
play_enter
e2e_shot play >/dev/null
play_is_play play || e2e_fail "play did not start"
# The play tick runs on under the intro, so Right is never held while the test looks: short
# presses of about a tick each, until the intro shows. The last press may walk the reloaded
# hero a column or two on under the intro, never as far as the door.
for i in $(seq 60); do
    e2e_hold Right 100
    e2e_shot again >/dev/null
    play_is_play again || break
done
# The shot may have caught the one "Loading..." frame between play and the intro.
e2e_wait_screen again 5 play_is_intro || e2e_fail "reaching the exit did not open the level's intro"
e2e_key Return
e2e_wait_screen replay 10 play_is_play || e2e_fail "Enter did not start the level again"
# Back at its start, or a column or two on: anywhere left of the door.
back=$(play_diff replay "$(play_cell_x 2)" "$(play_cell_y 16)" "$(play_cell_x 2)" "$(play_cell_y 8)" 128 64)
[ "$back" -gt 100 ] || e2e_fail "the hero is not back at its start"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the exit opens the intro again"

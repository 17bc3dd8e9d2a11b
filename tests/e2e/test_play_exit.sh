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
# The play tick runs on under the intro, so the key is let go as soon as the intro shows.
e2e_keydown Right
for i in $(seq 30); do
    sleep 0.1
    e2e_shot again >/dev/null
    play_is_play again || break
done
e2e_keyup Right
# The shot may have caught the one "Loading..." frame between play and the intro.
for i in $(seq 10); do
    play_is_intro again && break
    sleep 0.1
    e2e_shot again >/dev/null
done
play_is_intro again || e2e_fail "reaching the exit did not open the level's intro"
e2e_key Return
sleep 0.5
e2e_shot replay >/dev/null
play_is_play replay || e2e_fail "Enter did not start the level again"
# A busy machine may see the key let go a tick or two into the intro, and the tick walks the
# hero on meanwhile: it is back at its start when it stands anywhere left of the door.
back=$(play_diff replay "$(play_cell_x 2)" "$(play_cell_y 16)" "$(play_cell_x 2)" "$(play_cell_y 8)" 128 64)
[ "$back" -gt 100 ] || e2e_fail "the hero is not back at its start"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the exit opens the intro again"

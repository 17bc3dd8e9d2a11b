#!/usr/bin/env bash
# Walking onto the exit ends the level: with --run the same file loads again, so its intro
# shows again; Enter plays it from the start. Played from a replay: what is tested is play,
# not the keyboard (test_play_walk.sh plays from the keyboard).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

# An exit door two columns wide and four rows tall, six columns right of the hero; the run
# walks into it, waits under the intro of the level loaded again, then starts it with Enter.
make_door()
{
    play_level door 60 'if (c >= 10 && c <= 11 && r >= 16 && r <= 19) ch = "D"' || return 1
    play_replay door door <<'RUN'
load run kinds all 1   # the exit loads the level again
tick 12                # play
tick 6 right           # onto the door
tick 40                # the intro of the level loaded again
pass enter
tick 200               # play again, standing
RUN
}
E2E_PREPARE=make_door
e2e_start --replay door.bdr --run door.grd
e2e_wait_screen play 20 play_is_playing || e2e_fail "the replay did not start play"
e2e_wait_screen again 10 play_is_intro || e2e_fail "reaching the exit did not open the level's intro"
e2e_wait_screen replay 10 play_is_playing || e2e_fail "Enter did not start the level again"
# Back at its start.
[ "$(play_hero_area replay 4)" -gt 100 ] || e2e_fail "the hero is not back at its start"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the exit opens the intro again"

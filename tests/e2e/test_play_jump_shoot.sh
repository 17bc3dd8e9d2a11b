#!/usr/bin/env bash
# 'a' makes the hero jump and come down again; 's' fires a bullet that flies right along
# the hero's second row. Played from a replay: what is tested is play, not the keyboard.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

make_flat()
{
    play_level flat 120 || return 1
    play_replay flat flat <<'RUN'
tick 25                # standing
tick 1 jump
tick 30                # up, down, standing again
tick 1 shot
tick 40                # the bullet flies
tick 100
RUN
}
E2E_PREPARE=make_flat
e2e_start --replay flat.bdr --run flat.grd
e2e_wait_screen stand 20 play_is_playing || e2e_fail "play did not start"
[ "$(play_feet stand)" -gt 50 ] || e2e_fail "the hero is not standing"
[ "$(play_bullet_row stand)" = 0 ] || e2e_fail "something flies before the shot"
e2e_wait_screen air 5 play_in_air || e2e_fail "the hero did not rise"
e2e_wait_screen landed 5 play_on_ground || e2e_fail "the hero did not land"
e2e_wait_screen shot 5 play_bullet_flies || e2e_fail "no bullet in flight"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the hero jumps and lands, and a shot flies"

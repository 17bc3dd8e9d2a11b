#!/usr/bin/env bash
# 'a' makes the hero jump and come down again; 's' fires a bullet that flies right along
# the hero's second row.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

make_flat() { play_level flat 120; }
E2E_PREPARE=make_flat
e2e_start --run flat.grd
play_enter
e2e_shot stand >/dev/null
play_is_play stand || e2e_fail "play did not start"
[ "$(play_feet stand)" -gt 50 ] || e2e_fail "the hero is not standing"

# Each key stays down until the screen shows what it did, and not much longer: held on, 'a'
# would jump again once the hero lands.
e2e_keydown a
e2e_wait_screen air 3 play_in_air || { e2e_keyup a; e2e_fail "the hero did not rise"; }
e2e_keyup a
e2e_wait_screen landed 5 play_on_ground || e2e_fail "the hero did not land"

[ "$(play_bullet_row landed)" = 0 ] || e2e_fail "something flies before the shot"
e2e_keydown s
e2e_wait_screen shot 3 play_bullet_flies || { e2e_keyup s; e2e_fail "no bullet in flight"; }
e2e_keyup s
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the hero jumps and lands, and a shot flies"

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

e2e_hold a 120
sleep 0.25
e2e_shot air >/dev/null
[ "$(play_feet air)" = 0 ] || e2e_fail "the hero did not rise"
sleep 1.5
e2e_shot landed >/dev/null
[ "$(play_feet landed)" -gt 50 ] || e2e_fail "the hero did not land"

[ "$(play_bullet_row landed)" = 0 ] || e2e_fail "something flies before the shot"
e2e_hold s 120
sleep 0.3
e2e_shot shot >/dev/null
[ "$(play_bullet_row shot)" -gt 0 ] || e2e_fail "no bullet in flight"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the hero jumps and lands, and a shot flies"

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
feet_y=$(play_cell_y 18)
sky_y=$(play_cell_y 8)
hero_x=$(play_cell_x 4)
[ "$(play_diff stand "$hero_x" "$feet_y" "$hero_x" "$sky_y" 32 32)" -gt 50 ] || e2e_fail "the hero is not standing"

e2e_hold a 120
sleep 0.25
e2e_shot air >/dev/null
[ "$(play_diff air "$hero_x" "$feet_y" "$hero_x" "$sky_y" 32 32)" = 0 ] || e2e_fail "the hero did not rise"
sleep 1.5
e2e_shot landed >/dev/null
[ "$(play_diff landed "$hero_x" "$feet_y" "$hero_x" "$sky_y" 32 32)" -gt 50 ] || e2e_fail "the hero did not land"

# The bullet's row, from two columns right of the hero to the view's end, against sky.
row_y=$(play_cell_y 17)
band_x=$(play_cell_x 7)
[ "$(play_diff landed "$band_x" "$row_y" "$band_x" "$sky_y" 320 16)" = 0 ] || e2e_fail "something flies before the shot"
e2e_hold s 120
sleep 0.3
e2e_shot shot >/dev/null
[ "$(play_diff shot "$band_x" "$row_y" "$band_x" "$sky_y" 320 16)" -gt 0 ] || e2e_fail "no bullet in flight"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: the hero jumps and lands, and a shot flies"

#!/usr/bin/env bash
# The pad alone plays the game: a virtual pad inside the real game (hat and buttons 1 and
# 2, no key but Escape) moves the menu's cursor, opens and leaves the credits, chooses a
# level set, starts the level from its intro, and walks, jumps and shoots in play.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_keys.sh"
source "$(dirname "$0")/play_levels.sh"

menu_need_data

make_flat() { play_level flat 120; }
E2E_PREPARE=make_flat
e2e_pad_setup
e2e_start --run flat.grd
e2e_wait_menu

# The menu: the hat moves the cursor, button 2 chooses; the credits: button 1 leaves.
menu_pad_until down "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "hat down did not reach row 1"
menu_pad_until down "[ \"\$(menu_cursor_row now)\" = 2 ]" || e2e_fail "hat down did not reach row 2"
menu_pad_until up "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "hat up did not go back to row 1"
menu_pad_until b2 "[ \"\$(e2e_ink now 300 120 280 40)\" -gt 5000 ]" ||
    e2e_fail "button 2 on \"Credits\" did not open the credits"
menu_pad_until b1 "[ \"\$(e2e_ink now 300 120 280 40)\" = 0 ]" || e2e_fail "button 1 did not leave the credits"
[ "$(menu_cursor_row now)" = 1 ] || e2e_fail "back on the menu: the cursor is on row $(menu_cursor_row now)"
menu_pad_until up "[ \"\$(menu_cursor_row now)\" = 0 ]" || e2e_fail "hat up did not go back to row 0"
menu_pad_until b2 "[ \"\$(e2e_ink now 125 275 60 20)\" = 0 ]" || e2e_fail "button 2 did not open the level-set page"
menu_pad_until b2 "play_is_intro now" || e2e_fail "button 2 on the level-set page did not open the intro"
menu_pad_until b1 "play_is_play now" || e2e_fail "button 1 on the intro did not start play"

# Play, on the flat level with the hero at view column 4 facing right.
sleep 0.3
e2e_shot stand >/dev/null
[ "$(play_bullet_row stand)" = 0 ] || e2e_fail "something flies before the shot"
e2e_pad 0 0 0 1
e2e_wait_screen shot 3 play_bullet_flies || e2e_fail "button 2 fired no bullet"
e2e_pad 0 0 0 0

e2e_wait_screen before_jump 5 play_on_ground || e2e_fail "the hero is not standing"
e2e_pad 0 0 1 0
e2e_wait_screen air 3 play_in_air || e2e_fail "button 1 did not make the hero rise"
e2e_pad 0 0 0 0
e2e_wait_screen landed 5 play_on_ground || e2e_fail "the hero did not land"

e2e_pad_hold right 500
sleep 0.3
e2e_shot walked >/dev/null
[ "$(play_hero_area walked 4)" = 0 ] || e2e_fail "hat right did not walk the hero away from its start"
e2e_pad_hold left 2500
sleep 0.3
e2e_shot back >/dev/null
# Walls fill view columns 0 and 1, so walking left stops with the hero in column 3.
[ "$(play_hero_area back 3)" -gt 100 ] || e2e_fail "hat left did not walk the hero back to the wall"

e2e_quit_clean
echo "ok: the pad moves through the menu, the credits and the intro, and walks, jumps and shoots"

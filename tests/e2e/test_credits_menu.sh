#!/usr/bin/env bash
# "Credits" on the main page opens the credits screen (its mixed background, the black
# panel with the hero, the mirrored enemy and two lines); Enter leads back to the menu
# with the cursor where it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_keys.sh"

menu_need_data

e2e_start
e2e_wait_menu
menu_tap_until Down "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "Down did not reach \"Credits\""

# The menu's panel is black above its rows; the credits mix covers that place.
menu_tap_until space "[ \"\$(e2e_ink now 300 120 280 40)\" -gt 5000 ]" ||
    e2e_fail "Space on \"Credits\" did not open the credits"
sleep 0.2
e2e_shot credits >/dev/null
[ "$(e2e_ink credits 0 0 640 40)" -gt 10000 ] || e2e_fail "credits: no mixed background at the top"
[ "$(e2e_ink credits 240 302 150 10)" = 0 ] || e2e_fail "credits: the panel is not black"
[ "$(e2e_ink credits 125 315 60 40)" -gt 0 ] || e2e_fail "credits: no hero at (125, 315)"
[ "$(e2e_ink credits 470 315 50 40)" -gt 0 ] || e2e_fail "credits: no enemy left of column 520"
[ "$(e2e_ink credits 520 315 19 60)" = 0 ] || e2e_fail "credits: the enemy reaches past column 519"
[ "$(e2e_ink credits 170 360 200 18)" -gt 0 ] || e2e_fail "credits: no name line"
[ "$(e2e_ink credits 170 380 200 15)" -gt 0 ] || e2e_fail "credits: no motto line"
[ "$(menu_count_colour credits 170 360 200 18 "255 255 255")" -gt 20 ] || e2e_fail "credits: the name line is not white"

e2e_key Return
e2e_shot back >/dev/null
[ "$(e2e_ink back 300 120 280 40)" = 0 ] || e2e_fail "Enter did not lead back to the menu"
[ "$(e2e_ink back 125 275 60 20)" -gt 0 ] || e2e_fail "back on the menu: not the main page"
[ "$(menu_cursor_row back)" = 1 ] || e2e_fail "back on the menu: the cursor is on row $(menu_cursor_row back)"

e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: credits open from the menu and Enter leads back"

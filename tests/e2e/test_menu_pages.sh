#!/usr/bin/env bash
# The start menu: the title picture alone for the first second, then the main page; Down,
# Down, Up move the cursor; Space on "Single Player " opens the level-set page and Space
# there the first level's intro, its lives line in white (the unit tests read its text).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_keys.sh"

menu_need_data

e2e_start
sleep 0.3
e2e_shot title >/dev/null
mkdir -p "$E2E_DIR"
"$E2E_CONVERT" "bmp:$E2E_DATA/img/logo.bmp" "png:$E2E_DIR/logo.png"
# Inside where the panel will be, the title picture still shows.
for xy in "100 100" "320 240" "500 400" "126 176"; do
    # shellcheck disable=SC2086
    [ "$(e2e_pixel title $xy)" = "$(e2e_pixel logo $xy)" ] || e2e_fail "title: pixel $xy is not the picture's"
done

e2e_wait_screen main 10 e2e_menu_shown || e2e_fail "no main page within 10 s"
# shellcheck disable=SC2046
[ "$(e2e_pixel main 10 10)" = "$(e2e_pixel logo 10 10)" ] || e2e_fail "main page: the frame is not the title picture"
[ "$(e2e_ink main 300 120 280 40)" = 0 ] || e2e_fail "main page: the panel is not black"
[ "$(e2e_ink main 75 75 60 20)" -gt 0 ] || e2e_fail "main page: no title text"
for y in 175 225 275; do
    [ "$(e2e_ink main 125 "$y" 40 20)" -gt 0 ] || e2e_fail "main page: no row text at y $y"
done
[ "$(menu_cursor_row main)" = 0 ] || e2e_fail "main page: cursor not on row 0 but $(menu_cursor_row main)"

menu_tap_until Down "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "Down did not reach row 1"
menu_tap_until Down "[ \"\$(menu_cursor_row now)\" = 2 ]" || e2e_fail "Down did not reach row 2"
menu_tap_until Up "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "Up did not go back to row 1"
menu_tap_until Up "[ \"\$(menu_cursor_row now)\" = 0 ]" || e2e_fail "Up did not go back to row 0"

# The level-set page has two rows: none at y 275.
menu_tap_until space "[ \"\$(e2e_ink now 125 275 60 20)\" = 0 ]" || e2e_fail "Space did not open the level-set page"
e2e_shot sets >/dev/null
[ "$(menu_cursor_row sets)" = 0 ] || e2e_fail "level-set page: cursor not on row 0"
[ "$(e2e_ink sets 125 175 60 15)" -gt 0 ] || e2e_fail "level-set page: no first row"

# The intro: the background's frame, the lives line in white, the crest at the bottom-left.
"$E2E_CONVERT" "bmp:$E2E_DATA/img/bg.bmp" "png:$E2E_DIR/bg.png"
menu_tap_until space "[ \"\$(e2e_pixel now 10 10)\" = \"\$(e2e_pixel bg 10 10)\" ]" ||
    e2e_fail "Space on the level-set page did not open the intro"
sleep 0.3
e2e_shot intro >/dev/null
[ "$(e2e_pixel intro 630 10)" = "$(e2e_pixel bg 630 10)" ] || e2e_fail "intro: no background frame"
white=$(menu_count_colour intro 150 175 200 20 "255 255 255")
[ "$white" -gt 20 ] || e2e_fail "intro: no white lives line ($white white pixels)"
[ "$(e2e_ink intro 150 100 300 20)" -gt 0 ] || e2e_fail "intro: no level title line"
[ "$(e2e_ink intro 150 200 300 20)" -gt 0 ] || e2e_fail "intro: no prompt line"
"$E2E_CONVERT" "bmp:$E2E_DATA/img/crest.bmp" "png:$E2E_DIR/crest.png"
ch=$("$E2E_CONVERT" "$E2E_DIR/crest.png" -format "%h" info:)
for xy in "2 $((ch - 3))" "5 $((ch / 2))"; do
    read -r cx cy <<<"$xy"
    [ "$(e2e_pixel intro "$cx" $((480 - ch + cy)))" = "$(e2e_pixel crest "$cx" "$cy")" ] ||
        e2e_fail "intro: crest pixel $cx,$cy not at the bottom-left"
done

e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: title, main page, cursor, level-set page, intro"

# menu_keys.sh: helpers the menu and credits end-to-end tests share, on top of lib.sh.
#
# The menu reads its keys by polling every 230 ms, so a press held longer than that may be
# seen twice and one held shorter may be missed. menu_tap_until therefore taps briefly
# (seen at most once) and looks at the screen after each tap until the change shows.

MENU_TAP_MS=${MENU_TAP_MS:-120}
MENU_SETTLE_MS=${MENU_SETTLE_MS:-350}

# What the menu, credits and play screens draw: without it the screens cannot be checked,
# and the data tree lacking it is a broken build (e2e_need_data fails the test).
menu_need_data()
{
    e2e_need_data font/system.mxf font/e.mxf img/logo.bmp img/bg.bmp img/crest.bmp \
        img/hero/hero1.bmp img/hero/hero_jump1.bmp img/grandma/evil1.bmp \
        level/level1.grd Tarnwick/level/level1.grd
}

# menu_cursor_row NAME: the rows (0 to 2) whose cursor place at x 100, y 175 + 50 * row
# has ink; the texts start at x 125, so only the cursor can ink there.
menu_cursor_row()
{
    local rows="" r
    for r in 0 1 2; do
        if [ "$(e2e_ink "$1" 100 $((175 + 50 * r)) 24 25)" -gt 0 ]; then
            rows="$rows${rows:+ }$r"
        fi
    done
    echo "$rows"
}

# menu_tap_until KEY CONDITION: taps KEY until CONDITION (evaluated after a fresh
# screenshot named "now") holds; 1 when it never did.
menu_tap_until()
{
    menu_until e2e_hold "$@"
}

# menu_pad_until CONTROL CONDITION: the same with a pad control (e2e_pad_hold's names).
menu_pad_until()
{
    menu_until e2e_pad_hold "$@"
}

# menu_until HOLD CONTROL CONDITION: taps with HOLD CONTROL MS until CONDITION holds.
menu_until()
{
    local hold=$1 n
    shift
    for n in 1 2 3 4 5 6 7 8 9 10; do
        "$hold" "$1" "$MENU_TAP_MS"
        # The rest varies from tap to tap: taps as far apart as a whole number of menu
        # periods (the screenshot's time counts too) would each miss the menu's look alike.
        e2e_sleep_ms $((MENU_SETTLE_MS + n * 97 % 230))
        [ "$(e2e_running)" = 1 ] || return 1
        e2e_shot now >/dev/null
        if eval "$2"; then
            return 0
        fi
    done
    return 1
}

# menu_count_colour NAME X Y W H "R G B": how many pixels of the region have that colour.
menu_count_colour()
{
    local png c
    png=$(e2e_png "$1") || exit 1
    read -r -a c <<<"$6"
    "$E2E_CONVERT" "$png" -crop "$4x$5+$2+$3" +repage \
        -fill black +opaque "rgb(${c[0]},${c[1]},${c[2]})" \
        -fill white -opaque "rgb(${c[0]},${c[1]},${c[2]})" \
        -colorspace gray -format "%[fx:int(mean*w*h+0.5)]\n" info:
}

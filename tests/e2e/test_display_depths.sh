#!/usr/bin/env bash
# The shipped game on a 16-bit and a 24-bit display: the menu, the credits and the first
# play frame match the 24-bit run within what 16 bits a pixel can hold, and no sprite shows
# its white on either.
#   test_display_depths.sh          both runs side by side, then the comparison
#   test_display_depths.sh DEPTH    one run, its screenshots in E2E_OUT/test_display_depths-DEPTH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The table: each display depth, and how far a colour channel may stray from the 24-bit
# run (a 5-bit channel keeps steps of 8, and the screenshot rounds on top).
DEPTHS=(
    "24 0"
    "16 16"
)

if [ -n "${1:-}" ]; then
    E2E_TEST="test_display_depths-$1"
    E2E_DEPTH=$1
    source "$here/lib.sh"
    source "$here/menu_keys.sh"
    # Black within what a 16-bit screenshot reads it as (8, 0, 8).
    is_black()
    {
        local r g b
        read -r r g b <<<"$(e2e_pixel "$1" "$2" "$3")"
        [ "$r" -le 16 ] && [ "$g" -le 16 ] && [ "$b" -le 16 ]
    }
    wait_for()
    {
        local i
        for i in $(seq 50); do
            e2e_shot "$1" >/dev/null
            if eval "$2"; then return 0; fi
            sleep 0.2
        done
        e2e_fail "$1: $3"
    }
    e2e_start
    wait_for menu 'is_black menu 300 60 && ! is_black menu 30 20' "no menu panel"
    menu_tap_until Down "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "Down did not reach \"Credits\""
    menu_tap_until space "[ \"\$(e2e_ink now 300 120 280 40)\" -gt 5000 ]" ||
        e2e_fail "Space on \"Credits\" did not open the credits"
    sleep 0.2
    e2e_shot credits >/dev/null
    e2e_key Return
    menu_tap_until Up "[ \"\$(menu_cursor_row now)\" = 0 ]" || e2e_fail "Up did not reach \"Single Player \""
    e2e_key space space
    wait_for intro 'is_black intro 300 60 && ! is_black intro 30 20' "no level intro"
    e2e_key Return
    wait_for play 'is_black play 30 20' "no play screen"
    e2e_quit_clean
    exit 0
fi

source "$here/lib.sh"
# What the runs need, looked for once here: a run that skips (77) skips the whole test,
# never counts as a failure, and never as a pass either.
e2e_need Xvfb xdotool xwd awk
[ -x "$E2E_CONVERT" ] || e2e_need convert
pids=()
for row in "${DEPTHS[@]}"; do
    read -r depth _ <<<"$row"
    bash "$0" "$depth" &
    pids+=($!)
done
skipped=0
for pid in "${pids[@]}"; do
    status=0
    wait "$pid" || status=$?
    case $status in
        0) ;;
        77) skipped=1 ;;
        *) e2e_fail "a run failed (its screenshots are beside this test's folder)" ;;
    esac
done
[ "$skipped" = 0 ] || e2e_skip "a run could not start here (its reason is above)"

shot() { echo "$E2E_OUT/test_display_depths-$1/$2.png"; }

# The regions that must match: the title's frame above the menu's panel and the menu's hero;
# the credits' panel with the hero, the mirrored grandma and the name line (not the motto,
# in a random colour); the first play frame's view left of the first grandma's ledge (the
# items there take a random kind each game). And no pure white where the sprites are.
REGIONS=(
    "menu 0 0 640 50"
    "menu 125 316 32 64"
    "credits 100 300 440 78"
    "play 75 75 400 384"
)
WHITE=(
    "menu 125 316 32 64"
    "credits 125 315 32 64"
    "credits 488 315 32 64"
    "play 75 75 480 384"
)
for row in "${DEPTHS[@]}"; do
    read -r depth limit <<<"$row"
    for r in "${WHITE[@]}"; do
        read -r name x y w h <<<"$r"
        white=$("$E2E_CONVERT" "$(shot "$depth" "$name")" -crop "${w}x$h+$x+$y" +repage -fill black +opaque white \
            -fill white -opaque white -colorspace gray -format "%[fx:int(mean*w*h+0.5)]" info:)
        [ "$white" = 0 ] || e2e_fail "$depth-bit $name: $white pure white pixels in $w x $h at $x, $y"
    done
    [ "$depth" = 24 ] && continue
    for r in "${REGIONS[@]}"; do
        read -r name x y w h <<<"$r"
        diff=$(e2e_max_diff "$(shot 24 "$name")" "$(shot "$depth" "$name")" "$x" "$y" "$w" "$h")
        [ "$diff" -le "$limit" ] ||
            e2e_fail "$depth-bit $name differs from 24-bit by $diff in $w x $h at $x, $y (at most $limit)"
        e2e_log "$depth-bit $name at $x, $y: at most $diff from 24-bit"
    done
done
echo "ok: the 16-bit display draws menu, credits and play as the 24-bit one, sprites keyed"

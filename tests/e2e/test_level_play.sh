#!/usr/bin/env bash
# Plays the first level of the first set to its exit: the level checker's hold script for
# level 1 (with its grandmas removed, so nothing can kill the hero) is fed to the game as
# held keys, and the intro of level 2 must follow.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"   # the screens' tests (play_is_intro, ...)

[ -x "${TOOLS_DIR:-}/lvlcheck" ] || e2e_fail "no level checker at \$TOOLS_DIR/lvlcheck"
HOLD="$E2E_OUT/test_level_play.hold"
NEXT_TITLE="Hedgerow Hop"   # level 2 of the set, for the failure message only

# Inside the copied data tree: level 1 without its enemies, and the keys that finish it.
strip_level1()
{
    "$TOOLS_DIR/lvlcheck" --no-enemies level/level1.noenemy --hold "$HOLD" level/level1.grd \
        >"$E2E_OUT/test_level_play.check" || return 1
    mv level/level1.noenemy level/level1.grd
}

# Feeds the "MS KEY..." lines: each line's keys are held for MS, with the times taken
# from one clock so that the small delays of xdotool do not add up.
play_hold_script()
{
    local start now due=0 ms keys k held="" line
    start=$(date +%s%N)
    while read -r line; do
        ms=${line%% *}
        keys=" ${line#"$ms"} "
        [ "$keys" = " $ms " ] && keys="  "
        for k in $held; do
            case "$keys" in *" $k "*) ;; *) e2e_keyup "$k" ;; esac
        done
        for k in $keys; do
            case " $held " in *" $k "*) ;; *) e2e_keydown "$k" ;; esac
        done
        held=$keys
        due=$(( due + ms ))
        now=$(( ($(date +%s%N) - start) / 1000000 ))
        [ "$now" -lt "$due" ] && e2e_sleep_ms $(( due - now ))
    done <"$HOLD"
    for k in $held; do e2e_keyup "$k"; done
}

# 1 when the screenshot shows an intro screen: the black panel where play shows the map.
is_intro()
{
    local ink
    ink=$(e2e_ink "$1" 200 250 380 160)
    [ "$ink" -lt 50 ] && echo 1 || echo 0
}

mkdir -p "$E2E_OUT"
E2E_PREPARE=strip_level1
e2e_start
[ -s "$HOLD" ] || e2e_fail "the checker wrote no hold script: $(cat "$E2E_OUT/test_level_play.check")"
e2e_wait_screen menu 10 play_is_main_page || e2e_fail "no start menu within 10 s"
e2e_key space                # "Single Player "
# A tap the menu saw twice has chosen the first set too: its intro shows already.
e2e_wait_screen menu 10 play_is_set_page_or_intro || e2e_fail "Single Player did not open the set page"
play_is_intro menu || e2e_key space   # "New Brambledash Levels"
e2e_wait_screen intro1 10 play_is_intro || e2e_fail "no level intro after choosing the first set"
e2e_title_mask intro1
e2e_key Return
shows_play() { [ "$(is_intro "$1")" = 0 ]; }
e2e_wait_screen play 10 shows_play || e2e_fail "Enter did not start level 1"

play_hold_script
e2e_wait_screen intro2 5 play_is_intro ||
    e2e_fail "after the hold script the game still shows play, not the intro of \"$NEXT_TITLE\" (see $E2E_DIR)"
e2e_title_mask intro2
differ=$(e2e_mask_diff intro1 intro2)
[ "$differ" -gt 100 ] || e2e_fail "the intro after level 1 shows level 1's title again"
[ "$(e2e_running)" = 1 ] || e2e_fail "the game ended"
echo "ok: level 1 played to its exit by the checker's keys; the intro of level 2 shows"

#!/usr/bin/env bash
# Play from the intro: Enter starts play on a flat test level; holding the right arrow walks
# the hero right across the view, and from view column 15 the view scrolls under it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

make_walk() { play_level walk 120; }
E2E_PREPARE=make_walk
e2e_start --run walk.grd
play_enter
play_is_intro intro || e2e_fail "no level intro before play"
e2e_shot play >/dev/null
play_is_play play || e2e_fail "Enter on the intro did not start play"
[ "$(play_hero_area play 4)" -gt 100 ] || e2e_fail "the hero is not at its start"
[ "$(play_diff play 75 203 123 203 16 64)" -gt 100 ] || e2e_fail "the left wall is not in view"

# Short presses of about a tick each until the hero has left its start: ten columns short
# of where the view would scroll.
left_start() { [ "$(play_hero_area "$1" 4)" = 0 ]; }
for i in $(seq 30); do
    e2e_hold Right 100
    e2e_shot walked >/dev/null
    left_start walked && break
done
left_start walked || e2e_fail "the hero did not walk away from its start"
[ "$(play_diff walked 75 203 123 203 16 64)" -gt 100 ] || e2e_fail "the view scrolled too early"

# Held on, the hero reaches view column 15 and the view scrolls under it: the wall goes.
scrolled() { [ "$(play_diff "$1" 75 203 123 203 16 64)" = 0 ]; }
e2e_keydown Right
e2e_wait_screen scrolled 10 scrolled || { e2e_keyup Right; e2e_fail "the view did not scroll"; }
e2e_keyup Right
[ "$(play_hero_area scrolled 15)" -gt 100 ] || e2e_fail "the hero is not at view column 15"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: Enter starts play, the hero walks right, then the view scrolls"

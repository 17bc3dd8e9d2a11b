#!/usr/bin/env bash
# The installed game runs at the display's pace: its loop flips about as often as the display
# shows frames (the compatibility layer's vsync), not hundreds of times a second as on the
# classic SDL 1.2, which the package must therefore not pull in. The flips are counted by a
# preload (tests/e2e/flip_count.cpp). The build is installed into a prefix; with
# BD_INSTALLED_COMMAND set (the package test: /usr/games/brambledash) that command runs.
source "$(dirname "$0")/lib.sh"

e2e_installed_command
command=$INSTALLED_COMMAND

mkdir -p "$E2E_TMP/player"
E2E_COMMAND=$command
E2E_CWD="$E2E_TMP/player"
e2e_preload "$TOOLS_DIR/libflip_count.so"
E2E_ENV+=("FLIP_COUNT=$E2E_TMP/flips")
e2e_start

# "FLIPS MS" as the preload last wrote it.
sample()
{
    [ -s "$E2E_TMP/flips" ] || e2e_fail "the game wrote no flip count"
    read -r flips ms <"$E2E_TMP/flips"
    echo "$flips $ms"
}
e2e_wait_menu
read -r f0 t0 <<<"$(sample)"
sleep 3
read -r f1 t1 <<<"$(sample)"
[ "$t1" -gt "$t0" ] || e2e_fail "no flips counted in 3 s"
rate=$(( (f1 - f0) * 1000 / (t1 - t0) ))
e2e_log "$rate flips a second on the menu"
[ "$rate" -gt 5 ] || e2e_fail "the game flips $rate times a second: it hardly runs"
[ "$rate" -le 150 ] || e2e_fail "the game flips $rate times a second: its loop is not paced by the display"
e2e_quit_clean
echo "ok: the installed game flips $rate times a second, at the display's pace"

#!/usr/bin/env bash
# The installed brambledash command, started from a folder of the player's with a relative
# "--run" path: the level it names shows its own title on the intro, and Escape quits with 0;
# told apart by content: a level file named .txt is played as it is, a level text and a
# Tiled map are compiled and checked first (the text's grandma on the start fails the
# check, said in a line, and it is played anyway), and a text that does not compile is
# refused with grdc's reason. No temporary level is left behind.
# The build is installed into a prefix whose path has spaces; with BD_INSTALLED_COMMAND set
# (the package test: /usr/games/brambledash) that command is started instead.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

e2e_installed_command
command=$INSTALLED_COMMAND

# A level whose title is known (the first set's second, "Hedgerow Hop"), in a folder with
# spaces below the folder the player starts the game from.
player="$E2E_TMP/the player's home"
mkdir -p "$player/my levels"
cp "$GAME_DIR/level/level2.grd" "$player/my levels/far away.grd"

# From the title through "Single Player" and the first set to the level's intro.
to_intro()
{
    e2e_wait_menu
    e2e_key space space
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        e2e_shot "$1" >/dev/null
        play_is_intro "$1" && return 0
        sleep 0.3
    done
    e2e_fail "$1: no level intro after choosing the first set"
}

# What the intro of that level looks like when the game is started in its own data tree.
e2e_start --run level/level2.grd
to_intro reference
e2e_title_mask reference
e2e_key Escape
e2e_wait_exit 10 >/dev/null

E2E_COMMAND=$command
E2E_CWD=$player
e2e_start --run "my levels/far away.grd"
to_intro installed
e2e_title_mask installed
[ "$(e2e_ink installed 150 95 440 40)" -gt 100 ] || e2e_fail "the intro shows no title"
differ=$(e2e_mask_diff reference installed)
[ "$differ" -lt 20 ] || e2e_fail "the intro's title is not the --run level's ($differ pixels differ)"
e2e_quit_clean

# The same level file named as a level text: its content, not its name, makes it a level.
cp "$GAME_DIR/level/level2.grd" "$player/my levels/binary.txt"
e2e_start --run "my levels/binary.txt"
to_intro binary
e2e_title_mask binary
differ=$(e2e_mask_diff reference binary)
[ "$differ" -lt 20 ] || e2e_fail "a level file named .txt was not played as it is ($differ pixels differ)"
e2e_quit_clean

# A level text and a Tiled map of the fixtures, against the build's game on what grdc makes
# of them.
fixtures="$(dirname "$0")/../fixtures/levels"
cp "$fixtures/grandma_start.txt" "$player/my levels/grandma.txt"
"$TOOLS_DIR/grdc" tmx "$fixtures/walk.txt" "$player/my levels/walk.tmx"
tmp_before=$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'brambledash.*' | sort)
for source in grandma.txt walk.tmx; do
    name=${source%.*}
    "$TOOLS_DIR/grdc" build "$player/my levels/$source" "$E2E_TMP/$name.grd"
    unset E2E_COMMAND E2E_CWD
    e2e_start --run "$E2E_TMP/$name.grd"
    to_intro "$name-reference"
    e2e_title_mask "$name-reference"
    e2e_key Escape
    e2e_wait_exit 10 >/dev/null
    E2E_COMMAND=$command
    E2E_CWD=$player
    e2e_start --run "my levels/$source"
    to_intro "$name"
    e2e_title_mask "$name"
    differ=$(e2e_mask_diff "$name-reference" "$name")
    [ "$differ" -lt 20 ] || e2e_fail "--run $source: the intro's title is not the compiled level's ($differ pixels differ)"
    e2e_key Escape
    status=$(e2e_wait_exit 10)
    [ "$status" = 0 ] || e2e_fail "--run $source: exit status $status"
    err=$(e2e_stderr)
    if [ "$source" = grandma.txt ]; then
        want="$player/my levels/grandma.txt: enemy 0 (from cell 90) reaches the hero at its start in tick 1"
        [[ "$err" == *"$want"* ]] || e2e_fail "--run grandma.txt: no checker line: $err"
        [[ "$err" == *"brambledash: the level checker fails $player/my levels/grandma.txt (the data build would refuse it); playing it anyway"* ]] ||
            e2e_fail "--run grandma.txt: no line saying it is played anyway: $err"
    else
        [ -z "$err" ] || e2e_fail "--run walk.tmx wrote: $err"
    fi
done
[ "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'brambledash.*' | sort)" = "$tmp_before" ] ||
    e2e_fail "the compiled levels' temporary folders were left behind"

# A text that does not compile: grdc's reason and one line, status 1, no game.
printf 'name Broken\nmap\n' >"$player/broken.txt"
out=$(cd "$player" && "$command" --run broken.txt 2>&1) && e2e_fail "a level text that does not compile was played"
[[ "$out" == *"$player/broken.txt:"* ]] || e2e_fail "no grdc reason for broken.txt: $out"
[[ "$out" == *"brambledash: --run $player/broken.txt: the level does not compile, so there is nothing to play" ]] ||
    e2e_fail "no line saying broken.txt does not compile: $out"
echo "ok: the installed command runs a relative --run level file, level text and Tiled map from the player's folder"

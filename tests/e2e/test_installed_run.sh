#!/usr/bin/env bash
# The installed brambledash command, started from a folder of the player's with a relative
# "--run" path: the level it names shows its own title on the intro, and Escape quits with 0.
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
echo "ok: the installed command runs a relative --run level from the player's folder"

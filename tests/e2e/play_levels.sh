# play_levels.sh: small test levels for the play tests, written as level text and compiled
# with grdc inside the copied data tree (sourced by test_play_*.sh after lib.sh).
#
# The layout of every level here: walls of stone two columns thick at the left, a grass
# floor in row 20, the hero standing on it at column 4 (view x 139, y 331 on screen).

PLAY_HERO_X=$((75 + 16 * 4))
PLAY_HERO_Y=$((75 + 16 * 16))

# play_level NAME COLUMNS [EXTRA]: writes level NAME.grd in the current folder. EXTRA is an
# awk snippet run for each cell (variables r, c; set ch) after the plain layout is chosen.
play_level()
{
    local name=$1 cols=$2 extra=${3:-}
    {
        echo "name $name"
        echo "tile . 3 0"
        echo "tile G 1 1"
        echo "tile B 4 0"
        echo "tile W 10 1"
        echo "tile D 14 0"
        echo "hero H 3"
        echo "enemy X 3"
        echo "item * 3"
        echo "map"
        awk -v cols="$cols" "BEGIN {
            for (r = 0; r < 24; r++) {
                line = \"\"
                for (c = 0; c < cols; c++) {
                    if (c < 2 || c >= cols - 2) ch = \"W\"
                    else if (r >= 20) ch = \"G\"
                    else if (c % 10 == 0 && r < 6) ch = \"B\"
                    else ch = \".\"
                    if (r == 16 && c == 4) ch = \"H\"
                    $extra
                    line = line ch
                }
                print line
            }
        }"
        echo "end"
    } >"$name.txt"
    "$TOOLS_DIR/grdc" build "$name.txt" "$name.grd" || return 1
}

# From the title to play: "Play New Game", the first level set (--run plays its own file
# instead), then Enter on the level's intro; each step waits until its screen shows.
play_enter()
{
    e2e_wait_screen menu 10 play_is_main_page || e2e_fail "no start menu within 10 s"
    e2e_key space
    # A tap the menu saw twice has chosen the first set too: its intro shows already.
    e2e_wait_screen menu 10 play_is_set_page_or_intro || e2e_fail "Single Player did not open the set page"
    play_is_intro menu || e2e_key space
    e2e_wait_screen intro 10 play_is_intro || e2e_fail "choosing the first set did not open the intro"
    e2e_key Return
    e2e_wait_screen play 10 play_is_play || e2e_fail "Enter on the intro did not start play"
}

# play_diff NAME X1 Y1 X2 Y2 W H: how many pixels of the W x H region at (X1, Y1) differ
# from the region at (X2, Y2) of the same screenshot. Sky tiles repeat every 16 pixels, so
# two sky regions a whole number of cells apart give 0.
play_diff()
{
    local png
    png=$(e2e_png "$1") || exit 1
    "$E2E_CONVERT" "$png" -crop "$6x$7+$2+$3" +repage \( "$png" -crop "$6x$7+$4+$5" +repage \) \
        -metric AE -compare -format "%[distortion]\n" info: 2>/dev/null ||
        e2e_fail "could not compare regions of $png"
}

# play_cell_x COLUMN, play_cell_y ROW: the screen corner of a view cell.
play_cell_x() { echo $((75 + 16 * $1)); }
play_cell_y() { echo $((75 + 16 * $1)); }

# play_hero_area NAME COLUMN: 0 pixels when the hero's figure at view column COLUMN (rows
# 16 to 19) shows only sky, compared with rows 8 to 11 of the same columns.
play_hero_area()
{
    play_diff "$1" "$(play_cell_x "$2")" "$(play_cell_y 16)" "$(play_cell_x "$2")" "$(play_cell_y 8)" 32 64
}

# For the hero at its start (view column 4, facing right): play_feet NAME, the pixels of its
# lower half that differ from sky (0 once it has left the ground); play_bullet_row NAME, those
# of its second row from two columns right of it to the view's end (0 while nothing flies).
play_feet()
{
    play_diff "$1" "$(play_cell_x 4)" "$(play_cell_y 18)" "$(play_cell_x 4)" "$(play_cell_y 8)" 32 32
}
play_bullet_row()
{
    play_diff "$1" "$(play_cell_x 7)" "$(play_cell_y 17)" "$(play_cell_x 7)" "$(play_cell_y 8)" 320 16
}
# The same as tests for e2e_wait_screen: the hero in the air, on the ground, a bullet flying.
play_in_air() { [ "$(play_feet "$1")" = 0 ]; }
play_on_ground() { [ "$(play_feet "$1")" -gt 50 ]; }
play_bullet_flies() { [ "$(play_bullet_row "$1")" -gt 0 ]; }

# Whether a screenshot shows the play screen (sky in the view), the intro ("Press Start"
# under a black panel) or the start menu (the panel black there as well).
play_is_play() { [ "$(e2e_ink "$1" 350 250 200 40)" -gt 7000 ]; }
play_is_intro() { [ "$(e2e_ink "$1" 350 250 200 40)" -lt 50 ] && [ "$(e2e_ink "$1" 150 198 330 18)" -gt 200 ]; }
play_is_menu() { [ "$(e2e_ink "$1" 350 250 200 40)" -lt 50 ] && [ "$(e2e_ink "$1" 150 198 330 18)" -lt 20 ]; }
# Play and not the title picture: the score line's black strip between the title and the score.
play_is_playing() { play_is_play "$1" && [ "$(e2e_ink "$1" 200 15 140 8)" -lt 20 ]; }
# The menu's two pages: only the first has a third row ("Exit", at 125, 275).
play_is_main_page() { play_is_menu "$1" && [ "$(e2e_ink "$1" 125 275 60 16)" -gt 0 ]; }
play_is_set_page_or_intro() {
    play_is_intro "$1" || { play_is_menu "$1" && [ "$(e2e_ink "$1" 125 275 60 16)" -eq 0 ]; }
}

# play_replay NAME LEVEL: writes the replay NAME.bdr in the current folder, a run on the
# --run level LEVEL.grd (kinds 1 for its items) that walks the menu and the intro into play
# (a tick every 4 passes, as a 60 Hz display draws) and then plays the replay text read from
# standard input (replay_text.h: tick N KEYS, pass N KEYS, ...); for E2E_PREPARE functions.
play_replay()
{
    local name=$1 level=$2
    {
        echo "run $level.grd"
        echo "load run kinds all 1"
        echo "load run kinds all 1"
        echo "pass 6"
        echo "fire"
        echo "pass 3"
        echo "fire space"
        echo "pass 3"
        echo "fire space"
        echo "pass 3"
        echo "pass enter"
        echo "pace 4"
        cat
    } >"$name.replay.txt"
    "$TOOLS_DIR/rplc" build "$name.replay.txt" "$name.bdr" || return 1
}

# lib.sh: the end-to-end library: the real game under its own Xvfb, driven by XTEST keys
# through xdotool and checked on screenshots of its window.
#
# A test script:
#   source "$(dirname "$0")/lib.sh"
#   e2e_start                      # or: e2e_start --run level/level2.grd
#   e2e_key Escape
#   status=$(e2e_wait_exit 10)     # assign first: a timeout then ends the test
#   [ "$status" = 0 ] || e2e_fail "exit status $status"
#   (or e2e_quit_clean: those three lines, and no error lines either)
#
# Environment (set by CTest): GAME_DIR, the built game beside its data tree; E2E_OUT, where
# each test keeps its screenshots and the game's stderr (E2E_OUT/<test>/). Optional:
# E2E_PREPARE, the name of a shell function run inside E2E_DATA before the game starts;
# E2E_SDL_LIB, an SDL library file the game must load and run on (the classic SDL runs);
# E2E_KEY_MS and E2E_KEY_GAP_MS, how long e2e_key holds each key and waits after it;
# E2E_COMMAND, a command to start instead of the copied tree's ./brambledash (an installed
# game), from the folder E2E_CWD (E2E_DATA is then that folder); E2E_DEPTH, the display's
# depth in bits (24 unless given).
#
# The game reads its keys by polling the key state (the menu every 230 ms, play every
# 80 ms), so a tap must stay down long enough to be seen: e2e_key holds each key just over
# one menu period. A held key may then be seen twice by the menu; menus stop at their ends.

set -euo pipefail

# A script that runs as several tests (one a table row) names each run before sourcing this.
E2E_TEST=${E2E_TEST:-$(basename "$0" .sh)}
E2E_OUT=${E2E_OUT:-/tmp/brambledash-e2e}
E2E_DIR="$E2E_OUT/$E2E_TEST"
rm -rf "$E2E_DIR"
E2E_KEY_MS=${E2E_KEY_MS:-260}
E2E_KEY_GAP_MS=${E2E_KEY_GAP_MS:-260}
# The window is found by the caption the game sets, read from the game's header.
E2E_DEPTH=${E2E_DEPTH:-24}
E2E_CAPTION=$(sed -n 's/^constexpr char WINDOW_CAPTION\[\] = "\(.*\)";.*/\1/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../../src/game.h")
[ -n "$E2E_CAPTION" ] || { echo "FAIL [$E2E_TEST]: no WINDOW_CAPTION in src/game.h" >&2; exit 1; }
E2E_TMP=""
E2E_DATA=""
XVFB_PID=""
GAME_PID=""
WINDOW=""

# The real ImageMagick, in case a stand-in is earlier on the PATH.
if [ -x /usr/bin/convert ]; then E2E_CONVERT=/usr/bin/convert; else E2E_CONVERT=convert; fi

e2e_fail()
{
    echo "FAIL [$E2E_TEST]: $*" >&2
    if [ -n "$E2E_DIR" ] && [ -s "$E2E_DIR/stderr.txt" ]; then
        echo "--- the game's stderr:" >&2
        cat "$E2E_DIR/stderr.txt" >&2
        echo >&2
    fi
    exit 1
}

e2e_log()
{
    echo "[$E2E_TEST] $*" >&2
}

# Sleeps for a number of milliseconds.
e2e_sleep_ms()
{
    sleep "$(awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }')"
}

# Ends the game if it still runs (a test may start it again with other arguments).
e2e_end_game()
{
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill "$GAME_PID" 2>/dev/null || true
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$GAME_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$GAME_PID" 2>/dev/null || true
    fi
    if [ -n "$GAME_PID" ] && [ -n "$E2E_TMP" ]; then
        for _ in $(seq 50); do
            [ -e "$E2E_TMP/status" ] && break
            sleep 0.1
        done
    fi
    GAME_PID=""
    WINDOW=""
}

e2e_cleanup()
{
    local rc=$?
    set +e
    e2e_end_game
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
    exit "$rc"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# The game's own environment, for the game alone and not the tools around it, kept as arrays
# so that no value is ever split: E2E_ENV holds env(1)'s words (-u NAME first, then
# NAME=VALUE), E2E_PRELOAD the libraries added to LD_PRELOAD, E2E_LIBRARY_PATH the folders put
# before LD_LIBRARY_PATH. e2e_env_base sets them back to what every run starts with: the
# classic runs' SDL folder first on the library path.
e2e_env_base()
{
    E2E_ENV=()
    E2E_PRELOAD=()
    E2E_LIBRARY_PATH=()
    [ -z "${E2E_SDL_LIB:-}" ] || E2E_LIBRARY_PATH+=("$(dirname "$E2E_SDL_LIB")")
}
e2e_env_base

# e2e_tmp: makes the test's temporary folder E2E_TMP once (removed when the test ends).
e2e_tmp()
{
    [ -n "$E2E_TMP" ] || E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/bd-e2e.XXXXXX") ||
        e2e_fail "cannot make a temporary folder"
}

# e2e_preload LIBRARY: the game starts with LIBRARY preloaded, beside any preload already
# asked for and whatever LD_PRELOAD holds. ld.so splits LD_PRELOAD at blanks and colons, so
# the library goes in by its bare name and its folder onto LD_LIBRARY_PATH, which keeps
# blanks; only a colon cannot be said there.
e2e_preload()
{
    [ -f "$1" ] || e2e_fail "no $1 (built with the tests)"
    case $1 in
        *:*) e2e_skip "$1: a path holding a colon cannot be preloaded (ld.so splits its paths there)" ;;
    esac
    E2E_PRELOAD+=("$(basename "$1")")
    E2E_LIBRARY_PATH+=("$(dirname "$1")")
}

# e2e_skip WHY: the test cannot run here; CTest shows it as skipped (SKIP_RETURN_CODE 77).
e2e_skip()
{
    echo "SKIP [$E2E_TEST]: $*" >&2
    exit 77
}

# A tool a test needs and the machine lacks skips the test, saying which.
e2e_need()
{
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            e2e_skip "$tool is not installed (scripts/setup.sh installs it)"
    done
}

# e2e_need_data FILE...: the data tree (GAME_DIR) holds each FILE. The build always makes the
# whole tree, so a file missing from it is a broken build and fails the test: a screen test
# that skipped here would go green on a data build that lost a picture.
e2e_need_data()
{
    local f
    [ -n "${GAME_DIR:-}" ] || e2e_fail "GAME_DIR is not set (run through ctest)"
    for f in "$@"; do
        [ -f "$GAME_DIR/$f" ] || e2e_fail "the data tree $GAME_DIR has no $f (the build makes it)"
    done
}

# The classic runs' library comes from the test classic_sdl_runtime, which skips without
# the network; then these runs have nothing to run on.
[ -z "${E2E_SDL_LIB:-}" ] || [ -e "$E2E_SDL_LIB" ] ||
    e2e_skip "no classic SDL 1.2 library at $E2E_SDL_LIB (classic_sdl_runtime could not fetch it)"

# Starts a fresh Xvfb on a free display and exports DISPLAY.
e2e_start_xvfb()
{
    local dfile="$E2E_TMP/display" i
    e2e_need Xvfb
    Xvfb -displayfd 3 -screen 0 "1024x768x$E2E_DEPTH" -nolisten tcp -noreset \
        3>"$dfile" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 100); do
        [ -s "$dfile" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
        sleep 0.1
    done
    [ -s "$dfile" ] || e2e_fail "Xvfb gave no display within 10 s"
    export DISPLAY=":$(tr -d '[:space:]' <"$dfile")"
}

# e2e_start [game args]: Xvfb, a fresh copy of the data tree, the game, its window focused.
# Called again, it ends a game still running and starts afresh on the same display.
e2e_start()
{
    local game=./brambledash
    if [ -z "${E2E_COMMAND:-}" ]; then
        [ -n "${GAME_DIR:-}" ] || e2e_fail "GAME_DIR is not set (run through ctest)"
        [ -x "$GAME_DIR/brambledash" ] || e2e_fail "no game at $GAME_DIR/brambledash"
    fi
    e2e_need Xvfb xdotool xwd awk
    [ -x "$E2E_CONVERT" ] || e2e_need convert
    e2e_end_game
    mkdir -p "$E2E_DIR"
    e2e_tmp
    if [ -n "${E2E_COMMAND:-}" ]; then
        game=$E2E_COMMAND
        E2E_DATA=${E2E_CWD:?E2E_CWD names the folder E2E_COMMAND starts in}
    else
        E2E_DATA="$E2E_TMP/game"
        rm -rf "$E2E_DATA"
        mkdir -p "$E2E_DATA"
        cp -a "$GAME_DIR/." "$E2E_DATA/"
    fi
    if [ -n "${E2E_PREPARE:-}" ]; then
        (cd "$E2E_DATA" && "$E2E_PREPARE") || e2e_fail "E2E_PREPARE ($E2E_PREPARE) failed"
    fi
    if [ -z "$XVFB_PID" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
        e2e_start_xvfb
    fi

    e2e_launch "$E2E_DATA" "$game" "$@"
    e2e_find_window
}

# e2e_launch DIR COMMAND [ARGS...]: COMMAND started in DIR with the game's environment
# (E2E_ENV, E2E_PRELOAD, E2E_LIBRARY_PATH) for it alone, its output in E2E_STDOUT (stdout.txt
# of the test) and its error stream in stderr.txt. A small wrapper keeps its exit status in a
# file, so e2e_wait_exit also works from a command substitution, where the game is no child
# of the shell. Sets GAME_PID.
e2e_launch()
{
    local dir=$1 i env=("${E2E_ENV[@]}") joined
    shift
    if [ ${#E2E_LIBRARY_PATH[@]} -gt 0 ]; then
        joined=$(IFS=:; echo "${E2E_LIBRARY_PATH[*]}")
        env+=("LD_LIBRARY_PATH=$joined${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
    fi
    if [ ${#E2E_PRELOAD[@]} -gt 0 ]; then
        joined=$(IFS=:; echo "${E2E_PRELOAD[*]}")
        env+=("LD_PRELOAD=${LD_PRELOAD:+$LD_PRELOAD:}$joined")
    fi
    : >"$E2E_DIR/stderr.txt"
    rm -f "$E2E_TMP/status" "$E2E_TMP/pid"
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} bash -c '
        cd "$1" || exit 1
        status=$2; pidfile=$3; err=$4; out=$5; shift 5
        env "$@" 2>"$err" >"$out" </dev/null &
        echo $! >"$pidfile"
        wait $!
        echo $? >"$status.part" && mv "$status.part" "$status"
    ' e2e-game "$dir" "$E2E_TMP/status" "$E2E_TMP/pid" "$E2E_DIR/stderr.txt" \
        "${E2E_STDOUT:-$E2E_DIR/stdout.txt}" "${env[@]}" "$@" &
    for i in $(seq 50); do
        [ -s "$E2E_TMP/pid" ] && break
        sleep 0.1
    done
    [ -s "$E2E_TMP/pid" ] || e2e_fail "the game did not start"
    GAME_PID=$(cat "$E2E_TMP/pid")
}

# e2e_find_window: waits for the launched game's window (WINDOW) and focuses it; fails, with
# what the game printed, when the game ends first or no window shows within 20 s.
e2e_find_window()
{
    local i
    WINDOW=""
    for i in $(seq 200); do
        WINDOW=$(xdotool search --onlyvisible --name "^${E2E_CAPTION}\$" 2>/dev/null | head -n 1 || true)
        [ -n "$WINDOW" ] && break
        if [ -e "$E2E_TMP/status" ]; then
            cat "${E2E_STDOUT:-$E2E_DIR/stdout.txt}" >&2
            e2e_fail "the game ended with status $(cat "$E2E_TMP/status") before its window showed"
        fi
        sleep 0.1
    done
    [ -n "$WINDOW" ] || e2e_fail "no window captioned '$E2E_CAPTION' within 20 s"
    [ -z "${E2E_SDL_LIB:-}" ] || e2e_check_sdl "$E2E_SDL_LIB"
    e2e_check_preloads
    e2e_focus
}

# e2e_check_sdl LIBRARY: the running game has mapped that SDL library file (E2E_SDL_LIB,
# set by the classic SDL runs, makes e2e_start check it).
e2e_check_sdl()
{
    local want
    want=$(readlink -f "$1")
    grep -qF "$want" "/proc/$GAME_PID/maps" ||
        e2e_fail "the game runs on $(grep -o '/[^ ]*libSDL[^ ]*' "/proc/$GAME_PID/maps" | sort -u | tr '\n' ' '), not on $want"
    # A release whose libsdl1.2debian is itself the compatibility layer would load SDL 2.
    if grep -q 'libSDL2' "/proc/$GAME_PID/maps"; then
        e2e_fail "$want runs on SDL 2: it is no classic SDL 1.2"
    fi
}

# e2e_check_preloads: the running game has mapped every library E2E_PRELOAD asks for.
e2e_check_preloads()
{
    local lib
    for lib in "${E2E_PRELOAD[@]}"; do
        grep -qF "/$lib" "/proc/$GAME_PID/maps" || e2e_fail "the game did not load the preload $lib"
    done
}

# Gives the game window the keyboard focus; no window manager is needed for this.
e2e_focus()
{
    local i
    for i in $(seq 50); do
        timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
        [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$WINDOW" ] && return 0
        sleep 0.1
    done
    e2e_fail "the game window $WINDOW did not take the focus"
}

# Key names are xdotool's (X keysyms): Escape, Return, space, Up, Down, Left, Right, a, s.
e2e_keydown()
{
    xdotool keydown "$1" || e2e_fail "xdotool keydown $1"
}

e2e_keyup()
{
    xdotool keyup "$1" || e2e_fail "xdotool keyup $1"
}

# e2e_hold KEY MS: down, wait, up.
e2e_hold()
{
    e2e_keydown "$1"
    e2e_sleep_ms "$2"
    e2e_keyup "$1"
}

# e2e_key KEY...: each key held E2E_KEY_MS, then E2E_KEY_GAP_MS of rest.
e2e_key()
{
    local k
    for k in "$@"; do
        e2e_hold "$k" "$E2E_KEY_MS"
        e2e_sleep_ms "$E2E_KEY_GAP_MS"
    done
}

# e2e_wait_screen NAME SECONDS TEST...: takes screenshot NAME until the command TEST NAME
# succeeds; 1 when it has not within SECONDS, or the game has ended. A step whose timing
# depends on the game waits so, for what the screen shows, never for a fixed time.
e2e_wait_screen()
{
    local name=$1 tenths=$(( $2 * 10 )) i
    shift 2
    for i in $(seq "$tenths"); do
        e2e_shot "$name" >/dev/null
        "$@" "$name" && return 0
        [ "$(e2e_running)" = 1 ] || return 1
        sleep 0.1
    done
    return 1
}

# e2e_menu_shown NAME: the screenshot shows the start menu's main page: its black panel over
# the title picture, and the first row's text. e2e_wait_menu [SECONDS]: waits for it (the
# title delay is over), as screenshot "menu"; the test fails when it does not come.
e2e_menu_shown()
{
    [ "$(e2e_ink "$1" 400 320 150 80)" = 0 ] && [ "$(e2e_ink "$1" 125 175 100 16)" -gt 0 ]
}
e2e_wait_menu()
{
    e2e_wait_screen menu "${1:-10}" e2e_menu_shown || e2e_fail "no start menu within ${1:-10} s"
}

# e2e_shot NAME: the game window as E2E_OUT/<test>/NAME.png; prints that path.
e2e_shot()
{
    local png="$E2E_DIR/$1.png" xwdf="$E2E_DIR/$1.xwd"
    [ -n "$WINDOW" ] || e2e_fail "e2e_shot before e2e_start"
    timeout 10 xwd -silent -id "$WINDOW" >"$xwdf" || e2e_fail "xwd of window $WINDOW failed"
    # ImageMagick reads a 5-bit red or blue 0 of a 16-bit display as 8 (and 31 as 255): stretch
    # those two channels back so black reads as black.
    local fix=()
    [ "$E2E_DEPTH" != 16 ] || fix=(-channel R,B -level 3.1373%,100% +channel)
    timeout 20 "$E2E_CONVERT" "xwd:$xwdf" "${fix[@]}" "png:$png" || e2e_fail "could not convert $xwdf"
    rm -f "$xwdf"
    echo "$png"
}

e2e_png()
{
    local png="$E2E_DIR/$1.png"
    [ -f "$png" ] || e2e_fail "no screenshot named $1 (take it with e2e_shot first)"
    echo "$png"
}

# e2e_pixel NAME X Y: "R G B" of the screenshot at window coordinates.
e2e_pixel()
{
    local png
    png=$(e2e_png "$1") || exit 1
    "$E2E_CONVERT" "$png" -format \
        "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]\n" \
        info: || e2e_fail "could not read pixel $2,$3 of $png"
}

# e2e_ink NAME X Y W H: how many pixels of that region are not black.
e2e_ink()
{
    local png
    png=$(e2e_png "$1") || exit 1
    "$E2E_CONVERT" "$png" -crop "$4x$5+$2+$3" +repage -channel RGB -separate \
        -evaluate-sequence max -threshold 0 -format "%[fx:int(mean*w*h+0.5)]\n" info: ||
        e2e_fail "could not count ink in $png"
}

# e2e_title_mask NAME: the title line of the level intro in screenshot NAME as a black and
# white picture (E2E_OUT/<test>/NAME-title.png), to compare intros whatever colours the text
# had in that frame.
e2e_title_mask()
{
    "$E2E_CONVERT" "$(e2e_png "$1")" -crop 440x40+150+95 +repage -colorspace gray \
        -threshold 1% "$E2E_DIR/$1-title.png"
}

# e2e_mask_diff NAME1 NAME2: how many pixels two title masks differ in.
e2e_mask_diff()
{
    "$E2E_CONVERT" "$E2E_DIR/$1-title.png" "$E2E_DIR/$2-title.png" -compose difference \
        -composite -threshold 50% -format "%[fx:int(mean*w*h+0.5)]\n" info:
}

# e2e_white NAME X Y W H: how many pixels of that region are pure white.
e2e_white()
{
    local png
    png=$(e2e_png "$1") || exit 1
    "$E2E_CONVERT" "$png" -crop "$4x$5+$2+$3" +repage -fill black +opaque white -fill white \
        -opaque white -colorspace gray -format "%[fx:int(mean*w*h+0.5)]\n" info: ||
        e2e_fail "could not count white in $png"
}

# e2e_max_diff PNG1 PNG2 X Y W H: the largest difference of one colour channel (0 to 255)
# between two pictures (screenshots of this test or another) in that region.
e2e_max_diff()
{
    local a=$1 b=$2
    [ -f "$a" ] && [ -f "$b" ] || e2e_fail "e2e_max_diff: no $a or $b"
    "$E2E_CONVERT" \( "$a" -crop "$5x$6+$3+$4" +repage \) \( "$b" -crop "$5x$6+$3+$4" +repage \) \
        -compose difference -composite -channel RGB -separate -evaluate-sequence max \
        -format "%[fx:int(255*maxima+0.5)]\n" info: || e2e_fail "could not compare $a with $b"
}

# e2e_wait_exit SECONDS: waits for the game to end and prints its exit status.
e2e_wait_exit()
{
    local limit=$(( $1 * 10 )) i
    for i in $(seq "$limit"); do
        if [ -s "$E2E_TMP/status" ]; then
            cat "$E2E_TMP/status"
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "the game did not end within $1 s"
}

# e2e_exit_within MS WHAT: the game's exit status once it has ended; fails with WHAT when it
# still runs MS milliseconds on (for the ends that must come at once).
e2e_exit_within()
{
    local i
    for i in $(seq $(( $1 / 20 ))); do
        [ -s "$E2E_TMP/status" ] && { cat "$E2E_TMP/status"; return 0; }
        sleep 0.02
    done
    e2e_fail "$2: the game still runs after $1 ms"
}

# 1 while the game runs, 0 once it has ended.
e2e_running()
{
    if [ -s "$E2E_TMP/status" ]; then echo 0; else echo 1; fi
}

# The game's standard error so far, byte for byte.
e2e_stderr()
{
    cat "$E2E_DIR/stderr.txt"
}

# Escape ends the game within 10 s with status 0 and nothing on its error stream.
e2e_quit_clean()
{
    local status
    e2e_key Escape
    status=$(e2e_wait_exit 10)
    [ "$status" = 0 ] || e2e_fail "exit status $status"
    [ -z "$(e2e_stderr)" ] || e2e_fail "error lines: $(e2e_stderr)"
}

# Asks the game window to close as a window manager's close button does (WM_DELETE_WINDOW),
# which SDL reports as a quit event.
e2e_close_window()
{
    local helper="${TOOLS_DIR:-}/x11_close"
    [ -x "$helper" ] || e2e_fail "no $helper (it needs libx11-dev at build time)"
    "$helper" "$WINDOW" || e2e_fail "could not ask window $WINDOW to close"
}

# e2e_installed_command: sets INSTALLED_COMMAND to the installed game's command: the one
# BD_INSTALLED_COMMAND names (the package test: /usr/games/brambledash), or else this build
# installed into a prefix whose path has spaces.
e2e_installed_command()
{
    e2e_tmp
    if [ -n "${BD_INSTALLED_COMMAND:-}" ]; then
        INSTALLED_COMMAND=$BD_INSTALLED_COMMAND
    else
        local prefix="$E2E_TMP/an install/usr"
        cmake --install "$(dirname "$TOOLS_DIR")" --prefix "$prefix" >"$E2E_TMP/install.log" ||
            e2e_fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
        INSTALLED_COMMAND="$prefix/games/brambledash"
    fi
    [ -x "$INSTALLED_COMMAND" ] || e2e_fail "no installed command at $INSTALLED_COMMAND"
}

# The pad: a virtual joystick inside the game (tests/e2e/pad_shim.cpp, preloaded), held
# through a named pipe. e2e_pad_setup comes before e2e_start.
e2e_pad_setup()
{
    e2e_preload "${TOOLS_DIR:-}/libbd_padshim.so"
    e2e_tmp
    rm -f "$E2E_TMP/pad"
    mkfifo "$E2E_TMP/pad"
    E2E_ENV+=("BD_PAD_FIFO=$E2E_TMP/pad")
}

# e2e_pad HAT B0 B1 B2: the whole pad at once, hat as SDL's bits (1 up, 2 right, 4 down,
# 8 left), buttons 0 or 1.
e2e_pad()
{
    timeout 5 bash -c 'echo "$1" >"$2"' e2e-pad "$*" "$E2E_TMP/pad" ||
        e2e_fail "the game does not read the pad's pipe"
}

# e2e_pad_hold NAME MS: up, down, left, right (the hat) or b0, b1, b2 held MS, then let go.
e2e_pad_hold()
{
    case "$1" in
        up) e2e_pad 1 0 0 0 ;;
        right) e2e_pad 2 0 0 0 ;;
        down) e2e_pad 4 0 0 0 ;;
        left) e2e_pad 8 0 0 0 ;;
        b0) e2e_pad 0 1 0 0 ;;
        b1) e2e_pad 0 0 1 0 ;;
        b2) e2e_pad 0 0 0 1 ;;
        *) e2e_fail "no pad control named $1" ;;
    esac
    e2e_sleep_ms "$2"
    e2e_pad 0 0 0 0
}

# e2e_hold_open PATH...: before e2e_start, makes the game wait as it opens each PATH (as the
# game names it, e.g. img/bg.bmp) until e2e_release_open lets it go on; a frame shown while
# that file loads stays up meanwhile (tests/e2e/hold_open.cpp, preloaded).
e2e_hold_open()
{
    local list
    e2e_preload "${TOOLS_DIR:-}/libhold_open.so"
    e2e_tmp
    mkdir -p "$E2E_TMP/hold"
    list=$(IFS=:; echo "$*")
    E2E_ENV+=("HOLD_OPEN=$list" "HOLD_OPEN_DIR=$E2E_TMP/hold")
}

# e2e_release_open N: the open of the N-th held path (from 0) goes on.
e2e_release_open()
{
    : >"$E2E_TMP/hold/$1"
}

# --- Recorded runs ------------------------------------------------------------------------

# e2e_headless DIR COMMAND [ARGS...]: runs COMMAND in DIR to its end, with the game's
# environment (as e2e_launch gives it) and SDL's dummy video driver, no window; its output
# in E2E_TMP/headless.out and .err; its exit status is the function's.
e2e_headless()
{
    local dir=$1 env=("${E2E_ENV[@]}") joined
    shift
    if [ ${#E2E_LIBRARY_PATH[@]} -gt 0 ]; then
        joined=$(IFS=:; echo "${E2E_LIBRARY_PATH[*]}")
        env+=("LD_LIBRARY_PATH=$joined${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
    fi
    (cd "$dir" && env "${env[@]}" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@") \
        >"$E2E_TMP/headless.out" 2>"$E2E_TMP/headless.err" </dev/null
}

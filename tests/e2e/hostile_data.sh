#!/usr/bin/env bash
# Hostile data: the real game in a copy of the data tree altered in one way per row of the
# table below plays through title, menu, a level and play and quits on Escape with status
# 0, within its time limits, writing exactly the row's error lines, and draws no sprite
# with a white box around it.
#
#   hostile_data.sh ROW       one row (CTest runs each row as its own test, e2e_hostile_ROW)
#   hostile_data.sh --rows    the row names; --rows classic: those also run on classic SDL 1.2
#   hostile_data.sh           every row, one after the other
# tests/hostile.cmake reads the rows at configure time: after adding a row, re-run cmake.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# name | alteration (run in the data tree) | game arguments | flags | the error stream, exactly
# (printf's escapes; \x20 for a blank at its end). Flags: noscreens, the pictures the
# screen checks look at are altered; wildtitle, the level's title is random bytes, drawn in
# white anywhere on the play screen; classic, the row runs on the classic SDL 1.2 too (which
# reads no run-length BMP).
ROWS=(
    "shipped           | true                          |                      | classic           | "
    "pictures-1x1      | pictures 1x1                  |                      | noscreens,classic | "
    "pictures-8bit     | pictures pal8                 |                      |                   | "
    "pictures-565      | pictures 565                  |                      | classic           | "
    "pictures-555      | pictures 555                  |                      | classic           | "
    "pictures-32bit    | pictures 32                   |                      | classic           | "
    "picture-wide      | wide img/hero/hero1.bmp       |                      | classic           | Error couldnt load graphic img/hero/hero1.bmp\\n"
    "picture-pipe      | pipe img/hero/hero1.bmp       |                      |                   | Error couldnt load graphic img/hero/hero1.bmp\\n"
    "picture-dir       | folder img/col1.bmp           |                      |                   | Error couldnt load graphic img/col1.bmp\\n"
    "grandma-pipe      | pipe img/grandma/evil3.bmp    |                      |                   | Couldnt load img/grandma/evil3.bmp\\x20"
    "background-pipe   | pipe img/bg.bmp               |                      | noscreens         | "
    "font-pipe         | pipe font/e.mxf               |                      |                   | Error couldnt load font font/e.mxf\\n"
    "font-dir          | folder font/system.mxf        |                      |                   | Error couldnt load font font/system.mxf\\n"
    "font-0            | cut_bytes font/system.mxf 0   |                      |                   | Error couldnt load font font/system.mxf\\n"
    "font-3            | cut_bytes font/system.mxf 3   |                      |                   | Error couldnt load font font/system.mxf\\n"
    "font-10           | cut_bytes font/system.mxf 10  |                      |                   | "
    "font-16           | cut_bytes font/system.mxf 16  |                      |                   | "
    "font-half         | cut_bytes font/e.mxf half     |                      |                   | "
    "font-one-short    | cut_bytes font/e.mxf -1       |                      |                   | "
    "level-pipe        | pipe level/level1.grd         |                      |                   | "
    "level-dir         | folder level/level1.grd       |                      |                   | "
    "level-0           | cut_bytes level/level1.grd 0  |                      |                   | "
    "level-random      | random level/level1.grd 3001  |                      | wildtitle         | "
    "level-random-full | random level/level1.grd 64860 |                      | wildtitle         | "
    "run-pipe          | pipe level/mine.grd           | --run level/mine.grd | classic           | Error level map level/mine.grd not found!"
    "run-dir           | folder level/mine.grd         | --run level/mine.grd |                   | Error level map level/mine.grd not found!"
)

field()
{
    local f
    IFS='|' read -r -a f <<<"$1"
    f="${f[$2]:-}"
    f="${f#"${f%%[![:space:]]*}"}"
    echo "${f%"${f##*[![:space:]]}"}"
}

if [ "${1:-}" = "--rows" ]; then
    for row in "${ROWS[@]}"; do
        case ",$(field "$row" 3)," in
            *,classic,*) echo "$(field "$row" 0)" ;;
            *) [ "${2:-}" = classic ] || echo "$(field "$row" 0)" ;;
        esac
    done
    exit 0
fi
if [ -z "${1:-}" ]; then
    # Every row; a failed one fails the whole run, a skipped one skips it.
    status=0
    for row in "${ROWS[@]}"; do
        rc=0
        bash "$0" "$(field "$row" 0)" || rc=$?
        [ "$rc" = 0 ] || [ "$status" = 1 ] || status=$rc
        [ "$rc" = 0 ] || [ "$rc" = 77 ] || status=1
    done
    exit "$status"
fi

ROW=""
for row in "${ROWS[@]}"; do
    [ "$(field "$row" 0)" = "$1" ] && ROW=$row
done
[ -n "$ROW" ] || { echo "no row named $1" >&2; exit 2; }
E2E_TEST="hostile_data-$1"
source "$here/lib.sh"

# Alterations, run inside the copy of the data tree -----------------------------------------

pictures()
{
    local how f
    case "$1" in
        1x1) how=(-resize '1x1!' BMP3:) ;;
        pal8) how=(-type Palette BMP3:) ;;
        565) how=(-define bmp:subtype=RGB565 BMP:) ;;
        555) how=(-define bmp:subtype=RGB555 BMP:) ;;
        32) how=(-type TrueColorAlpha BMP:) ;;
    esac
    for f in img/*.bmp img/*/*.bmp; do
        "$E2E_CONVERT" "$f" "${how[@]:0:${#how[@]}-1}" "${how[-1]}$f.new" && mv "$f.new" "$f"
    done
}

# The 126-byte 1-bit picture whose header claims 973 078 544 x 16 pixels.
wide()
{
    cp "$FIXTURES_DIR/wide_1bit.bmp" "$1"
}

pipe()
{
    rm -rf "$1" && mkfifo "$1"
}

folder()
{
    rm -rf "$1" && mkdir "$1"
}

# cut_bytes FILE N: its first N bytes; "half", or -K for K bytes short of its length.
cut_bytes()
{
    local size n
    size=$(stat -c %s "$1")
    case "$2" in
        half) n=$((size / 2)) ;;
        -*) n=$((size + $2)) ;;
        *) n=$2 ;;
    esac
    head -c "$n" "$1" >"$1.new" && mv "$1.new" "$1"
}

# random FILE N: N bytes from bash's generator seeded by N, the same on every run.
random()
{
    local n=$2 chunk i byte
    RANDOM=$2
    : >"$1"
    while [ "$n" -gt 0 ]; do
        chunk=""
        for ((i = 0; i < 1024 && n > 0; i++, n--)); do
            printf -v byte '\\%03o' $((RANDOM % 256))
            chunk+=$byte
        done
        # shellcheck disable=SC2059
        printf "$chunk" >>"$1"
    done
}

alter()
{
    # shellcheck disable=SC2086
    $(field "$ROW" 1)
}

# The run ---------------------------------------------------------------------------------

flags=",$(field "$ROW" 3),"
screens=1
[[ "$flags" != *,noscreens,* ]] || screens=0
play_keyed=1
[[ "$flags" != *,wildtitle,* ]] || play_keyed=0
read -r -a args <<<"$(field "$ROW" 2)"

# pixel NAME X Y: "R G B" there.
is_black() { [ "$(e2e_pixel "$1" "$2" "$3")" = "0 0 0" ]; }

# wait_for NAME CONDITION: screenshots NAME until CONDITION holds, for at most 10 s.
wait_for()
{
    local i
    for i in $(seq 50); do
        e2e_shot "$1" >/dev/null
        if eval "$2"; then return 0; fi
        [ "$(e2e_running)" = 1 ] || e2e_fail "$1: the game has ended"
        sleep 0.2
    done
    return 1
}

# No sprite drawn with its white around it: the menu's hero stands on the black panel, and
# no shipped tile or sprite of the first level holds pure white anywhere in the view.
keyed()
{
    local white
    white=$(e2e_white "$1" "$2" "$3" "$4" "$5")
    [ "$white" = 0 ] || e2e_fail "$1: $white pure white pixels where sprites are keyed"
}

E2E_PREPARE=alter
e2e_start "${args[@]}"
# The title shows alone for a second; then the menu's panel, black over the title.
if [ "$screens" = 1 ]; then
    wait_for menu 'is_black menu 300 60 && ! is_black menu 30 20' || e2e_fail "no menu panel"
else
    sleep 2
    e2e_shot menu >/dev/null
fi
keyed menu 125 316 32 64

# "Single Player ", then the first level set: the level intro, its black panel over the
# background.
e2e_key space space
if [ "$screens" = 1 ]; then
    wait_for intro 'is_black intro 300 60 && ! is_black intro 30 20' || e2e_fail "no level intro"
    [ "$(e2e_ink intro 0 0 640 40)" -gt 1000 ] || e2e_fail "intro: no background above the panel"
else
    sleep 1
    e2e_shot intro >/dev/null
fi

# Play: the score line's black box where the intro shows the background.
e2e_key Return
if [ "$screens" = 1 ]; then
    wait_for play 'is_black play 30 20' || e2e_fail "no play screen"
else
    sleep 0.5
    e2e_shot play >/dev/null
fi
[ "$play_keyed" = 0 ] || keyed play 75 75 480 384
e2e_hold Right 400
e2e_key a s
e2e_hold Left 500
e2e_shot left >/dev/null
[ "$play_keyed" = 0 ] || keyed left 75 75 480 384

e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
printf '%b' "$(field "$ROW" 4)" >"$E2E_DIR/expected-stderr.txt"
cmp -s "$E2E_DIR/expected-stderr.txt" "$E2E_DIR/stderr.txt" ||
    e2e_fail "the error stream is not the row's: wanted [$(cat "$E2E_DIR/expected-stderr.txt")]"
echo "ok: $1"

#!/usr/bin/env bash
# play_golden.sh: plays a golden replay headless (SDL's dummy driver) as a time demo and
# checks what it shows: its tick trace equals the committed one, and the game ends with the
# score and lives the replay's source expects ("# expect: score S lives L"). With SDL_LIB
# the game runs on that SDL library (the classic SDL 1.2), and the run must have loaded it.
# usage: play_golden.sh GAME_DIR SOURCE REPLAY LEVEL EXPECTED_TRACE OUT_DIR [SDL_LIB]
set -euo pipefail
game=$1 source=$2 replay=$3 level=$4 expected=$5 out=$6 sdl_lib=${7:-}
name=$(basename "$replay" .bdr)
mkdir -p "$out"
trace="$out/$name.trace"
env_words=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
if [ -n "$sdl_lib" ]; then
    [ -e "$sdl_lib" ] || { echo "no SDL library at $sdl_lib: skipped"; exit 77; }
    env_words+=(LD_LIBRARY_PATH="$(dirname "$sdl_lib")" LD_DEBUG=libs LD_DEBUG_OUTPUT="$out/$name.ld")
    rm -f "$out/$name.ld".*
fi
status=0
(cd "$game" && env "${env_words[@]}" ./brambledash --replay "$replay" --run "$level" --timedemo \
    --trace "$trace") >"$out/$name.out" 2>"$out/$name.err" || status=$?
fail() { echo "FAIL: $*"; echo "-- stdout:"; cat "$out/$name.out"; echo "-- stderr:"; cat "$out/$name.err"; exit 1; }
[ "$status" -eq 0 ] || fail "the game ended with status $status"
[ ! -s "$out/$name.err" ] || fail "the game wrote on its error stream"
if [ -n "$sdl_lib" ]; then
    want=$(readlink -f "$sdl_lib")
    ran=$(sed -n 's/.*calling init: \(.*libSDL[^ ]*\)$/\1/p' "$out/$name.ld".* | sort -u)
    [ -n "$ran" ] || fail "the game loaded no SDL library"
    for lib in $ran; do
        [ "$(readlink -f "$lib")" = "$want" ] || fail "the game ran on $lib, not on $want"
    done
fi
diff -u "$expected" "$trace" >"$out/$name.diff" || { cat "$out/$name.diff"; fail "the tick trace differs from $expected"; }
expect=$(sed -n 's/^# expect: score \(-\{0,1\}[0-9]*\) lives \(-\{0,1\}[0-9]*\)$/score \1, lives \2/p' "$source")
[ -n "$expect" ] || fail "$source has no '# expect: score S lives L' line"
grep -q "^timedemo: .* fps; $expect, " "$out/$name.out" || fail "the game did not end with $expect"
echo "$name: $(cat "$out/$name.out")"

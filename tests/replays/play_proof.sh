#!/usr/bin/env bash
# play_proof.sh: the level checker's proof of a level, played by the real game: lvlcheck
# writes its shortest path as a replay and the tick trace it predicts, grandmas and all; the
# game, headless, plays the replay and must show that trace tick for tick, and reach the exit
# (the level loads again) in its first life.
# usage: play_proof.sh LVLCHECK GAME_DIR LEVEL OUT_DIR
set -euo pipefail
lvlcheck=$1 game=$2 level=$3 out=$4
name=$(echo "${level#"$game"/}" | tr '/.' '__')
mkdir -p "$out"
"$lvlcheck" --brief --data "$game" --replay "$out/$name.bdr" --trace "$out/$name.predicted" "$level"
status=0
(cd "$game" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./brambledash --replay "$out/$name.bdr" \
    --run "$level" --timedemo --trace "$out/$name.trace") >"$out/$name.out" 2>"$out/$name.err" || status=$?
[ "$status" -eq 0 ] || { cat "$out/$name.err"; echo "FAIL: the game ended with status $status"; exit 1; }
diff -u "$out/$name.predicted" "$out/$name.trace" ||
    { echo "FAIL: the game's trace differs from the checker's prediction"; exit 1; }
# The proof plays its way past the grandmas: a life lost on the way fails it, and says where.
last_tick=$(grep '^tick ' "$out/$name.trace" | tail -1)
if ! tail -1 "$out/$name.trace" | grep -q '^load 3 run$' || [[ "$last_tick" != *" lives 10 "* ]]; then
    lost=$(awk '/^tick / && !/ lives 10 / { print; exit }' "$out/$name.trace")
    echo "FAIL: the proof does not reach the exit in the first life (first tick with a life lost: ${lost:-none}; last: $last_tick)"
    exit 1
fi
echo "$level: the proof reaches the exit in ${last_tick%% load *}; $(cat "$out/$name.out")"

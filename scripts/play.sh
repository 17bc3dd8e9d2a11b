#!/usr/bin/env bash
# Sets up, builds and starts the game from its data folder. Arguments go to the game.
# Only what playing needs is installed, and the build leaves out the tests and benchmarks.
# BD_BUILD names another build folder, and PLAY_BUILT=1 skips the set-up and the build when
# that folder is complete (the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BD_BUILD:-build}
if [ "${PLAY_BUILT:-}" != 1 ]; then
    scripts/setup.sh --play
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_TESTS=OFF -DBD_BENCH=OFF >/dev/null
    ninja -C "$build" brambledash game_data displaycheck
fi
cd "$build/game"
# With no display to reach, the game runs as a child rather than in this process, so that its
# video-failure status (255) can be explained in one line; otherwise it takes this process over.
if [ ! -x ../tools/displaycheck ] || why=$(../tools/displaycheck); then
    exec ./brambledash "$@"
fi
status=0
./brambledash "$@" || status=$?
[ "$status" -ne 255 ] || printf '%s\n' "$why" >&2
exit "$status"

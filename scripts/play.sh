#!/usr/bin/env bash
# Sets up, builds and starts the game from its data folder. Arguments go to the game.
# Only what playing needs is installed, and the build leaves out the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_TESTS=OFF -DBD_BENCH=OFF >/dev/null
ninja -C build brambledash game_data
cd build/game
exec ./brambledash "$@"

#!/usr/bin/env bash
# Sets up, builds and starts the game from its data folder. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build brambledash game_data
cd build/game
exec ./brambledash "$@"

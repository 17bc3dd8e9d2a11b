#!/usr/bin/env bash
# scripts/try-level.sh on a Tiled map (walk.txt written as walk.tmx): compiled, checked,
# drawn and played as the level text is.
E2E_TEST=$(basename "$0" .sh) TRY_LEVEL_TILED=1 exec bash "$(dirname "$0")/test_try_level.sh"

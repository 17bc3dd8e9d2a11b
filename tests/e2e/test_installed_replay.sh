#!/usr/bin/env bash
# The installed brambledash command takes the files of the recorded-run options from the
# player's folder, as it takes --run's: a golden replay and its level, named relatively,
# play as a time demo and the trace lands beside them, equal to the committed one.
source "$(dirname "$0")/lib.sh"

e2e_installed_command
replays="$(dirname "$TOOLS_DIR")/replays"
[ -s "$replays/walls.bdr" ] || e2e_fail "no golden replay at $replays/walls.bdr (the golden_replays target)"
work="$E2E_TMP/a player's folder"
mkdir -p "$work"
cp "$replays/walls.bdr" "$replays/walls.grd" "$work/"
e2e_headless "$work" "$INSTALLED_COMMAND" --replay walls.bdr --run walls.grd --timedemo --trace walls.trace ||
    e2e_fail "the installed command ended with status $?: $(cat "$E2E_TMP/headless.err")"
grep -q '^timedemo: .* fps; score 0, lives 10, ' "$E2E_TMP/headless.out" ||
    e2e_fail "no time demo line: $(cat "$E2E_TMP/headless.out")"
diff "$SOURCE_DIR/tests/replays/walls.trace" "$work/walls.trace" >/dev/null ||
    e2e_fail "the trace in the player's folder differs from tests/replays/walls.trace"
echo "ok: the installed command plays a replay named from the player's folder"

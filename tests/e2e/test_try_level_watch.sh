#!/usr/bin/env bash
# scripts/try-level.sh --watch: the checker's proof of the level, a recorded run, plays in
# the game's window from the title on and ends by itself when the recording does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

e2e_need Xvfb xdotool xwd awk
[ -x "$E2E_CONVERT" ] || e2e_need convert
mkdir -p "$E2E_DIR"
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/bd-e2e.XXXXXX")
e2e_start_xvfb
level="$SOURCE_DIR/tests/fixtures/levels/walk.txt"
TRY_LEVEL_BUILT=1 BD_BUILD="$(dirname "$GAME_DIR")" TRY_LEVEL_DIR="$E2E_DIR/try" E2E_STDOUT="$E2E_DIR/report.txt" \
    e2e_launch "$PWD" "$SOURCE_DIR/scripts/try-level.sh" --watch "$level"
E2E_STDOUT="$E2E_DIR/report.txt" e2e_find_window
e2e_wait_screen play 20 play_is_playing || e2e_fail "the proof did not start play"
status=$(e2e_wait_exit 30)
# The fixture's grandma stands between the hero and the exit: the proof gets past her.
grep -qxF "  proof: the recorded run reaches the exit" "$E2E_DIR/report.txt" ||
    e2e_fail "the report does not tell what the proof meets: $(cat "$E2E_DIR/report.txt")"
[ "$status" = 0 ] || e2e_fail "the watched run ended with status $status: $(e2e_stderr)"
[ -z "$(e2e_stderr)" ] || e2e_fail "error lines: $(e2e_stderr)"
echo "ok: try-level --watch plays the checker's proof"

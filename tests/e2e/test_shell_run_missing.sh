#!/usr/bin/env bash
# "--run" with a file that is not there: the exact error line, with no line end after it,
# and then a normal game that Escape ends with 0.
source "$(dirname "$0")/lib.sh"

missing=no/such/level.grd
e2e_start --run "$missing"
sleep 0.5
[ "$(e2e_running)" = 1 ] || e2e_fail "the game did not go on after the missing --run file"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status, expected 0"

want="Error level map $missing not found!"
got=$(head -c "${#want}" "$E2E_DIR/stderr.txt")
[ "$got" = "$want" ] || e2e_fail "stderr starts with '$got', expected '$want'"
# The byte after the message, if any, is the start of some other line, never a line end.
next=$(tail -c +"$(( ${#want} + 1 ))" "$E2E_DIR/stderr.txt" | head -c 1 | od -An -tx1 | tr -d ' ')
[ "$next" != 0a ] && [ "$next" != 0d ] || e2e_fail "the message is followed by a line end"
echo "ok: missing --run file reported exactly"

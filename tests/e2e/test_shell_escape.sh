#!/usr/bin/env bash
# The game starts, its window is found by its caption, and Escape ends it with status 0.
source "$(dirname "$0")/lib.sh"

e2e_start
sleep 0.5
[ "$(e2e_running)" = 1 ] || e2e_fail "the game ended by itself"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "Escape: exit status $status, expected 0"
echo "ok: Escape ends the game with 0"

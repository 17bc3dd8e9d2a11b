#!/usr/bin/env bash
# Keys reach the game's polled key state: after the title delay, Down, Down and Space on the
# start menu choose "Exit" (the cursor stops at the last row), which ends the game with 0.
source "$(dirname "$0")/lib.sh"

e2e_start
e2e_wait_menu
[ "$(e2e_running)" = 1 ] || e2e_fail "the game ended by itself"
e2e_key Down Down Down space
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "Exit from the menu: exit status $status, expected 0"
echo "ok: polled keys arrive through XTEST"

#!/usr/bin/env bash
# Closing the window (the window manager's close button) ends the game with status 0.
source "$(dirname "$0")/lib.sh"

e2e_start
sleep 0.5
e2e_close_window
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "closing the window: exit status $status, expected 0"
echo "ok: closing the window ends the game with 0"

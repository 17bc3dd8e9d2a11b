#!/usr/bin/env bash
# "--full": the game starts (full screen when the display allows it, under Xvfb perhaps a
# window) and Escape ends it with 0. It must never crash.
source "$(dirname "$0")/lib.sh"

e2e_start --full
sleep 0.5
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "--full: exit status $status, expected 0"
echo "ok: --full starts and quits"

#!/usr/bin/env bash
# SIGTERM and SIGINT end the game promptly: during a slow start-up (a picture whose open is
# held) at once, and in the loop as closing the window does (status 0, nothing on stderr).
source "$(dirname "$0")/lib.sh"

for sig in TERM INT; do
    e2e_env_base
    e2e_hold_open img/bg.bmp
    e2e_start
    sleep 0.5
    [ "$(e2e_running)" = 1 ] || e2e_fail "the game ended while its start-up was held"
    kill "-$sig" "$GAME_PID"
    status=$(e2e_exit_within 1000 "SIG$sig during the start-up")
    [ "$status" != 0 ] || e2e_fail "SIG$sig during the start-up: exit status 0"
done

e2e_env_base
for sig in TERM INT; do
    e2e_start
    e2e_wait_menu
    kill "-$sig" "$GAME_PID"
    status=$(e2e_exit_within 1000 "SIG$sig in the loop")
    [ "$status" = 0 ] || e2e_fail "SIG$sig in the loop: exit status $status, not 0 as closing the window"
    [ -z "$(e2e_stderr)" ] || e2e_fail "SIG$sig in the loop: error lines: $(e2e_stderr)"
done
echo "ok: SIGTERM and SIGINT end the game at once in its start-up and after the pass in the loop"

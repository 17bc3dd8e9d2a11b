#!/usr/bin/env bash
# "Exit" on the main page ends the program with status 0 and no error lines.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/menu_keys.sh"

menu_need_data

e2e_start
e2e_wait_menu
menu_tap_until Down "[ \"\$(menu_cursor_row now)\" = 2 ]" || e2e_fail "Down did not reach \"Exit\""
for n in 1 2 3 4 5 6 7 8 9 10; do
    [ "$(e2e_running)" = 1 ] || break
    e2e_hold space "$MENU_TAP_MS"
    e2e_sleep_ms "$MENU_SETTLE_MS"
done
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ -z "$(e2e_stderr)" ] || e2e_fail "error lines: $(e2e_stderr)"
echo "ok: Exit ends the game with status 0"

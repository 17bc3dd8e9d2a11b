#!/usr/bin/env bash
# ThreadSanitizer over the alarm and the main loop: builds everything with -fsanitize=thread
# (clang) in BUILD_DIR (build-tsan), runs the alarm and shell unit tests, then plays a scripted
# session of the real game under its own Xvfb: the title, the menu, the credits and back, a
# level started and played (walk, jump, shoot), Escape. Fails on any report; the only
# suppressions are for SDL 2 and Mesa's software renderer (tests/tsan.supp).
# usage: scripts/tsan.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_TSAN=ON \
  -DBD_BENCH=OFF >/dev/null
ninja -C "$build" -j"${JOBS:-6}" >/dev/null
build=$(cd "$build" && pwd)
reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# The sanitizer splits its options at blanks and colons: its paths go in quotes (double ones,
# unless the path holds one).
sanitizer_path() {
  case $1 in
    *\"*) printf "'%s'" "$1" ;;
    *) printf '"%s"' "$1" ;;
  esac
}
export TSAN_OPTIONS="suppressions=$(sanitizer_path "$root/tests/tsan.supp"):log_path=$(sanitizer_path "$reports/tsan"):halt_on_error=0:second_deadlock_stack=1:print_suppressions=1"

echo "== the alarm and shell unit tests under ThreadSanitizer"
(cd "$build" && ctest --output-on-failure -j"${JOBS:-6}" -R '^(Alarm|Shell|ShellFrames)\.')
# Each process writes its reports, and the suppressions it used, to a file of its own.
reports_in() { cat "$reports"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true; }
units=$(reports_in)

echo "== a scripted session of the game under ThreadSanitizer"
export GAME_DIR="$build/game"
export E2E_OUT="$build/tsan-session"
mkdir -p "$E2E_OUT"
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/play_levels.sh"
source "$root/tests/e2e/menu_keys.sh"
# Everything runs several times slower under the sanitizer: the menu is driven by short taps
# checked on the screen, as its own tests do, and held keys last longer.
MENU_SETTLE_MS=700
e2e_start
sleep 3                                  # the title, then the menu
menu_tap_until Down "[ \"\$(menu_cursor_row now)\" = 1 ]" || e2e_fail "Down did not reach \"Credits\""
menu_tap_until space "[ \"\$(e2e_ink now 300 120 280 40)\" -gt 5000 ]" ||
  e2e_fail "Space on \"Credits\" did not open the credits"
sleep 2
e2e_shot credits >/dev/null
menu_tap_until Return "[ \"\$(e2e_ink now 300 120 280 40)\" = 0 ]" || e2e_fail "Enter did not leave the credits"
menu_tap_until Up "[ \"\$(menu_cursor_row now)\" = 0 ]" || e2e_fail "Up did not reach \"Single Player\""
menu_tap_until space "[ \"\$(e2e_ink now 125 275 60 20)\" = 0 ]" || e2e_fail "Space did not open the level sets"
menu_tap_until space "play_is_intro now" || e2e_fail "Space on the first set did not open its intro"
menu_tap_until Return "play_is_play now" || e2e_fail "Enter on the intro did not start play"
e2e_hold Right 2000
e2e_hold a 400
e2e_hold Right 800
e2e_hold s 400
sleep 0.5
e2e_hold s 400
e2e_hold Left 600
sleep 1
e2e_shot play >/dev/null
play_is_play play || e2e_fail "the session did not stay in play (see $E2E_DIR)"
e2e_key Escape
status=$(e2e_wait_exit 60)
[ "$status" = 0 ] || e2e_fail "exit status $status"

count=$(reports_in)
used=$(cat "$reports"/tsan.* 2>/dev/null | awk '/^ *[0-9]+ [a-z_]+:/ { n[$2] += $1 } END { for (k in n) printf "%s %d; ", k, n[k] }')
echo "suppressed: ${used:-nothing}"
if [ "$count" -gt 0 ]; then
  grep -h -A40 '^WARNING: ThreadSanitizer' "$reports"/tsan.* >&2
  echo "FAIL: $count ThreadSanitizer reports ($units from the unit tests) in $reports" >&2
  exit 1
fi
echo "ok: no ThreadSanitizer report from the unit tests or the session (screens in $E2E_DIR)"

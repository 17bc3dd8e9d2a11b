#!/usr/bin/env bash
# A run recorded from the real keyboard (--record) is kept whole however the game ends:
# Escape, the window closed, SIGTERM. Each recording plays back headless to the very tick
# trace the recorded game wrote (--trace), and keys pressed in a replay's window are ignored
# there except Escape.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/play_levels.sh"

make_walk() { play_level walk 120; }
E2E_PREPARE=make_walk
# The files are named before the first start makes the test's folder.
e2e_tmp
for end in escape close term; do
    run="$E2E_TMP/run-$end.bdr"
    e2e_start --record "$run" --trace "$E2E_TMP/recorded-$end.trace" --run walk.grd
    play_enter
    e2e_hold Right 600
    e2e_key a
    e2e_hold Left 300
    case $end in
    escape) e2e_key Escape ;;
    close) e2e_close_window ;;
    term) kill -TERM "$GAME_PID" ;;
    esac
    status=$(e2e_wait_exit 10)
    [ "$status" = 0 ] || e2e_fail "$end: exit status $status"
    [ -z "$(e2e_stderr)" ] || e2e_fail "$end: error lines: $(e2e_stderr)"
    [ -s "$run" ] || e2e_fail "$end: no recording at $run"
    ls "$E2E_TMP"/.run-"$end".bdr.tmp-* >/dev/null 2>&1 && e2e_fail "$end: a temporary file was left"
    grep -q '^tick ' "$E2E_TMP/recorded-$end.trace" || e2e_fail "$end: the recorded game ran no tick"
    played="$E2E_TMP/played-$end.trace"
    e2e_headless "$E2E_DATA" ./brambledash --replay "$run" --run walk.grd --timedemo --trace "$played" ||
        e2e_fail "$end: the replay ended with status $?: $(cat "$E2E_TMP/headless.err")"
    diff "$E2E_TMP/recorded-$end.trace" "$played" >"$E2E_TMP/trace.diff" ||
        e2e_fail "$end: the replay's trace differs from the recorded game's: $(head -5 "$E2E_TMP/trace.diff")"
    e2e_log "$end: $(cat "$E2E_TMP/headless.out")"
done

# Watching the last recording in a window: held keys change nothing, and the run ends by
# itself when the recording does.
e2e_start --replay "$run" --run walk.grd --trace "$E2E_TMP/watched.trace"
e2e_keydown Left
e2e_keydown a
status=$(e2e_wait_exit 30)
e2e_keyup a
e2e_keyup Left
[ "$status" = 0 ] || e2e_fail "watching: exit status $status: $(e2e_stderr)"
diff "$E2E_TMP/recorded-term.trace" "$E2E_TMP/watched.trace" >/dev/null ||
    e2e_fail "watching with keys held: the trace differs from the recorded game's"
echo "ok: recordings survive Escape, a closed window and SIGTERM, and play back to the recorded trace"

#!/usr/bin/env bash
# "--full" asks for the full screen: the game's window asks the window manager for the
# full-screen state (SDL 2 under the compatibility layer), or covers the whole display itself
# (the classic SDL 1.2 without a window manager); without "--full" it does neither. Escape
# ends either with 0.
source "$(dirname "$0")/lib.sh"

watcher="${TOOLS_DIR:-}/x11_wm_state"
[ -x "$watcher" ] || e2e_skip "no $watcher (it needs libx11-dev at build time)"
e2e_need Xvfb xdotool xwd awk xwininfo
[ -x "$E2E_CONVERT" ] || e2e_need convert
mkdir -p "$E2E_DIR"
e2e_tmp
e2e_start_xvfb
requests="$E2E_DIR/wm_state.txt"
"$watcher" >"$requests" 2>&1 &
for _ in $(seq 50); do
    grep -q '^ready$' "$requests" && break
    sleep 0.1
done
grep -q '^ready$' "$requests" || e2e_fail "x11_wm_state did not start: $(cat "$requests")"
screen=$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')

# 1 when, since line $1 of the request log, a full-screen state was asked for or a window
# of the display's whole size is mapped.
full_screen()
{
    if tail -n +"$1" "$requests" | grep -Eq ' (add|toggle) .*_NET_WM_STATE_FULLSCREEN'; then
        echo 1
        return
    fi
    local w
    for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        if xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' &&
            [ "$(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')" = "$screen" ]; then
            echo 1
            return
        fi
    done
    echo 0
}

# With --full the request comes while the window is made: wait for it, up to 10 s.
e2e_start --full
seen=0
for _ in $(seq 100); do
    seen=$(full_screen 1)
    [ "$seen" = 1 ] && break
    sleep 0.1
done
[ "$seen" = 1 ] || e2e_fail "--full: no full-screen request and no window over the whole $screen display; requests: $(tr '\n' ';' <"$requests")"
e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "--full: exit status $status, expected 0"

# Without it: the window shows (e2e_start waits for it), the first menu frame is drawn, and
# nothing asked for the full screen since.
from=$(( $(wc -l <"$requests") + 1 ))
e2e_start
for _ in $(seq 100); do
    e2e_shot start >/dev/null
    [ "$(e2e_ink start 0 0 640 480)" -gt 0 ] && break
    sleep 0.1
done
[ "$(full_screen "$from")" = 0 ] || e2e_fail "a window without --full asked for the full screen: $(tail -n +"$from" "$requests" | tr '\n' ';')"
e2e_quit_clean
echo "ok: --full asks for the full screen, a plain start does not, and both quit with 0"

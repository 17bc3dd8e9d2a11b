#!/usr/bin/env bash
# No display is a failed start: with DISPLAY unset or naming no server the game ends at once
# with the video-failure status (255), and on a display that accepts and never answers it
# still ends at once on SIGTERM or SIGINT. The installed command and scripts/play.sh then
# say in one line why (the game itself says nothing of it), and keep the status.
source "$(dirname "$0")/lib.sh"

e2e_tmp
mkdir -p "$E2E_DIR"
: >"$E2E_DIR/stderr.txt"
SILENT_PID=""
LOCK=""
SOCKET=""
no_display_cleanup()
{
    local rc=$?
    [ -z "$SILENT_PID" ] || kill "$SILENT_PID" 2>/dev/null || true
    [ -z "$SOCKET" ] || rm -f "$SOCKET"
    [ -z "$LOCK" ] || rm -f "$LOCK"
    (exit "$rc")
    e2e_cleanup
}
trap no_display_cleanup EXIT

# bare_start ENV...: the game in the build's data tree with no window looked for; ENV are
# env's words (-u NAME, NAME=VALUE), SDL_VIDEODRIVER always left unset.
bare_start()
{
    local base=("${E2E_ENV[@]}")
    E2E_ENV=(-u SDL_VIDEODRIVER "$@" "${base[@]}")
    e2e_launch "$GAME_DIR" ./brambledash
    E2E_ENV=("${base[@]}")
}

[ -x "$GAME_DIR/brambledash" ] || e2e_fail "no game at $GAME_DIR/brambledash"
[ -x "$TOOLS_DIR/silent_socket" ] || e2e_fail "no $TOOLS_DIR/silent_socket (built with the tests)"

# A display number nobody uses, kept as X servers keep theirs (its lock file), so no Xvfb of
# another test takes it meanwhile.
mkdir -p /tmp/.X11-unix
for n in $(seq 600 699); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    if (set -o noclobber; printf '%10d\n' $$ >"/tmp/.X$n-lock") 2>/dev/null; then
        LOCK="/tmp/.X$n-lock"
        break
    fi
done
[ -n "$LOCK" ] || e2e_fail "no free display number between 600 and 699"

bare_start -u DISPLAY
status=$(e2e_exit_within 1000 "DISPLAY unset")
[ "$status" = 255 ] || e2e_fail "DISPLAY unset: exit status $status, not 255"

bare_start "DISPLAY=:$n"
status=$(e2e_exit_within 1000 "DISPLAY=:$n with no server")
[ "$status" = 255 ] || e2e_fail "DISPLAY=:$n with no server: exit status $status, not 255"

# The installed command and scripts/play.sh (on this build, not building it again): the same
# two failed starts, each told in one line on the error stream.
e2e_installed_command
no_line="brambledash: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set; start it from a desktop session (over ssh, connect with ssh -X)"
dead_line="brambledash: the display cannot be opened: DISPLAY=:$n (no X server answers at /tmp/.X11-unix/X$n); start it from a desktop session, or set DISPLAY to one that runs"
build=$(dirname "$GAME_DIR")
for starter in "$INSTALLED_COMMAND" "$SOURCE_DIR/scripts/play.sh"; do
    for display in unset ":$n"; do
        # env's words: its -u options before any NAME=VALUE.
        if [ "$display" = unset ]; then env=(-u DISPLAY); want=$no_line; else env=("DISPLAY=$display"); want=$dead_line; fi
        env=(-u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "${env[@]}" PLAY_BUILT=1 "BD_BUILD=$build")
        base=("${E2E_ENV[@]}")
        E2E_ENV=("${env[@]}" "${base[@]}")
        e2e_launch "$E2E_TMP" "$starter"
        E2E_ENV=("${base[@]}")
        status=$(e2e_exit_within 3000 "$starter with DISPLAY $display")
        [ "$status" = 255 ] || e2e_fail "$starter with DISPLAY $display: exit status $status, not 255"
        # The library's own lines (SDL 2's XDG_RUNTIME_DIR complaint) may come before ours.
        [ "$(e2e_stderr | tail -n 1)" = "$want" ] ||
            e2e_fail "$starter with DISPLAY $display: the last error line is '$(e2e_stderr | tail -n 1)', not '$want'"
        [ "$(e2e_stderr | grep -c '^brambledash: ')" = 1 ] || e2e_fail "$starter with DISPLAY $display: not one line: $(e2e_stderr)"
    done
done

SOCKET="/tmp/.X11-unix/X$n"
"$TOOLS_DIR/silent_socket" "$SOCKET" &
SILENT_PID=$!
for _ in $(seq 50); do
    [ -S "$SOCKET" ] && break
    sleep 0.1
done
[ -S "$SOCKET" ] || e2e_fail "the silent display socket did not show"
for sig in TERM INT; do
    bare_start "DISPLAY=:$n"
    # The game is held in its connection to the display: still running after a while.
    sleep 1
    [ "$(e2e_running)" = 1 ] || e2e_fail "on the silent display the game ended by itself ($(cat "$E2E_TMP/status"))"
    kill "-$sig" "$GAME_PID"
    status=$(e2e_exit_within 1000 "SIG$sig on the silent display")
    [ "$status" != 0 ] || e2e_fail "SIG$sig on the silent display: exit status 0, as if it had played"
done
echo "ok: no display ends the game at once, and so does a signal on a silent one"

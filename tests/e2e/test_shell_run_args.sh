#!/usr/bin/env bash
# The command line's "--run": an existing file is taken silently; "--run" alone or with two
# paths is ignored silently; a path longer than 255 characters is refused with the "not found"
# line even when the file is there, since a cut path could open another file.
source "$(dirname "$0")/lib.sh"

quit_ok()
{
    sleep 0.3
    e2e_key Escape
    local status
    status=$(e2e_wait_exit 10)
    [ "$status" = 0 ] || e2e_fail "$1: exit status $status"
}

no_run_error()
{
    if e2e_stderr | grep -q "Error level map"; then
        e2e_fail "$1: unexpected '$(e2e_stderr)'"
    fi
}

# A relative path of exactly $1 characters: two folders of 100 and a file name ending .grd.
path_of_length()
{
    local a b
    a=$(printf 'a%.0s' $(seq 100))
    b=$(printf 'b%.0s' $(seq 100))
    printf '%s/%s/%s.grd' "$a" "$b" "$(printf 'c%.0s' $(seq $(( $1 - 206 ))))"
}
long_path=""
make_long() { mkdir -p "$(dirname "$long_path")" && cp level/level2.grd "$long_path"; }

e2e_start --run level/level2.grd
no_run_error "an existing file"
quit_ok "an existing file"

e2e_start --run
no_run_error "--run alone"
quit_ok "--run alone"

e2e_start --run no/such/a.grd no/such/b.grd
no_run_error "--run with two paths"
quit_ok "--run with two paths"

# The game keeps the path in 256 bytes with its ending NUL: 255 characters are the most it
# takes, and one more is refused whole (never cut: a cut path could open another file).
for row in "255 taken" "256 refused" "312 refused"; do
    length=${row%% *}
    long_path=$(path_of_length "$length")
    [ "${#long_path}" = "$length" ] || e2e_fail "the test made a ${#long_path}-character path for $length"
    E2E_PREPARE=make_long
    e2e_start --run "$long_path"
    E2E_PREPARE=""
    [ -f "$E2E_DATA/$long_path" ] || e2e_fail "the $length-character path was not made"
    quit_ok "a $length-character path"
    want="Error level map $long_path not found!"
    got=$(cat "$E2E_DIR/stderr.txt")
    case "$row" in
    *taken) [ -z "$got" ] || e2e_fail "a $length-character path to a file: stderr '$got'" ;;
    *) [ "$got" = "$want" ] || e2e_fail "a $length-character path: stderr '$got', expected '$want'" ;;
    esac
done

e2e_start --full --run
quit_ok "--full with a further argument"
echo "ok: --run arguments"

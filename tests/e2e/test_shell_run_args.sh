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

long=$(printf 'x%.0s' $(seq 100))
long_path="$long/$long/$long/level.grd"
make_long() { mkdir -p "$long/$long/$long" && echo level >"$long_path"; }

e2e_start --run level/level2.grd
no_run_error "an existing file"
quit_ok "an existing file"

e2e_start --run
no_run_error "--run alone"
quit_ok "--run alone"

e2e_start --run no/such/a.grd no/such/b.grd
no_run_error "--run with two paths"
quit_ok "--run with two paths"

E2E_PREPARE=make_long
e2e_start --run "$long_path"
E2E_PREPARE=""
[ -f "$E2E_DATA/$long_path" ] || e2e_fail "the long path was not made"
quit_ok "a long path"
want="Error level map $long_path not found!"
got=$(head -c "${#want}" "$E2E_DIR/stderr.txt")
[ "$got" = "$want" ] || e2e_fail "a ${#long_path}-character path: stderr starts with '$got'"

e2e_start --full --run
quit_ok "--full with a further argument"
echo "ok: --run arguments"

# wine.sh: what the Windows tests (run.sh, replays.sh) share, sourced once the build folder
# "out" is known: the end-to-end library (tests/e2e/lib.sh: failing and skipping, its Xvfb,
# the window's caption, focus and keys), Debian's wine64 in a Wine prefix of the build's own
# (made once: its first start takes a while; no Mono or Gecko prompts, no sound driver), and
# the test's own fresh folder T (out/windows-run, out/windows-replays). Every Wine process
# ends with the test. Skips (77) without wine64 or Xvfb.
E2E_OUT=$out
E2E_TEST=windows-$(basename "$0" .sh)
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || e2e_skip "no $wine (Debian's wine64)"
e2e_need Xvfb
export WINEPREFIX=$out/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv="
T=$E2E_DIR
mkdir -p "$T"

# e2e_cleanup takes the test's status from $?, so it is handed on.
win_cleanup()
{
    local rc=$?
    set +e
    "$wineserver" -k 2>/dev/null
    (exit "$rc")
    e2e_cleanup
}
trap win_cleanup EXIT

# win_start: the display (Wine wants one even for a program that opens no window) and the
# prefix, ready.
win_start()
{
    e2e_tmp
    e2e_start_xvfb
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "  making the Wine prefix $WINEPREFIX (once)"
        "$wine" wineboot -i >"$T/wineboot.log" 2>&1 || e2e_fail "wineboot could not make the prefix"
    fi
    "$wineserver" -w
}

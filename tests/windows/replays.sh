#!/usr/bin/env bash
# replays.sh: the golden replays on the Windows build, under Wine (Debian's wine64): each
# replay (tests/replays/NAME.txt on tests/replays/levels/NAME.txt, compiled by the native rplc
# and grdc) is played by the game from the unzipped package as a time demo on SDL's dummy
# video driver with --trace, and its trace must equal the committed one, the one the Linux
# build is held to, line for line, and end with the score and lives the source expects.
# usage: tests/windows/replays.sh BUILD     (scripts/windows.sh --test builds BUILD first)
# Exit 77 when Wine, Xvfb or unzip is missing.
set -euo pipefail
[ $# = 1 ] || { echo "usage: tests/windows/replays.sh BUILD" >&2; exit 2; }
out=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "SKIP: no $wine (Debian's wine64)"; exit 77; }
for t in Xvfb unzip; do
  command -v "$t" >/dev/null || { echo "SKIP: no $t"; exit 77; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out"/CMakeCache.txt)
zip=$out/brambledash-$version-win64.zip
tools=$out/native/tools
for f in "$zip" "$tools"/grdc "$tools"/rplc; do
  [ -e "$f" ] || { echo "FAIL: no $f (run scripts/windows.sh --test)" >&2; exit 1; }
done

export WINEPREFIX=$out/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv="
T=$out/test-replays
rm -rf "$T"
mkdir -p "$T/replays"
XVFB_PID=""
fail() { echo "FAIL: $*" >&2; exit 1; }
cleanup()
{
  "${wine%/*}"/wineserver -k 2>/dev/null || true
  [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

# Wine wants a display even for a program that opens no window of its own.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$T/display" >"$T/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$T/display" ] && break; sleep 0.1; done
[ -s "$T/display" ] || fail "Xvfb gave no display: $(cat "$T/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$T/display")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "  making the Wine prefix $WINEPREFIX (once)"
  "$wine" wineboot -i >"$T/wineboot.log" 2>&1 || fail "wineboot could not make the prefix"
fi
"${wine%/*}"/wineserver -w

unzip -q "$zip" -d "$T/game"
game=$T/game/brambledash-$version-win64
[ -f "$game/brambledash.exe" ] || fail "the zip holds no brambledash.exe"

echo "== golden replays under Wine: the Windows trace equals the Linux one"
count=0
for source in "$src"/tests/replays/*.txt; do
  name=$(basename "$source" .txt)
  "$tools"/grdc build "$src/tests/replays/levels/$name.txt" "$T/replays/$name.grd" >>"$T/tools.log" 2>&1 ||
    fail "grdc could not build $name's level"
  "$tools"/rplc build "$source" "$T/replays/$name.bdr" -L "$T/replays" >>"$T/tools.log" 2>&1 ||
    fail "rplc could not build $name"
  rm -f "$game/stdout.txt" "$game/stderr.txt" "$T/$name.trace"
  status=0
  (cd "$game" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$wine" brambledash.exe --replay "$T/replays/$name.bdr" \
    --run "$T/replays/$name.grd" --timedemo --trace "$T/$name.trace") >"$T/$name.out" 2>"$T/$name.err" || status=$?
  # The game is a window program: what it prints may land in the start-up layer's files.
  cat "$game/stdout.txt" >>"$T/$name.out" 2>/dev/null || true
  said=$(cat "$game/stderr.txt" 2>/dev/null || true)
  [ "$status" = 0 ] || fail "$name: status $status; it said: $said $(cat "$T/$name.err")"
  [ -z "$said" ] || fail "$name: error lines: $said"
  [ -s "$T/$name.trace" ] || fail "$name: no trace written"
  diff -u "$src/tests/replays/$name.trace" "$T/$name.trace" >"$T/$name.diff" ||
    { head -20 "$T/$name.diff" >&2; fail "$name: the Windows trace differs from the Linux one"; }
  expect=$(sed -n 's/^# expect: score \(-\{0,1\}[0-9]*\) lives \(-\{0,1\}[0-9]*\)$/score \1, lives \2/p' "$source")
  [ -n "$expect" ] || fail "$source has no '# expect: score S lives L' line"
  grep -q "^timedemo: .* fps; $expect, " "$T/$name.out" ||
    fail "$name: did not end with $expect: $(cat "$T/$name.out")"
  ticks=$(grep -c '^tick ' "$T/$name.trace")
  echo "  $name: $ticks ticks the same; $(grep '^timedemo: ' "$T/$name.out")"
  count=$((count + 1))
done
[ "$count" -ge 4 ] || fail "only $count golden replays"
echo "all $count golden replays play to the Linux traces under Wine"

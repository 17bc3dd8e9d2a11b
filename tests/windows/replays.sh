#!/usr/bin/env bash
# replays.sh: the golden replays on the Windows build, under Wine (Debian's wine64): each
# replay (tests/replays/NAME.txt on tests/replays/levels/NAME.txt, compiled by the native rplc
# and grdc) is played by the game from the unzipped package as a time demo on SDL's dummy
# video driver with --trace, and its trace must equal the committed one, the one the Linux
# build is held to, line for line, and end with the score and lives the source expects.
# usage: tests/windows/replays.sh BUILD     (scripts/windows.sh --test builds BUILD first)
# Exit 77 when Wine, Xvfb or unzip is missing (tests/windows/wine.sh).
set -euo pipefail
[ $# = 1 ] || { echo "usage: tests/windows/replays.sh BUILD" >&2; exit 2; }
out=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/windows/wine.sh"
e2e_need unzip
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out"/CMakeCache.txt)
zip=$out/brambledash-$version-win64.zip
tools=$out/native/tools
for f in "$zip" "$tools"/grdc "$tools"/rplc; do
  [ -e "$f" ] || e2e_fail "no $f (run scripts/windows.sh --test)"
done
mkdir -p "$T/replays"
win_start

unzip -q "$zip" -d "$T/game"
game=$T/game/brambledash-$version-win64
[ -f "$game/brambledash.exe" ] || e2e_fail "the zip holds no brambledash.exe"

echo "== golden replays under Wine: the Windows trace equals the Linux one"
count=0
for source in "$src"/tests/replays/*.txt; do
  name=$(basename "$source" .txt)
  "$tools"/grdc build "$src/tests/replays/levels/$name.txt" "$T/replays/$name.grd" >>"$T/tools.log" 2>&1 ||
    e2e_fail "grdc could not build $name's level"
  "$tools"/rplc build "$source" "$T/replays/$name.bdr" -L "$T/replays" >>"$T/tools.log" 2>&1 ||
    e2e_fail "rplc could not build $name"
  rm -f "$game/stdout.txt" "$game/stderr.txt" "$T/$name.trace"
  status=0
  (cd "$game" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$wine" brambledash.exe --replay "$T/replays/$name.bdr" \
    --run "$T/replays/$name.grd" --timedemo --trace "$T/$name.trace") >"$T/$name.out" 2>"$T/$name.err" || status=$?
  # The game is a window program: what it prints may land in the start-up layer's files.
  cat "$game/stdout.txt" >>"$T/$name.out" 2>/dev/null || true
  said=$(cat "$game/stderr.txt" 2>/dev/null || true)
  [ "$status" = 0 ] || e2e_fail "$name: status $status; it said: $said $(cat "$T/$name.err")"
  [ -z "$said" ] || e2e_fail "$name: error lines: $said"
  [ -s "$T/$name.trace" ] || e2e_fail "$name: no trace written"
  diff -u "$src/tests/replays/$name.trace" "$T/$name.trace" >"$T/$name.diff" ||
    { head -20 "$T/$name.diff" >&2; e2e_fail "$name: the Windows trace differs from the Linux one"; }
  expect=$(sed -n 's/^# expect: score \(-\{0,1\}[0-9]*\) lives \(-\{0,1\}[0-9]*\)$/score \1, lives \2/p' "$source")
  [ -n "$expect" ] || e2e_fail "$source has no '# expect: score S lives L' line"
  grep -q "^timedemo: .* fps; $expect, " "$T/$name.out" ||
    e2e_fail "$name: did not end with $expect: $(cat "$T/$name.out")"
  ticks=$(grep -c '^tick ' "$T/$name.trace")
  echo "  $name: $ticks ticks the same; $(grep '^timedemo: ' "$T/$name.out")"
  count=$((count + 1))
done
[ "$count" -ge 4 ] || e2e_fail "only $count golden replays"
echo "all $count golden replays play to the Linux traces under Wine"

#!/usr/bin/env bash
# run.sh: the Windows build's tests, under Wine (Debian's wine64) on an Xvfb of their own:
# the frame dump against the Linux one byte for byte; the unit tests that need no display;
# the game from the unzipped package (title, menu, a set's intro, a walk and a jump,
# Escape), "--run" paths with a blank and a non-ASCII letter, missing ones, devices and a
# folder, the error lines' fallback file, closing the window; the installer (silent install,
# shortcut and uninstall entry, the installed game, silent uninstall leaving nothing).
# Every step waits for what the screen (or the file system) shows, never a fixed time.
# usage: tests/windows/run.sh BUILD     (scripts/windows.sh --test builds BUILD first)
# Exit 77 when Wine, Xvfb or the screenshot tools are missing. Ctrl+C is not tested: a signal
# to Wine's process does not reach a window program.
set -euo pipefail
[ $# = 1 ] || { echo "usage: tests/windows/run.sh BUILD" >&2; exit 2; }
out=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "SKIP: no $wine (Debian's wine64)"; exit 77; }
for t in Xvfb xdotool xwd convert compare identify unzip g++ x86_64-w64-mingw32-objdump; do
  command -v "$t" >/dev/null || { echo "SKIP: no $t"; exit 77; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out"/CMakeCache.txt)
zip=$out/brambledash-$version-win64.zip
setup=$out/brambledash-$version-win64-setup.exe
tools=$out/native/tools
data=$out/native/game
for f in "$zip" "$setup" "$out"/tests/framedump.exe "$out"/tests/unit_tests.exe "$tools"/framedump "$tools"/grdc; do
  [ -e "$f" ] || { echo "FAIL: no $f (run scripts/windows.sh --test)" >&2; exit 1; }
done

# A prefix of the build's own, made once (its first start takes a while); no Mono or Gecko
# prompts, no sound driver.
export WINEPREFIX=$out/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv="
T=$out/test
rm -rf "$T"
mkdir -p "$T"
log=$T/log.txt
: >"$log"
XVFB_PID=""
GAME_PID=""

say() { echo "  $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
cleanup()
{
  [ -z "$GAME_PID" ] || kill "$GAME_PID" 2>/dev/null || true
  "${wine%/*}"/wineserver -k 2>/dev/null || true
  [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$T/display" >"$T/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$T/display" ] && break; sleep 0.1; done
[ -s "$T/display" ] || fail "Xvfb gave no display: $(cat "$T/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$T/display")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "making the Wine prefix $WINEPREFIX (once)"
  "$wine" wineboot -i >>"$log" 2>&1 || fail "wineboot could not make the prefix"
fi
"${wine%/*}"/wineserver -w
# The Windows names of the places the tests look at.
local_app=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local
start_menu=$(dirname "$local_app")/Roaming/Microsoft/Windows/Start\ Menu/Programs
desktop=$(dirname "$(dirname "$local_app")")/Desktop

echo "== the program's icon: 16 to 256 pixels, inside the program"
sizes=$(identify "$out/icons/brambledash.ico" | awk '{print $3}' | tr '\n' ' ')
[ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ] || fail "the icon holds $sizes"
# The program's resources hold the icon: its 256-pixel picture is in the program whole.
exe_hex=$(od -An -tx1 -v "$out/win/brambledash.exe" | tr -d ' \n')
grep -qF "$(od -An -tx1 -v "$out/icons/256.png" | tr -d ' \n')" <<<"$exe_hex" || fail "brambledash.exe holds no icon"
say "$sizes, in brambledash.exe"
# A window program: Windows opens no console for it.
headers=$(x86_64-w64-mingw32-objdump -p "$out/win/brambledash.exe")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "brambledash.exe is not a window program"
# Only SDL's DLLs beside it: the C and C++ runtimes are inside.
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.DLL MSVCRT.DLL SDL.DLL SHELL32.DLL " ] || fail "brambledash.exe needs $dlls"
say "a window program needing $dlls"

echo "== frames: the Windows frame dump equals the Linux one byte for byte"
for seed in 1 2; do
  mkdir -p "$T/frames-linux-$seed" "$T/frames-windows-$seed"
  "$tools"/framedump --seed "$seed" "$data" "$T/frames-linux-$seed"
  SDL_AUDIODRIVER=dummy "$wine" "$out"/tests/framedump.exe --seed "$seed" "$data" "$T/frames-windows-$seed" \
    >"$T/framedump.txt" 2>&1 || fail "framedump.exe failed: $(tail -3 "$T/framedump.txt")"
  n=0
  for f in "$T/frames-linux-$seed"/*.bmp; do
    cmp -s "$f" "$T/frames-windows-$seed/${f##*/}" || fail "seed $seed: ${f##*/} differs from the Linux frame"
    n=$((n + 1))
  done
  [ "$n" -ge 10 ] || fail "seed $seed: only $n frames"
  [ "$(ls "$T/frames-windows-$seed" | wc -l)" = "$n" ] || fail "seed $seed: the dumps hold different frames"
  say "seed $seed: $n frames the same"
done

echo "== unit tests built for Windows"
# sdl12-compat 1.2.68, the version built here, ignores the colour key of a 32-bit surface
# with alpha, as SDL 1.2 documents (the game's pictures never keep alpha: load_picture drops
# it); that test holds made surfaces to the layer of Debian 12 (1.2.60), which keys them.
mkdir -p "$out"/tests/tmp
(cd "$out"/tests && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$wine" unit_tests.exe \
  --gtest_filter=-Play.SpritesAreKeyedWithTheirOwnWhiteInEveryFormat >"$T/unit.txt" 2>&1) ||
  { tail -30 "$T/unit.txt" >&2; fail "unit tests failed under Wine (all: $T/unit.txt)"; }
say "$(grep -E '^\[  PASSED  \]' "$T/unit.txt")"

# The game ----------------------------------------------------------------------------------

WINDOW=""
# launch DIR EXE ARGS...: starts the game from folder DIR; its status goes to $T/status.
launch()
{
  local dir=$1 exe=$2
  shift 2
  rm -f "$T/status"
  (cd "$dir" && "$wine" "$exe" "$@"; echo $? >"$T/status.tmp"; mv "$T/status.tmp" "$T/status") >>"$log" 2>&1 &
  GAME_PID=$!
  WINDOW=""
  for _ in $(seq 300); do
    WINDOW=$(xdotool search --onlyvisible --name '^ Brambledash $' 2>/dev/null | head -n 1 || true)
    [ -n "$WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window showed"
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "no game window within 30 s"
  for _ in $(seq 50); do
    timeout 5 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
    [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$WINDOW" ] && return 0
    sleep 0.1
  done
  fail "the game window did not take the focus"
}
# shot NAME: the window as $T/NAME.png.
shot()
{
  timeout 10 xwd -silent -id "$WINDOW" >"$T/$1.xwd" 2>/dev/null || return 1
  convert "xwd:$T/$1.xwd" "png:$T/$1.png"
  rm -f "$T/$1.xwd"
}
# wait_screen NAME SECONDS TEST: screenshots until TEST NAME holds; 1 if it never does.
wait_screen()
{
  local name=$1 tenths=$(( $2 * 10 )) i
  for i in $(seq "$tenths"); do
    shot "$name" && "$3" "$name" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
tap() { xdotool keydown "$1"; sleep 0.26; xdotool keyup "$1"; sleep 0.26; }
# ink NAME X Y W H: the pixels of the region that are not black.
ink()
{
  convert "$T/$1.png" -crop "$4x$5+$2+$3" +repage -channel RGB -separate -evaluate-sequence max \
    -threshold 0 -format "%[fx:int(mean*w*h+0.5)]\n" info:
}
# differ A X1 Y1 B X2 Y2 W H: the pixels in which two regions of two pictures differ.
differ()
{
  convert "$1" -crop "$7x$8+$2+$3" +repage \( "$4" -crop "$7x$8+$5+$6" +repage \) \
    -metric AE -compare -format "%[distortion]\n" info: 2>/dev/null
}
linux=$T/frames-linux-1
is_title() { [ "$(differ "$T/$1.png" 0 0 "$linux/title.bmp" 0 0 640 480)" = 0 ]; }
is_menu() { [ "$(ink "$1" 400 320 150 80)" = 0 ] && [ "$(ink "$1" 125 175 100 16)" -gt 0 ]; }
# The intro's title line in the flicker's colours as black and white.
mask() { convert "$1" -crop 440x40+150+95 +repage -colorspace gray -threshold 1% "$2"; }
mask "$linux/intro.bmp" "$T/intro1-mask.png"
is_first_intro()
{
  mask "$T/$1.png" "$T/$1-mask.png"
  [ "$(differ "$T/$1-mask.png" 0 0 "$T/intro1-mask.png" 0 0 440 40)" = 0 ]
}
is_other_intro()
{
  mask "$T/$1.png" "$T/$1-mask.png"
  [ "$(ink "$1" 150 95 440 40)" -gt 100 ] &&
    [ "$(differ "$T/$1-mask.png" 0 0 "$T/intro1-mask.png" 0 0 440 40)" -gt 100 ] &&
    [ "$(ink "$1" 75 75 480 16)" = 0 ]
}
not_intro() { mask "$T/$1.png" "$T/$1-mask.png"; [ "$(ink "$1" 150 95 440 40)" = 0 ] || ! is_first_intro "$1"; }
# status_within SECONDS: the game's exit status once it has ended.
status_within()
{
  for _ in $(seq $(( $1 * 10 ))); do
    [ -e "$T/status" ] && { cat "$T/status"; return 0; }
    sleep 0.1
  done
  fail "the game did not end within $1 s"
}
quit_clean()
{
  tap Escape
  local s
  s=$(status_within 10)
  [ "$s" = 0 ] || fail "exit status $s after Escape"
  GAME_PID=""
}

# The test level: a floor, the hero standing at view column 4, sky above, nothing else.
# The sky repeats every 16 pixels, so a region of it equals one a whole cell away.
caller="$T/caller folder"
levels="$caller/Zoë levels"
mkdir -p "$levels"
{
  echo "name Zoe walk"
  echo "tile . 3 0"
  echo "tile G 1 1"
  echo "tile W 10 1"
  echo "hero H 3"
  echo "map"
  for r in $(seq 0 23); do
    line=""
    for c in $(seq 0 59); do
      if [ "$c" -lt 2 ] || [ "$c" -ge 58 ]; then ch=W
      elif [ "$r" -ge 20 ]; then ch=G
      elif [ "$r" = 16 ] && [ "$c" = 4 ]; then ch=H
      else ch=.; fi
      line=$line$ch
    done
    echo "$line"
  done
  echo "end"
} >"$T/walk.txt"
"$tools"/grdc build "$T/walk.txt" "$levels/my level.grd" >>"$log" 2>&1 || fail "grdc could not build the test level"
cell_x() { echo $((75 + 16 * $1)); }
cell_y() { echo $((75 + 16 * $1)); }
# The hero's rows (16 to 19) against sky rows 8 to 11, over view columns FROM to FROM+W-1.
hero_rows() { differ "$T/$1.png" "$(cell_x "$2")" "$(cell_y 16)" "$T/$1.png" "$(cell_x "$2")" "$(cell_y 8)" $((16 * $3)) 64; }
# Row 19, where a standing hero's feet are, against row 9, over the whole open floor.
feet_row() { differ "$T/$1.png" "$(cell_x 2)" "$(cell_y 19)" "$T/$1.png" "$(cell_x 2)" "$(cell_y 9)" $((16 * 26)) 16; }
hero_stands() { [ "$(hero_rows "$1" 4 2)" -gt 0 ] && [ "$(hero_rows "$1" 8 18)" = 0 ]; }
hero_walked() { [ "$(hero_rows "$1" 2 2)" = 0 ] && [ "$(hero_rows "$1" 4 1)" = 0 ] && [ "$(feet_row "$1")" -gt 0 ]; }
hero_in_air() { [ "$(feet_row "$1")" = 0 ]; }

game_dir="$T/Zoë game"
mkdir -p "$game_dir"
unzip -q "$zip" -d "$game_dir"
game="$game_dir/brambledash-$version-win64"
exe="$game/brambledash.exe"
[ -f "$game/README.txt" ] && [ -f "$game/LICENSE.txt" ] && [ -f "$game/licenses/SDL2.txt" ] &&
  [ -f "$game/licenses/sdl12-compat.txt" ] && [ -f "$game/SDL.dll" ] && [ -f "$game/SDL2.dll" ] ||
  fail "the zip lacks a file: $(unzip -l "$zip" | head -20)"
(cd "$data" && find . -type f | sort) >"$T/data.list"
(cd "$game" && find img font level Tarnwick -type f | sed 's|^|./|' | sort) >"$T/zip-data.list"
diff -q "$T/data.list" "$T/zip-data.list" >/dev/null || fail "the zip's data tree is not the Linux build's"

echo "== the game from the zip (a folder with a blank and a non-ASCII letter)"
launch "$caller" "$exe"
wait_screen title 10 is_title || fail "no title picture (it should equal the Linux frame)"
say "the title"
wait_screen menu 15 is_menu || fail "no start menu"
say "the menu"
tap space
wait_screen sets 10 is_menu || fail "no set page"
tap space
wait_screen intro 10 is_first_intro || fail "choosing the first set did not show level 1's intro"
say "the first set's intro"
quit_clean
[ ! -s "$game/stderr.txt" ] || fail "error lines: $(cat "$game/stderr.txt")"
say "Escape: status 0, no error line"

echo "== --run: a relative path with a blank and a non-ASCII letter, from the caller's folder"
launch "$caller" "$exe" --run "Zoë levels/my level.grd"
wait_screen menu 15 is_menu || fail "no start menu"
tap space
tap space
wait_screen intro 10 is_other_intro || fail "the --run level's intro did not show"
say "its intro"
tap Return
wait_screen stand 10 hero_stands || fail "play did not show the hero standing at column 4"
say "play: the hero stands"
xdotool keydown Right
wait_screen walk 10 hero_walked || { xdotool keyup Right; fail "holding Right did not walk the hero"; }
xdotool keyup Right
say "play: a walk"
xdotool keydown a
wait_screen jump 10 hero_in_air || { xdotool keyup a; fail "a did not make the hero jump"; }
xdotool keyup a
say "play: a jump"
quit_clean
[ ! -s "$game/stderr.txt" ] || fail "error lines: $(cat "$game/stderr.txt")"

echo "== --run refusals: a missing file, a folder, devices; each starts the sets at once"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
for arg in "no such Zoë.grd" "Zoë levels" CON NUL COM1 "nul.grd"; do
  launch "$caller" "$exe" --run "$arg"
  wait_screen refused 15 is_menu || fail "--run '$arg': no start menu"
  got=$(cat "$game/stderr.txt" 2>/dev/null || true)
  # A missing file or a folder is named as the whole path the game tried; a device as
  # Windows names it (\\.\CON).
  case $arg in
    CON | NUL | COM1 | nul.grd) [[ "$got" == "Error level map "*" not found!" ]] || fail "--run '$arg': stderr.txt holds '$got'" ;;
    *) want="Error level map $(winpath "$caller/$arg") not found!"
       [ "$got" = "$want" ] || fail "--run '$arg': stderr.txt holds '$got', not '$want'" ;;
  esac
  quit_clean
  say "--run '$arg': '$got', then the menu"
done

echo "== the error lines where the program's folder cannot hold them"
rm -f "$game/stderr.txt"
mkdir "$game/stderr.txt"  # in the way of the file, as an unwritable folder would be
rm -rf "$local_app/Brambledash"
launch "$caller" "$exe" --run "no such Zoë.grd"
wait_screen refused 15 is_menu || fail "no start menu"
want="Error level map $(winpath "$caller/no such Zoë.grd") not found!"
got=$(cat "$local_app/Brambledash/stderr.txt" 2>/dev/null || true)
[ "$got" = "$want" ] || fail "%LOCALAPPDATA%\\Brambledash\\stderr.txt holds '$got', not '$want'"
quit_clean
rmdir "$game/stderr.txt"
say "%LOCALAPPDATA%\\Brambledash\\stderr.txt: '$got'"
rm -rf "$local_app/Brambledash"

echo "== closing the window ends the game with status 0"
g++ -O1 -o "$T/x11_close" "$src/tests/e2e/x11_close.cpp" -lX11 || fail "cannot build x11_close (libx11-dev)"
launch "$caller" "$exe"
wait_screen menu 15 is_menu || fail "no start menu"
"$T/x11_close" "$WINDOW"
s=$(status_within 10)
[ "$s" = 0 ] || fail "exit status $s after the window was closed"
GAME_PID=""
say "status 0"

echo "== the installer: silent install, the installed game, silent uninstall"
# Wine quotes an argument that holds a blank, and the installer takes /D= unquoted: so
# the folder has none.
inst_unix=$WINEPREFIX/drive_c/bdtest/Brambledash
rm -rf "$WINEPREFIX/drive_c/bdtest"
"$wine" "$setup" /S '/D=C:\bdtest\Brambledash' >>"$log" 2>&1 || fail "the installer failed"
"${wine%/*}"/wineserver -w
(cd "$inst_unix" && find . -type f | sort) >"$T/installed.list"
(cd "$game" && find . -type f | sort; echo ./Uninstall.exe) | sort >"$T/zip.list"
diff "$T/zip.list" "$T/installed.list" >"$T/install.diff" || fail "the installed files are not the zip's: $(cat "$T/install.diff")"
[ -f "$start_menu/Brambledash.lnk" ] || fail "no Start-menu shortcut in $start_menu"
[ ! -e "$desktop/Brambledash.lnk" ] || fail "a desktop shortcut, not asked for"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brambledash'
"$wine" reg query "$key" >"$T/reg.txt" 2>>"$log" || fail "no uninstall entry $key"
grep -q 'UninstallString.*C:\\bdtest\\Brambledash\\Uninstall.exe' "$T/reg.txt" &&
  grep -q "DisplayVersion.*$version" "$T/reg.txt" || fail "the uninstall entry: $(cat "$T/reg.txt")"
say "$(wc -l <"$T/installed.list") files, the Start-menu shortcut, the uninstall entry"
launch "$T" "$inst_unix/brambledash.exe"
wait_screen menu 15 is_menu || fail "the installed game shows no start menu"
quit_clean
say "the installed game: the menu, Escape, status 0"
"$wine" "$inst_unix/Uninstall.exe" /S >>"$log" 2>&1 || fail "the uninstaller failed"
"${wine%/*}"/wineserver -w  # the uninstaller runs on from a copy of itself
[ ! -e "$inst_unix" ] || fail "left behind: $(cd "$inst_unix" && find . | head)"
[ ! -e "$start_menu/Brambledash.lnk" ] || fail "the Start-menu shortcut is left"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is left"
[ ! -e "$local_app/Brambledash" ] || fail "%LOCALAPPDATA%\\Brambledash is left"
say "nothing left"
# Without /D: the per-user default, %LOCALAPPDATA%\Programs\Brambledash, and no administrator.
"$wine" "$setup" /S >>"$log" 2>&1 || fail "the installer failed without /D"
"${wine%/*}"/wineserver -w
[ -f "$local_app/Programs/Brambledash/brambledash.exe" ] || fail "no game in %LOCALAPPDATA%\Programs\Brambledash"
"$wine" "$local_app/Programs/Brambledash/Uninstall.exe" /S >>"$log" 2>&1 || fail "the uninstaller failed"
"${wine%/*}"/wineserver -w
[ ! -e "$local_app/Programs/Brambledash" ] || fail "%LOCALAPPDATA%\Programs\Brambledash is left"
say "the default folder: %LOCALAPPDATA%\Programs\Brambledash, installed and removed"

echo "== Windows tests passed"

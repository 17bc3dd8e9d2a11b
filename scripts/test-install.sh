#!/usr/bin/env bash
# Checks what a player gets: a configure without any test tool; "cmake --install" into a
# prefix with a space in its path, in the games layout, with valid metadata; and the Debian
# package (built into build-pkg/): its fields, what apt would install with it on an empty
# system, lintian, dpkg -i, the installed game started, paced and quit under Xvfb, dpkg -r. The package is removed again whatever happens.
# usage: scripts/test-install.sh BUILD_DIR   (a build of the whole project, already made)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work="$build/test-install"
rm -rf "$work"
mkdir -p "$work"

fail() { echo "FAIL [test-install]: $*" >&2; exit 1; }

echo "-- a configure with neither GoogleTest nor Google Benchmark"
cmake -S "$root" -B "$work/player" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/player.log" 2>&1 ||
  { cat "$work/player.log"; fail "the configure without test tools failed"; }
grep -q "GoogleTest not found: the unit tests are skipped" "$work/player.log" ||
  fail "the configure did not say it skips the unit tests"
grep -q "Google Benchmark not found: the benchmarks are skipped" "$work/player.log" ||
  fail "the configure did not say it skips the benchmarks"
ninja -C "$work/player" brambledash game_data >"$work/player-build.log" 2>&1 ||
  { tail -n 30 "$work/player-build.log"; fail "the game did not build without test tools"; }

echo "-- cmake --install into a prefix"
prefix="$work/a prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
id=io.github.brambledash.brambledash
for f in games/brambledash lib/games/brambledash/brambledash lib/games/brambledash/grdc \
         lib/games/brambledash/lvlcheck lib/games/brambledash/displaycheck; do
  [ -x "$prefix/$f" ] || fail "no program at $f"
done
for f in share/applications/brambledash.desktop "share/metainfo/$id.metainfo.xml" \
         share/man/man6/brambledash.6.gz share/doc/brambledash/copyright; do
  [ -f "$prefix/$f" ] || fail "no $f"
done
# The data tree is the build's, file for file, without the program.
diff -r -x brambledash "$build/game" "$prefix/share/games/brambledash" ||
  fail "the installed data differs from the build's data tree"
# The kit likewise, its project the one without the build's try command.
diff -r -x brambledash.tiled-project -x install "$build/tiled" "$prefix/share/brambledash/tiled" ||
  fail "the installed kit differs from the build's kit"
cmp -s "$build/tiled/install/brambledash.tiled-project" "$prefix/share/brambledash/tiled/brambledash.tiled-project" ||
  fail "the installed kit's project is not the one for installs"
for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/brambledash.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  got=$(identify -format "%m %wx%h" "$icon")
  [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

echo "-- the brambledash command, with a stand-in program that prints where it runs and its arguments"
fake="$work/a fake prefix"
mkdir -p "$fake/games" "$fake/lib/games/brambledash" "$fake/share/games/brambledash" "$work/the caller"
cp "$prefix/games/brambledash" "$fake/games/"
printf '#!/bin/sh\npwd\nfor a in "$@"; do printf "[%%s]\\n" "$a"; done\n' \
  >"$fake/lib/games/brambledash/brambledash"
chmod +x "$fake/lib/games/brambledash/brambledash"
ln -s "$fake/games/brambledash" "$work/a link"
data="$fake/share/games/brambledash"
caller="$work/the caller"
# Each case: the arguments, then the lines the program must print ("|" between lines).
check_command()
{
  local want=$1 got; shift
  got=$(cd "$caller" && "$launch" "$@" 2>&1 | paste -sd '|') || true
  [ "$got" = "$want" ] || fail "brambledash $*: the program printed '$got', expected '$want'"
}
launch="$fake/games/brambledash"
check_command "$data"
check_command "$data|[--run]|[$caller/my levels/a.grd]" --run "my levels/a.grd"
check_command "$data|[--run]|[$caller/./x]" --run ./x
check_command "$data|[--run]|[/abs/a b.grd]" --run "/abs/a b.grd"
check_command "$data|[--run]|[]" --run ""
check_command "$data|[--run]|[rel]|[two]" --run rel two
check_command "$data|[--full]|[rel]" --full rel
check_command "$data|[--full]" --full
check_command "$data|[*]|[a  b]|[\$HOME]" '*' "a  b" '$HOME'
launch="$work/a link"
check_command "$data|[--run]|[$caller/lvl.grd]" --run lvl.grd
# With the installed grdc and lvlcheck beside it: a level text or a map is compiled and the
# program gets the level on descriptor 3; a level file, whatever its name, goes as it is.
cp "$prefix/lib/games/brambledash/grdc" "$prefix/lib/games/brambledash/lvlcheck" "$fake/lib/games/brambledash/"
cp "$root/tests/fixtures/levels/walk.txt" "$caller/walk.txt"
"$build/tools/grdc" build "$caller/walk.txt" "$caller/walk as text.txt"
"$build/tools/grdc" tmx "$caller/walk.txt" "$caller/walk.tmx"
check_command "$data|[--run]|[/dev/fd/3]" --run walk.txt
check_command "$data|[--run]|[/dev/fd/3]" --run walk.tmx
check_command "$data|[--run]|[$caller/walk as text.txt]" --run "walk as text.txt"
check_command "$data|[--run]|[$caller/missing.txt]" --run missing.txt
# A folder whose name ends in newlines is kept whole, never cut to another folder's name.
odd="$work/"$'ends in a newline\n\n'
mkdir "$odd"
got=$(cd "$odd" && "$fake/games/brambledash" --run lvl.grd && echo .) || fail "the command failed in a folder ending in newlines"
[ "$got" = "$data"$'\n'"[--run]"$'\n'"[${odd}/lvl.grd]"$'\n.' ] ||
  fail "in a folder ending in newlines the program got '$got'"
# From a deleted folder a relative --run path names nothing: one clear line, no program run.
gone="$work/a folder that goes"
mkdir "$gone"
msg=$(cd "$gone" && rmdir "$gone" && "$fake/games/brambledash" --run lvl.grd 2>&1) &&
  fail "the command ran from a deleted folder: $msg"
[ "$(printf '%s\n' "$msg" | grep -v 'getcwd')" = "brambledash: --run lvl.grd: the current folder no longer exists, so a relative path names no file" ] ||
  fail "from a deleted folder the command says '$msg'"
msg=$(cd "$work" && mkdir gone2 && cd gone2 && rmdir ../gone2 && "$fake/games/brambledash" --run /abs.grd 2>&1 | grep -v getcwd)
[ "$msg" = "$data"$'\n'"[--run]"$'\n'"[/abs.grd]" ] || fail "an absolute --run path from a deleted folder gave '$msg'"
rmdir "$data"
msg=$(cd "$caller" && "$fake/games/brambledash" 2>&1) && fail "the command ran without its data folder"
[ "$msg" = "brambledash: no game data in $fake/games/../share/games/brambledash" ] || fail "without its data folder the command says '$msg'"

echo "-- the desktop entry, the metainfo and the manual page"
# Its hints count too: a missing main category only shows as one.
hints=$(desktop-file-validate "$prefix/share/applications/brambledash.desktop" 2>&1) &&
  [ -z "$hints" ] || fail "desktop-file-validate: $hints"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
echo
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release $version"
man="$work/brambledash.6"
gzip -dc "$prefix/share/man/man6/brambledash.6.gz" >"$man"
# Style notes are left out: the footer names the game and its version on purpose.
mandoc -Tlint -Wwarning "$man" || fail "mandoc -Tlint"
warnings=$(man --warnings -l -Tutf8 "$man" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"
grep -qx "\.Os Brambledash $version" "$man" || fail "the manual page does not carry version $version"
grep -q "/share/games/brambledash$" "$man" || fail "the manual page does not name the data folder"

echo "-- the Debian package"
deb=$(scripts/package.sh "$root/build-pkg" 2>"$work/package.log" | tail -n 1) ||
  { cat "$work/package.log"; fail "scripts/package.sh failed"; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brambledash ] || fail "the package is named $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version)"
[ "$(field Section)" = games ] || fail "the package's section is $(field Section)"
# The compatibility layer first: on a fresh Debian 12 the plain libsdl1.2debian is the classic
# library, which runs the game unpaced. apt, told that nothing is installed, must pick the layer.
field Depends | grep -q "libsdl1.2-compat-shim | libsdl1.2debian" ||
  fail "the package does not ask for the SDL 1.2 compatibility layer first: $(field Depends)"
: >"$work/empty-status"
apt-get -s install "$deb" -o Dir::State::status="$work/empty-status" >"$work/apt-sim.log" 2>&1 ||
  { cat "$work/apt-sim.log"; fail "apt cannot install the package on an empty system (apt-get update first?)"; }
grep -q "^Inst libsdl1.2-compat-shim " "$work/apt-sim.log" ||
  { cat "$work/apt-sim.log"; fail "on an empty system apt would not install libsdl1.2-compat-shim"; }
# The tools beside the program bring their own libraries: the Tiled reader's XML library.
grep -q "^Inst libpugixml1v5 " "$work/apt-sim.log" ||
  { cat "$work/apt-sim.log"; fail "on an empty system apt would not install grdc's libpugixml1v5"; }
! grep -q "^Inst libsdl1.2debian " "$work/apt-sim.log" ||
  { cat "$work/apt-sim.log"; fail "on an empty system apt would install the classic libsdl1.2debian"; }
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep . >"$work/deb-files"
for f in /usr/games/brambledash /usr/lib/games/brambledash/brambledash /usr/lib/games/brambledash/grdc \
         /usr/lib/games/brambledash/lvlcheck /usr/lib/games/brambledash/displaycheck \
         /usr/share/games/brambledash/level/level1.grd /usr/share/applications/brambledash.desktop \
         "/usr/share/metainfo/$id.metainfo.xml" /usr/share/man/man6/brambledash.6.gz \
         /usr/share/doc/brambledash/copyright /usr/share/doc/brambledash/changelog.gz \
         /usr/share/icons/hicolor/256x256/apps/brambledash.png; do
  grep -qxF "$f" "$work/deb-files" || fail "the package has no $f"
done
# Lintian's errors fail the test; its warnings and notes are shown.
lintian --pedantic --display-info --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep -v '^running with root' "$work/lintian.log" || true

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# One package test at a time on a machine, and a brambledash the owner installed stays.
echo "-- installing the package on this machine (dpkg -i), removed again below (dpkg -r)"
exec 9>"${TMPDIR:-/tmp}/brambledash-package-test.lock"
flock 9
if dpkg-query -W -f='${Status}' brambledash 2>/dev/null | grep -q "install ok installed"; then
  fail "a brambledash package is installed already: remove it first (dpkg -r brambledash)"
fi
# dpkg waits for no one: while apt runs elsewhere, try again.
dpkg_retry()
{
  local i
  for i in $(seq 60); do
    $sudo dpkg "$@" >"$work/dpkg.log" 2>&1 && return 0
    grep -q "lock" "$work/dpkg.log" || { cat "$work/dpkg.log"; return 1; }
    sleep 5
  done
  cat "$work/dpkg.log"
  return 1
}
installed=0
remove_package()
{
  [ "$installed" = 1 ] && dpkg_retry -r brambledash
  installed=0
}
trap remove_package EXIT
dpkg_retry -i "$deb" || fail "dpkg -i failed"
installed=1
[ "$(man -w brambledash)" = /usr/share/man/man6/brambledash.6.gz ] || fail "man does not find brambledash(6)"
# The installed-command e2e test again, on the packaged command, once: it waits for what
# the screen shows.
run_installed()
{
  BD_INSTALLED_COMMAND=/usr/games/brambledash GAME_DIR="$build/game" TOOLS_DIR="$build/tools" \
    E2E_OUT="$work/e2e" bash "$root/tests/e2e/test_installed_run.sh"
}
run_installed || fail "the packaged game did not start and quit"
BD_INSTALLED_COMMAND=/usr/games/brambledash GAME_DIR="$build/game" TOOLS_DIR="$build/tools" \
  E2E_OUT="$work/e2e" bash "$root/tests/e2e/test_installed_pace.sh" ||
  fail "the packaged game does not run at the display's pace"
dpkg_retry -r brambledash || fail "dpkg -r failed"
installed=0
left=$(while read -r f; do if [ -e "$f" ] && [ ! -d "$f" ]; then echo "$f"; fi; done <"$work/deb-files")
[ -z "$left" ] || fail "dpkg -r left files behind: $left"
if dpkg-query -W -f='${Status}' brambledash 2>/dev/null | grep -q "install ok installed"; then
  fail "brambledash is still installed after dpkg -r"
fi

echo "ok: install checks"

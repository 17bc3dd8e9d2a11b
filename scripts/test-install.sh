#!/usr/bin/env bash
# Checks what a player gets: a configure without any test tool.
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

echo "ok: install checks"

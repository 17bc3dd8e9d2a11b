#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and end-to-end tests, the browser build's
# tests in headless Chromium, the Windows build's tests under Wine, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of each fuzzer, and one quick pass of the
# benchmarks to see that they run.
set -euo pipefail
cd "$(dirname "$0")/.."
# Said first, before anything changes the machine's package database.
echo "== this run changes the machine's Debian packages: scripts/setup.sh installs the missing"
echo "   build and test packages, and the package test installs brambledash with dpkg -i and"
echo "   removes it again with dpkg -r (it refuses to run while a brambledash is installed)"
scripts/setup.sh
jobs=$(nproc)
# Warnings are errors in every build of this run, the ones scripts/web.sh, scripts/package.sh
# and scripts/test-install.sh configure too: CMakeLists.txt takes BD_WERROR's default from here.
export BD_WERROR=ON

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_TESTS=ON -DBD_BENCH=ON -DBD_WERROR=ON >/dev/null
ninja -C build
# The configure skips what it cannot find; here the unit tests must be there.
[ -x build/tests/unit_tests ] || { echo "no unit tests were built: is GoogleTest installed?" >&2; exit 1; }
(cd build && ctest --output-on-failure -j"$jobs" -LE e2e)

echo "== end-to-end"
# Each e2e test drives the real game under its own Xvfb and waits for what the screen shows,
# never for a fixed time; a few at a time keep a loaded machine from starving the game. A
# test runs once: a failure is a fault.
e2e_jobs=$(( jobs < 4 ? jobs : 4 ))
(cd build && ctest --output-on-failure -j"$e2e_jobs" -L e2e)

echo "== classic SDL 1.2 headers"
scripts/check-classic-sdl.sh build

echo "== install and package"
scripts/test-install.sh build

echo "== browser build in headless Chromium"
scripts/web.sh --test

echo "== Windows build under Wine"
scripts/windows.sh --test

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBD_SANITIZE=ON -DBD_BENCH=OFF -DBD_WERROR=ON >/dev/null
ninja -C build-asan
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE e2e)

echo "== fuzzers"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_FUZZ=ON -DBD_TESTS=OFF -DBD_WERROR=ON >/dev/null
ninja -C build-fuzz
scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-20}"

echo "== benchmarks (one quick pass)"
build/bench/bd_bench --benchmark_min_time=0.01 >/dev/null
node tests/web/bench.js build-web >/dev/null

echo "== all tests passed"

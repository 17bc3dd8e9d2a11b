#!/usr/bin/env bash
# Builds Brambledash for the browser into build-web/: the native tools first make the data
# tree (in "$out"/native), then Debian's emscripten builds the game as WebAssembly with
# that tree packed beside it, and our pages. Installs what is missing (emscripten, Node,
# Chromium for the tests) like scripts/setup.sh.
# usage: scripts/web.sh                build, and print the sizes
#        scripts/web.sh --serve [PORT] build, then serve it on http://127.0.0.1:PORT/ (8080)
#        scripts/web.sh --test [TEST...]  build, then run the headless Chromium tests
#        scripts/web.sh --bench        build, then time a pass of every screen in Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --web
# Debian's emscripten looks for its Node modules here.
export NODE_PATH=/usr/share/nodejs
jobs=${WEB_JOBS:-$(nproc)}
# The build folder: build-web unless WEB_BUILD names another (each developer has their own).
out=${WEB_BUILD:-build-web}
# A port that cannot be served on is said before the build, in one line.
if [ "${1:-}" = --serve ]; then
  node web/serve.js --check "${2:-8080}" || exit 2
fi

cmake -S . -B "$out"/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DBD_TESTS=OFF -DBD_BENCH=OFF >/dev/null
# The data tree, the icons (the page's favicon and its manifest's), the desktop frame dump
# that the browser frame test compares with, and the desktop game and rplc that the
# recorded-run tests and time demos play and compile replays with.
ninja -C "$out"/native -j"$jobs" game_data framedump install_files rplc brambledash
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBD_WEB_DATA="$PWD/$out/native/game" -DBD_WEB_ICONS="$PWD/$out/native/packaging/icons" >/dev/null
ninja -C "$out" -j"$jobs"

echo "== sizes (bytes, raw and gzipped)"
for f in brambledash.wasm brambledash.js brambledash.data; do
  printf '%-18s %9d %9d\n' "$f" "$(stat -c %s "$out/site/$f")" "$(stat -c %s "$out/site/$f.gz")"
done
echo "the site: $out/site/ (publish that folder as it is on any static file server)"

case "${1:-}" in
  --serve)
    echo "open the address below in a browser; Ctrl-C stops the server"
    exec node web/serve.js "$out/site" "${2:-8080}"
    ;;
  --test)
    shift
    exec node tests/web/run.js "$out" "$out"/native/game "$out"/native/tools "$@"
    ;;
  --bench)
    exec node tests/web/bench.js "$out"
    ;;
  "")
    ;;
  *)
    echo "usage: scripts/web.sh [--serve [PORT] | --test [TEST...] | --bench]" >&2
    exit 2
    ;;
esac

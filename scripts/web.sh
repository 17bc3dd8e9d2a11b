#!/usr/bin/env bash
# Builds Brambledash for the browser into build-web/: the native tools first make the data
# tree (in build-web/native), then Debian's emscripten builds the game as WebAssembly with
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

cmake -S . -B build-web/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DBD_TESTS=OFF -DBD_BENCH=OFF >/dev/null
# The data tree, and the desktop frame dump that the browser frame test compares with.
ninja -C build-web/native -j"$jobs" game_data framedump
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBD_WEB_DATA="$PWD/build-web/native/game" >/dev/null
ninja -C build-web -j"$jobs"

echo "== sizes (bytes, raw and gzipped)"
for f in brambledash.wasm brambledash.js brambledash.data; do
  printf '%-18s %9d %9d\n' "$f" "$(stat -c %s "build-web/$f")" "$(stat -c %s "build-web/$f.gz")"
done

case "${1:-}" in
  --serve)
    echo "open the address below in a browser; Ctrl-C stops the server"
    exec node web/serve.js build-web "${2:-8080}"
    ;;
  --test)
    shift
    exec node tests/web/run.js build-web build-web/native/game build-web/native/tools "$@"
    ;;
  --bench)
    exec node tests/web/bench.js build-web
    ;;
  "")
    ;;
  *)
    echo "usage: scripts/web.sh [--serve [PORT] | --test [TEST...] | --bench]" >&2
    exit 2
    ;;
esac

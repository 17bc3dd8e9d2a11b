#!/usr/bin/env bash
# With the shipped data the game starts without a single error line and shows the title
# picture: right after start-up alone, after the title delay around the menu's panel, so
# its 50-pixel frame is on screen either way.
source "$(dirname "$0")/lib.sh"

needed=(font/system.mxf font/e.mxf img/logo.bmp img/bg.bmp img/crest.bmp img/shot.bmp
        img/black.bmp img/grass.bmp img/bluebrick.bmp img/bluesky.bmp img/brick.bmp
        img/eblock.bmp img/red_brick.bmp img/sand1.bmp img/sand2.bmp img/snow.bmp
        img/stone.bmp img/stone2.bmp img/stone3.bmp img/stone4.bmp
        level/level1.grd Tarnwick/level/level1.grd)
for n in 1 2 3 4; do needed+=("img/hero/hero$n.bmp" "img/hero/hero_shot$n.bmp"); done
needed+=(img/hero/hero_jump1.bmp)
for n in 1 2 3 4 5 6; do needed+=("img/col$n.bmp"); done
for n in 1 2 3 4 5 6 7 8 9 10; do needed+=("img/grandma/evil$n.bmp"); done
e2e_need_data "${needed[@]}"

e2e_start
sleep 0.3
e2e_shot title >/dev/null
[ "$(e2e_running)" = 1 ] || e2e_fail "the game ended by itself"
[ -z "$(e2e_stderr)" ] || e2e_fail "error lines with the shipped data: $(e2e_stderr)"

mkdir -p "$E2E_DIR"
"$E2E_CONVERT" "bmp:$E2E_DATA/img/logo.bmp" "png:$E2E_DIR/logo.png"
for xy in "10 10" "320 20" "630 470" "20 240" "600 300"; do
    # shellcheck disable=SC2086
    want=$(e2e_pixel logo $xy)
    # shellcheck disable=SC2086
    got=$(e2e_pixel title $xy)
    [ "$want" = "$got" ] || e2e_fail "title pixel at $xy is $got, the picture has $want"
done
[ "$(e2e_ink title 0 0 640 50)" -gt 0 ] || e2e_fail "the title frame is black"

e2e_key Escape
status=$(e2e_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: title picture shown, no error lines"

#!/usr/bin/env bash
# A window icon as large as a picture may be (2048 and 4096 pixels a side, which X would refuse
# as one property) still starts the game: its window shows, and Escape quits cleanly.
source "$(dirname "$0")/lib.sh"

for side in 2048 4096; do
    icon_prepare() { "$E2E_CONVERT" -size "${side}x$side" xc:'rgb(200,30,30)' -type TrueColor BMP3:img/col1.bmp; }
    E2E_PREPARE=icon_prepare
    e2e_start
    e2e_wait_menu
    e2e_quit_clean
done
echo "ok: icons of 2048 and 4096 pixels a side start the game"

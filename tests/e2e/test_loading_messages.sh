#!/usr/bin/env bash
# The loading messages show legibly in the real window, each in its own font and colour.
# A message stays up only while the file after it loads, so the opens of three data files
# are held here: the game waits on each, showing its message, until the test lets it go on.
source "$(dirname "$0")/lib.sh"

# The brightest red, green and blue in the message's strip at 25, 25.
strip_colour()
{
    "$E2E_CONVERT" "$(e2e_png "$1")" -crop "420x24+20+20" +repage -format \
        "%[fx:int(255*maxima.r+0.5)] %[fx:int(255*maxima.g+0.5)] %[fx:int(255*maxima.b+0.5)]\n" info:
}

# expect_message NAME "R G B" MIN_INK: the window shows one message in that colour, alone.
expect_message()
{
    local name=$1 colour=$2 min_ink=$3 i ink=0 seen=""
    # The message before may still show for a moment after its file was let go.
    for i in $(seq 50); do
        e2e_shot "$name" >/dev/null
        ink=$(e2e_ink "$name" 20 20 420 24)
        seen=$(strip_colour "$name")
        [ "$ink" -ge "$min_ink" ] && [ "$seen" = "$colour" ] && break
        sleep 0.1
    done
    [ "$ink" -ge "$min_ink" ] || e2e_fail "$name: only $ink inked pixels where the message stands"
    [ "$seen" = "$colour" ] || e2e_fail "$name: text colour $seen, not $colour"
    [ "$(e2e_ink "$name" 0 60 640 420)" -eq 0 ] || e2e_fail "$name: the message is not alone on black"
}

# The files read right after "Loading..." (the first level), "Loading.. Bitmaps" (the
# bullet) and "Loading Sound Effects..." (the background picture).
e2e_hold_open level/level1.grd img/shot.bmp img/bg.bmp
e2e_start
expect_message loading "255 0 0" 150          # "Loading...", large font, red
e2e_release_open 0
expect_message bitmaps "255 255 255" 250      # "Loading.. Bitmaps", large font, white
e2e_release_open 1
expect_message sound "0 0 255" 150            # "Loading Sound Effects...", small font, blue
e2e_release_open 2
e2e_wait_menu
e2e_quit_clean
echo "ok: the loading messages show in their fonts and colours"

#!/usr/bin/env bash
# A long run of random play: the real game under its own Xvfb for MINUTES (10 by default),
# its resident memory sampled every 10 s; fails when memory grows after the first minute.
# usage: scripts/soak.sh [BUILD_DIR] [MINUTES]     (needs a built BUILD_DIR, build/ by default)
#
# The keys are random holds of Left, Right, a and s; every few seconds the script also walks
# the screens around play back into a level (Up to the menu's first row, Space, Space,
# Return), which play itself ignores, so the game comes back from game overs and level
# exits. Escape is never sent until the end. SOAK_SLACK_KB (256) is the growth allowed
# over the first minute's largest sample, for the allocator's rounding; SOAK_SEED picks
# the random keys.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
minutes=${2:-10}
slack_kb=${SOAK_SLACK_KB:-256}
RANDOM=${SOAK_SEED:-13}

export GAME_DIR="$build/game"
export E2E_OUT="$build/soak"
mkdir -p "$E2E_OUT"
# lib.sh takes its test name from the script that sources it.
source "$root/tests/e2e/lib.sh"

samples="$E2E_DIR/rss.txt"
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$GAME_PID/status"; }

# Back into play from the menu, the level-set page, an intro or the credits.
to_play()
{
    local k
    for k in Up Up Up space Up Up space Return; do
        e2e_hold "$k" 260
        e2e_sleep_ms 120
    done
}

random_play()
{
    local keys=(Left Right Right a s) k ms
    k=${keys[RANDOM % ${#keys[@]}]}
    ms=$(( 40 + RANDOM % 700 ))
    if (( RANDOM % 3 == 0 )); then
        e2e_keydown Right
        e2e_hold "$k" "$ms"
        e2e_keyup Right
    else
        e2e_hold "$k" "$ms"
    fi
    e2e_sleep_ms $(( RANDOM % 200 ))
}

e2e_start
sleep 2
to_play
start=$(date +%s)
end=$(( start + minutes * 60 ))
next_sample=$start
next_menu=$(( start + 5 ))
: >"$samples"
while [ "$(date +%s)" -lt "$end" ]; do
    [ "$(e2e_running)" = 1 ] || e2e_fail "the game ended during the soak"
    now=$(date +%s)
    if [ "$now" -ge "$next_sample" ]; then
        echo "$(( now - start )) $(rss_kb)" >>"$samples"
        next_sample=$(( next_sample + 10 ))
    fi
    if [ "$now" -ge "$next_menu" ]; then
        to_play
        next_menu=$(( now + 5 + RANDOM % 10 ))
    fi
    random_play
done
echo "$(( $(date +%s) - start )) $(rss_kb)" >>"$samples"
e2e_shot last >/dev/null
e2e_key Escape
status=$(e2e_wait_exit 20)
[ "$status" = 0 ] || e2e_fail "exit status $status after the soak"

# The first minute's largest sample against everything after it.
read -r first_kb later_kb last_kb count < <(awk '
    $1 <= 60 { if ($2 > first) first = $2 }
    $1 > 60 { if ($2 > later) later = $2; last = $2 }
    { n++ }
    END { print first + 0, later + 0, last + 0, n }' "$samples")
echo "soak: $minutes min, $count samples; RSS first minute max ${first_kb} KiB, later max ${later_kb} KiB, last ${last_kb} KiB (samples in $samples)"
[ "$later_kb" -le $(( first_kb + slack_kb )) ] ||
    e2e_fail "resident memory grew after the first minute: ${first_kb} KiB then ${later_kb} KiB"
echo "ok: no growth after the first minute"

// fuzz_replay: the recorded-run reader on arbitrary bytes. A file replay_open accepts must
// play whole: the pass cursor hands out exactly the passes it counted, the load cursor the
// loads, every word and kind in range, and the pacing look-ahead agrees with what follows.
#include <cstdint>
#include <cstring>

#include "replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReplayReader r;
    ReplayHeader h;
    char why[128];
    if (!replay_open(&r, data, size, &h, why, sizeof why)) {
        if (!memchr(why, 0, sizeof why) || !why[0])
            __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (h.format != REPLAY_FORMAT || !memchr(h.version, 0, sizeof h.version) ||
        !memchr(h.run_name, 0, sizeof h.run_name))
        __builtin_trap();
    ReplayReader loads = r;
    ReplayLoad l;
    uint64_t n = 0;
    while (replay_next_load(&loads, &l)) {
        for (int i = 0; i < REPLAY_ITEMS; i++)
            if (l.kinds[i] > REPLAY_KIND_MAX)
                __builtin_trap();
        n++;
    }
    if (n != r.loads)
        __builtin_trap();
    ReplayPass p;
    uint64_t passes = 0;
    long long to_fire = replay_passes_to_fire(&r);
    // Long runs of passes are legal; the cursor is checked over the first million.
    while (passes < 1000000 && replay_next_pass(&r, &p)) {
        if (p.render_word > REPLAY_WORD_MAX || p.alarm_word > REPLAY_WORD_MAX)
            __builtin_trap();
        if (to_fire == 0 && !p.fired)
            __builtin_trap();  // the look-ahead said this pass fires
        if (to_fire > 0 && p.fired)
            __builtin_trap();
        to_fire = to_fire > 0 ? to_fire - 1 : replay_passes_to_fire(&r);
        if (p.fired)
            to_fire = replay_passes_to_fire(&r);
        passes++;
    }
    if (passes < 1000000 && passes != r.passes)
        __builtin_trap();
    return 0;
}

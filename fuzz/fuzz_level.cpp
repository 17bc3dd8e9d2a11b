// fuzz_level: load_level on arbitrary bytes. The record must be the file's first 64860 bytes
// with zeros after a short file's end, the hero and every enemy slot set up from it; then
// the map reads the game makes with the level's own numbers as cells.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "level.h"

namespace {

// A stored cell plus a step, kept within int: the sum of two ints can leave its range.
int near_cell(int32_t cell, int step)
{
    const long long n = static_cast<long long>(cell) + step;
    return n > INT32_MAX ? INT32_MAX : (n < INT32_MIN ? INT32_MIN : static_cast<int>(n));
}

void check_record(const _Level* l, const uint8_t* data, size_t size)
{
    const size_t kept = size < sizeof(_Level) ? size : sizeof(_Level);
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(l);
    if (memcmp(rec, data, kept) != 0)
        __builtin_trap();  // the record is not the file
    for (size_t i = kept; i < sizeof(_Level); i++)
        if (rec[i])
            __builtin_trap();  // past a short file's end the record must be zero
    if (hero.pos != l->hero_start || hero.frame != 0 || hero.dir != 1)
        __builtin_trap();
    for (int i = 0; i < EVIL_SLOTS; i++) {
        const _Evil& e = evil[i];
        const int want_set = l->evil_start[i] != 0 ? 0 : -1;
        if (e.set != want_set || (want_set == 0 && (e.pos != l->evil_start[i] || e.dir != 0)) ||
            e.x != 0 || e.y != 0 || e.frame != 0 || e.dead != 0)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char path[64];
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_level_%d.grd", static_cast<int>(getpid()));
    FILE* f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    _Level* l = load_level(path);
    remove(path);
    if (!l)
        return 0;
    check_record(l, data, size);
    // Enemy tests reach from 48 cells before to 51 after a position.
    for (int i = 0; i < EVIL_SLOTS; i++) {
        (void)cell_blocks(l, near_cell(l->evil_start[i], 51));
        (void)cell_tile(l, near_cell(l->evil_start[i], -48));
    }
    for (int i = 0; i < ITEM_SLOTS; i++)
        (void)cell_tile(l, l->items[i].pos);
    (void)cell_blocks(l, near_cell(l->hero_start, 28));
    (void)level_name(l);
    release_level(l);
    return 0;
}

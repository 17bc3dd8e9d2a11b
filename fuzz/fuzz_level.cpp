// fuzz_level: load_level on arbitrary bytes, then the map reads the game makes with the
// level's own numbers as cells.
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "level.h"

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
    // Enemy tests reach from 48 cells before to 51 after a position.
    for (int i = 0; i < EVIL_SLOTS; i++) {
        (void)cell_blocks(l, l->evil_start[i] + 51);
        (void)cell_tile(l, l->evil_start[i] - 48);
    }
    for (int i = 0; i < ITEM_SLOTS; i++)
        (void)cell_tile(l, l->items[i].pos);
    (void)cell_blocks(l, l->hero_start + 28);
    (void)level_name(l);
    release_level(l);
    return 0;
}

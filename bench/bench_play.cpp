// The play frame (render_map) beside its floor, and one game tick, on a crowded view.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench_util.h"
#include "game.h"
#include "level.h"

namespace {

constexpr int STAND_ROW = 16;  // figures stand on a floor in row 20

// A level whose first view is full: every cell a tile, the hero, 50 enemies, 50 items and
// 10 bullets all inside it, every sprite image a 24-bit picture as the game loads them.
void crowded_world()
{
    static int made;
    if (!made) {
        made = 1;
        for (int i = 0; i < 14; i++)
            gfx[i] = bench_picture24(16, 16);
        bg[0] = bench_picture24(640, 480);
        for (int i = 0; i < 9; i++)
            hgfx[i] = bench_sprite24(32, 64);
        for (int i = 0; i < 10; i++)
            evil_gfx[i] = bench_sprite24(32, 64);
        for (int i = 1; i < 6; i++)
            collect[i] = bench_sprite24(16, 16);
        particles[0] = bench_sprite24(8, 8);
        font = SDL_InitFont(BD_GAME_DIR "/font/system.mxf");
        cfont = SDL_InitFont(BD_GAME_DIR "/font/e.mxf");
        level = static_cast<_Level*>(calloc(1, sizeof(_Level)));
    }
    memset(level, 0, sizeof *level);
    snprintf(level->name, sizeof level->name, "Bramble Hollow");
    for (int n = 0; n < MAP_CELLS; n++) {
        level->map[n].tile = 1 + n % 13;
        level->map[n].solid = n % COLUMN_CELLS == STAND_ROW + 4;
    }
    for (int i = 0; i < EVIL_SLOTS; i++)
        level->evil_start[i] = (2 + i / 2) * COLUMN_CELLS + (i % 2 ? STAND_ROW : 2);
    for (int i = 0; i < ITEM_SLOTS; i++)
        level->items[i] = {(3 + i / 3) * COLUMN_CELLS + 8 + i % 3 * 3, 1 + i % 5};
    level->hero_start = 29 * COLUMN_CELLS + STAND_ROW;  // clear of every enemy
    hero = {level->hero_start, 0, 0, 0, 1};
    offset = 0;
    build_evil(level);
    for (int i = 0; i < EVIL_SLOTS; i++)
        evil[i].dir = i % 2;
    init_particles(emiter);
    for (int k = 0; k < EMITER_SLOTS; k++)
        emiter[k] = {0, 0, 1, (4 + 2 * k) * COLUMN_CELLS + 12, k % 2};
    hero_ani = shoot_ani = jump = 0;
    jump_ok = 1;
    score = 0;
    lives = 10;
}

}  // namespace

// What the frame cannot go below: clearing the screen, the background and 720 tiles.
static void BM_PlayFloor(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    crowded_world();
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        SDL_UpperBlit(bg[0], nullptr, screen, nullptr);
        for (int j = 0; j < VIEW_CELLS; j++) {
            SDL_Rect at = {Sint16(VIEW_X + 16 * (j / 24)), Sint16(VIEW_Y + 16 * (j % 24)), 16, 16};
            SDL_UpperBlit(gfx[1 + j % 13], nullptr, screen, &at);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayFloor);

// The whole play frame as the main loop runs it: clear, then render_map.
static void BM_PlayFrame(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    crowded_world();
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        render_map(screen, level);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayFrame);

// The same frame with every sprite already in the screen's format, as the loader could
// leave them: shows how much of the frame is the 24-to-32-bit keyed conversion.
static void BM_PlayFrameScreenFormatSprites(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    crowded_world();
    SDL_Surface* saved[9 + 10 + 6 + 1];
    SDL_Surface** slots[9 + 10 + 6 + 1];
    int n = 0;
    for (int i = 0; i < 9; i++)
        slots[n++] = &hgfx[i];
    for (int i = 0; i < 10; i++)
        slots[n++] = &evil_gfx[i];
    for (int i = 1; i < 6; i++)
        slots[n++] = &collect[i];
    slots[n++] = &particles[0];
    for (int i = 0; i < n; i++) {
        saved[i] = *slots[i];
        *slots[i] = SDL_ConvertSurface(saved[i], screen->format, SDL_SWSURFACE);
    }
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        render_map(screen, level);
        benchmark::ClobberMemory();
    }
    for (int i = 0; i < n; i++) {
        SDL_FreeSurface(*slots[i]);
        *slots[i] = saved[i];
    }
}
BENCHMARK(BM_PlayFrameScreenFormatSprites);

// One tick with 50 enemies and 10 bullets, all drawn once so every contact test runs.
// The tick moves everything, so each iteration starts again from the same state; the
// copy back (about 2.5 KB) is part of the time.
static void BM_PlayTick(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    crowded_world();
    render_map(screen, level);
    _Hero h = hero;
    _Evil e[EVIL_SLOTS];
    _Emiter b[EMITER_SLOTS];
    _Item items[ITEM_SLOTS];
    memcpy(e, evil, sizeof e);
    memcpy(b, emiter, sizeof b);
    memcpy(items, level->items, sizeof items);
    const int s = score, o = offset;
    for (auto _ : state) {
        hero = h;
        memcpy(evil, e, sizeof e);
        memcpy(emiter, b, sizeof b);
        memcpy(level->items, items, sizeof items);
        score = s;
        offset = o;
        benchmark::DoNotOptimize(proccess_game(75));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayTick);

// Floors the frames are measured against: what SDL itself costs on a 640 × 480 32-bit screen.
#include <benchmark/benchmark.h>

#include "bench_util.h"

static void BM_FillScreen(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    for (auto _ : state) {
        SDL_FillRect(screen, nullptr, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillScreen);

static void BM_PictureBlit24(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    SDL_Surface* pic = bench_picture24(640, 480);
    for (auto _ : state) {
        // SDL_UpperBlit writes the clipped rectangle back into at, so it is set afresh for each
        // blit.
        SDL_Rect at = {0, 0, 0, 0};
        SDL_UpperBlit(pic, nullptr, screen, &at);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PictureBlit24);

static void BM_ViewTiles24(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    SDL_Surface* tile = bench_picture24(16, 16);
    for (auto _ : state) {
        for (int j = 0; j < 720; j++) {
            // Tiles run down a column of 24 before moving right, 30 columns in all: j = 25 lands
            // at (91, 91) and the last, j = 719, at (539, 443), still inside the screen.
            SDL_Rect at = {Sint16(75 + 16 * (j / 24)), Sint16(75 + 16 * (j % 24)), 16, 16};
            SDL_UpperBlit(tile, nullptr, screen, &at);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewTiles24);

static void BM_KeyedSprite24(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    SDL_Surface* sprite = bench_sprite24(32, 64);
    // The key is mapped with the screen's format but compared with the sprite's pixels; both
    // surfaces have the same channel masks, so white is 0xFFFFFF in either.
    SDL_SetColorKey(sprite, SDL_SRCCOLORKEY, SDL_MapRGB(screen->format, 255, 255, 255));
    for (auto _ : state) {
        SDL_Rect at = {300, 200, 0, 0};
        SDL_UpperBlit(sprite, nullptr, screen, &at);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyedSprite24);

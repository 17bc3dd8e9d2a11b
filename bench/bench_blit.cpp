// The mirrored blit of a 24-bit sprite onto the 32-bit screen; its floor, SDL's own keyed
// blit of the same sprite, is BM_KeyedSprite24 in bench_floor.cpp.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "game.h"

namespace {

// Mirrors a 32 × 64 sprite onto the screen with its top-left corner at (300, y).
void reverse_blit_loop(benchmark::State& state, SDL_Surface* sprite, Sint16 y)
{
    SDL_Surface* screen = bench_screen();
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    for (auto _ : state) {
        SDL_Rect from = {0, 0, 32, 64};
        SDL_Rect to = {300, y, 0, 0};
        SDL_ReverseBlt(sprite, &from, screen, &to, white);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(sprite);
}

void BM_ReverseBlt24(benchmark::State& state)
{
    reverse_blit_loop(state, bench_sprite24(32, 64), 200);
}
BENCHMARK(BM_ReverseBlt24);

// The same sprite already in the screen's format.
void BM_ReverseBlt32(benchmark::State& state)
{
    SDL_Surface* picture = bench_sprite24(32, 64);
    SDL_Surface* sprite = SDL_ConvertSurface(picture, bench_screen()->format, SDL_SWSURFACE);
    SDL_FreeSurface(picture);
    reverse_blit_loop(state, sprite, 200);
}
BENCHMARK(BM_ReverseBlt32);

// A sprite in the view's lowest rows, half of it below the screen.
void BM_ReverseBlt24Clipped(benchmark::State& state)
{
    reverse_blit_loop(state, bench_sprite24(32, 64), 448);
}
BENCHMARK(BM_ReverseBlt24Clipped);

}  // namespace

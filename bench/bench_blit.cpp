// The mirrored blit of a 24-bit sprite onto the 32-bit screen, beside SDL's colour-keyed
// blit of the same sprite.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "game.h"

namespace {

void BM_ReverseBlt24(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    SDL_Surface* sprite = bench_sprite24(32, 64);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    for (auto _ : state) {
        SDL_Rect from = {0, 0, 32, 64};
        SDL_Rect to = {300, 200, 0, 0};
        SDL_ReverseBlt(sprite, &from, screen, &to, white);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReverseBlt24);

// The same sprite already in the screen's format.
void BM_ReverseBlt32(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    SDL_Surface* picture = bench_sprite24(32, 64);
    SDL_Surface* sprite = SDL_ConvertSurface(picture, screen->format, SDL_SWSURFACE);
    SDL_FreeSurface(picture);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    for (auto _ : state) {
        SDL_Rect from = {0, 0, 32, 64};
        SDL_Rect to = {300, 200, 0, 0};
        SDL_ReverseBlt(sprite, &from, screen, &to, white);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReverseBlt32);

// The floor, SDL's own keyed blit of the same sprite, is BM_KeyedSprite24 (bench_floor.cpp).

// A sprite in the view's lowest rows, half of it below the screen.
void BM_ReverseBlt24Clipped(benchmark::State& state)
{
    SDL_Surface* screen = bench_screen();
    SDL_Surface* sprite = bench_sprite24(32, 64);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    for (auto _ : state) {
        SDL_Rect from = {0, 0, 32, 64};
        SDL_Rect to = {300, 448, 0, 0};
        SDL_ReverseBlt(sprite, &from, screen, &to, white);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReverseBlt24Clipped);

}  // namespace

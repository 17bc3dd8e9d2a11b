// Text drawing with the shipped fonts on the 640 × 480 screen: the score line is drawn every frame.
#include <benchmark/benchmark.h>

#include "SDL_mxf.h"
#include "bench_util.h"

static void print_bench(benchmark::State& state, const char* file, const char* text)
{
    SDL_Font* font = SDL_InitFont(file);
    if (!font) {
        // Returning here keeps the loop from running after a font that failed to load; the
        // benchmark reports an error instead of a time.
        state.SkipWithError("font not built");
        return;
    }
    SDL_Surface* screen = bench_screen();
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    for (auto _ : state) {
        // The font is loaded once, before the loop, so only the drawing is timed; DoNotOptimize
        // keeps the call's result in use though nothing reads it.
        benchmark::DoNotOptimize(SDL_PrintText(screen, font, 75, 30, white, text));
        benchmark::ClobberMemory();
    }
    SDL_FreeFont(font);
}

static void BM_PrintScoreLine(benchmark::State& state)
{
    print_bench(state, BD_GAME_DIR "/font/e.mxf", "Score: 12345 Lives: 10");
}
BENCHMARK(BM_PrintScoreLine);

static void BM_PrintMenuLineLarge(benchmark::State& state)
{
    print_bench(state, BD_GAME_DIR "/font/system.mxf", "Brambledash Play New Game");
}
BENCHMARK(BM_PrintMenuLineLarge);

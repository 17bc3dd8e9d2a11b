// Loading pictures: the 126-byte BMP whose header claims 973 078 544 × 16 pixels is refused
// by its header, beside a shipped sprite that loads. Each reports how far the process's
// peak memory grew while it ran (peak_kB_grown).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "files.h"

static long peak_kb()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

static void load_bench(benchmark::State& state, const char* path, int should_load)
{
    const long before = peak_kb();
    for (auto _ : state) {
        SDL_Surface* s = load_picture(path);
        if ((s != nullptr) != should_load) {
            state.SkipWithError(s ? "the picture loaded" : "the picture did not load");
            SDL_FreeSurface(s);
            break;
        }
        SDL_FreeSurface(s);
        benchmark::ClobberMemory();
    }
    state.counters["peak_kB_grown"] = double(peak_kb() - before);
}

static void BM_LoadPictureWideRefused(benchmark::State& state)
{
    load_bench(state, BD_BUILT_FIXTURES "/wide_1bit.bmp", 0);
}
BENCHMARK(BM_LoadPictureWideRefused);

static void BM_LoadPictureHeroSprite(benchmark::State& state)
{
    load_bench(state, BD_GAME_DIR "/img/hero/hero1.bmp", 1);
}
BENCHMARK(BM_LoadPictureHeroSprite);

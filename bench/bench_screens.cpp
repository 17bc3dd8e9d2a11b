// One frame of each screen on a 640 × 480 32-bit screen, and the credits mix beside the
// least a per-pixel mix of two 24-bit pictures can cost.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "SDL_mxf.h"
#include "bench_util.h"
#include "game.h"
#include "interface.h"

namespace {

SDL_Font* inked_font(int w, int h)
{
    static SDL_Font fonts[2];
    static int used;
    SDL_Font* f = &fonts[used++ % 2];
    return InitFont(f, w, h, 1) ? f : nullptr;
}

// The slots every screen reads, filled once with pictures shaped like the game's.
void fill_slots()
{
    static int done;
    if (done)
        return;
    done = 1;
    front = bench_screen();
    logo = bench_picture24(SCREEN_W, SCREEN_H);
    bg[0] = bench_picture24(SCREEN_W, SCREEN_H);
    hgfx[0] = bench_sprite24(32, 64);
    hgfx[4] = bench_sprite24(32, 64);
    evil_gfx[0] = bench_sprite24(32, 64);
    crest = bench_picture24(96, 96);
    font = inked_font(8, 12);
    cfont = inked_font(6, 8);
}

void BM_MenuFrame(benchmark::State& state)
{
    fill_slots();
    shown_logo = 1;
    menu_level = 0;
    for (auto _ : state) {
        render_start();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MenuFrame);

void BM_IntroFrame(benchmark::State& state)
{
    fill_slots();
    lives = 10;
    for (auto _ : state) {
        cur_scr = SCR_ENTER;
        render_enter_level();
        benchmark::ClobberMemory();
    }
    set_alarm(0, nullptr);
}
BENCHMARK(BM_IntroFrame);

void BM_CreditsFrame(benchmark::State& state)
{
    fill_slots();
    for (auto _ : state) {
        cur_scr = SCR_CREDITS;
        render_credits();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreditsFrame)->Unit(benchmark::kMillisecond);

// The mix alone at a weight without the rand() nudge, and at weight 0 with it.
void BM_CreditsMix(benchmark::State& state)
{
    fill_slots();
    const float alpha = state.range(0) ? 0.3f : 0.0f;
    for (auto _ : state) {
        credits_mix(front, logo, bg[0], alpha);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreditsMix)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor: per screen pixel read two 24-bit pixels, call rand() once and write one
// 32-bit pixel, row by row as the pictures lie in memory.
void BM_CreditsFloor(benchmark::State& state)
{
    fill_slots();
    const Uint8* p1 = static_cast<const Uint8*>(logo->pixels);
    const Uint8* p2 = static_cast<const Uint8*>(bg[0]->pixels);
    Uint8* out = static_cast<Uint8*>(front->pixels);
    const int pitch1 = logo->pitch, pitch2 = bg[0]->pitch, dpitch = front->pitch;
    for (auto _ : state) {
        for (int j = 0; j < SCREEN_H; j++)
            for (int i = 0; i < SCREEN_W; i++) {
                const Uint8* a = p1 + j * pitch1 + i * 3;
                const Uint8* b = p2 + j * pitch2 + i * 3;
                Uint32 v = Uint32(a[0] + b[0]) | Uint32(a[1] ^ b[1]) << 8 | Uint32(a[2] - b[2]) << 16;
                v += Uint32(rand() & 1);
                *reinterpret_cast<Uint32*>(out + j * dpitch + i * 4) = v;
            }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreditsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

// The time demo of each golden replay: the real game (the dummy video driver, a 640 × 480
// screen of its depth) plays the recorded run as fast as it draws, every pass a frame; the
// figure is frames a second, beside the floors of bench_floor.cpp. Start-up and shutdown
// (the pictures loaded) are left out of the time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game.h"

namespace {

void play_replay(benchmark::State& state, const char* name)
{
    const std::string replay = std::string(BD_REPLAY_DIR) + "/" + name + ".bdr";
    const std::string level = std::string(BD_REPLAY_DIR) + "/" + name + ".grd";
    if (access(replay.c_str(), R_OK) != 0) {
        state.SkipWithError(("no " + replay + ": build the golden_replays target").c_str());
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(BD_GAME_DIR) != 0) {
        state.SkipWithError("cannot reach the data tree");
        return;
    }
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game_reset();
        char* argv[] = {const_cast<char*>("brambledash"), const_cast<char*>("--replay"),
                        const_cast<char*>(replay.c_str()), const_cast<char*>("--run"),
                        const_cast<char*>(level.c_str()), const_cast<char*>("--timedemo"), nullptr};
        // The time demo's own line goes nowhere; the benchmark's figures stay.
        fflush(stdout);
        const int kept = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        if (game_start(6, argv) != 0) {
            state.SkipWithError("the game does not start");
            break;
        }
        state.ResumeTiming();
        while (active == 1) {
            game_pass();
            frames++;
        }
        state.PauseTiming();
        game_stop();
        fflush(stdout);
        dup2(kept, 1);
        close(kept);
        state.ResumeTiming();
    }
    game_reset();
    if (chdir(here) != 0)
        state.SkipWithError("cannot go back");
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

}  // namespace

static void BM_TimedemoWalls(benchmark::State& state) { play_replay(state, "walls"); }
BENCHMARK(BM_TimedemoWalls)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_TimedemoLedge(benchmark::State& state) { play_replay(state, "ledge"); }
BENCHMARK(BM_TimedemoLedge)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_TimedemoShoot(benchmark::State& state) { play_replay(state, "shoot"); }
BENCHMARK(BM_TimedemoShoot)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_TimedemoLives(benchmark::State& state) { play_replay(state, "lives"); }
BENCHMARK(BM_TimedemoLives)->Unit(benchmark::kMillisecond)->UseRealTime();

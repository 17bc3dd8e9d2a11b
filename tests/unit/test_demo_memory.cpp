// Recording into memory, as the browser records every game: with a sink set, a game started
// with no recorded-run option is recorded whole into it, a file that --replay plays back to
// the same end; a sink that refuses bytes loses the run, never the game; --record and
// --replay still take their own files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo.h"
#include "game.h"
#include "game_test.h"
#include "level.h"
#include "replay.h"
#include "test_util.h"
#include "trace.h"

namespace {

std::string kept;    // what the sink took
size_t room;         // bytes it takes before refusing

int keep(const uint8_t* data, size_t n, void*)
{
    if (n > room - kept.size())
        return 0;
    kept.append(reinterpret_cast<const char*>(data), n);
    return 1;
}

struct DemoMemory : test_util::GameTest {
    DemoMemory() : GameTest("demo_memory") {}
    void SetUp() override
    {
        GameTest::SetUp();
        kept.clear();
        room = size_t(1) << 20;
    }
    void TearDown() override
    {
        demo_record_into(nullptr, nullptr);
        Uint8* held = SDL_GetKeyState(nullptr);
        held[SDLK_SPACE] = held[SDLK_RETURN] = held[SDLK_RIGHT] = 0;
        GameTest::TearDown();
    }
    int start(std::vector<const char*> args) { return start_game(args); }
    // Passes on the real clock for ms, with a player who chooses on the menu, starts the
    // intro and walks right.
    void play(Uint32 ms)
    {
        Uint8* held = SDL_GetKeyState(nullptr);
        const Uint32 began = SDL_GetTicks();
        while (active == 1 && SDL_GetTicks() - began < ms) {
            held[SDLK_SPACE] = cur_scr == SCR_MENU;
            held[SDLK_RETURN] = cur_scr == SCR_ENTER;
            held[SDLK_RIGHT] = cur_scr == SCR_GAME;
            game_pass();
        }
        held[SDLK_SPACE] = held[SDLK_RETURN] = held[SDLK_RIGHT] = 0;
    }
};

TEST_F(DemoMemory, AGameWithoutOptionsIsRecordedIntoTheSinkAndPlaysBack)
{
    demo_record_into(keep, nullptr);
    ASSERT_EQ(start({}), 0);
    EXPECT_EQ(demo_mode, DEMO_RECORD);
    play(3500);
    const int score_then = score, lives_then = lives, screen_then = cur_scr;
    const unsigned long ticks_then = trace_ticks();
    EXPECT_EQ(screen_then, SCR_GAME) << "the run should have reached play";
    active = 0;
    game_stop();
    EXPECT_FALSE(demo_failed());
    ReplayReader r;
    ReplayHeader h;
    char why[128] = "";
    ASSERT_TRUE(replay_open(&r, reinterpret_cast<const uint8_t*>(kept.data()), kept.size(), &h, why, sizeof why)) << why;
    EXPECT_GT(r.passes, 100u);
    EXPECT_EQ(h.run, 0);

    const std::string file = dir + "/run.bdr";
    test_util::write_file(file, kept);
    kept.clear();
    game_reset();
    ASSERT_EQ(start({"--replay", file.c_str(), "--timedemo"}), 0);
    while (active == 1)
        game_pass();
    EXPECT_EQ(cur_scr, screen_then);
    EXPECT_EQ(score, score_then);
    EXPECT_EQ(lives, lives_then);
    EXPECT_EQ(trace_ticks(), ticks_then);
    EXPECT_GT(ticks_then, 5u);
    testing::internal::CaptureStdout();
    game_stop();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(demo_failed());
    EXPECT_TRUE(kept.empty()) << "a replay records nothing";
}

TEST_F(DemoMemory, ASinkThatRefusesLosesTheRunNotTheGame)
{
    room = 40;  // the header alone is longer
    demo_record_into(keep, nullptr);
    ASSERT_EQ(start({}), 0);
    play(500);
    EXPECT_EQ(active, 1) << "the game plays on";
    active = 0;
    game_stop();
    EXPECT_TRUE(demo_failed());
    EXPECT_LE(kept.size(), room);
}

TEST_F(DemoMemory, RecordAndReplayOptionsKeepTheirFiles)
{
    demo_record_into(keep, nullptr);
    const std::string file = dir + "/own.bdr";
    ASSERT_EQ(start({"--record", file.c_str()}), 0);
    play(200);
    active = 0;
    game_stop();
    EXPECT_TRUE(kept.empty()) << "--record writes its file alone";
    EXPECT_EQ(test_util::read_file(file).compare(0, 8, "BDREPLAY"), 0);
}

}  // namespace

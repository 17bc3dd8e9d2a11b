// Recorded runs through the real game: a run recorded from the real clock plays back with
// every frame byte for byte the recorded one and the same tick trace; a replay that cannot
// play is refused before a window opens, with a line naming the file and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "game.h"
#include "game_test.h"
#include "level.h"
#include "progress.h"
#include "replay.h"
#include "replay_text.h"
#include "test_util.h"

namespace {

constexpr Uint32 RECORD_MS = 4000;  // of play on the real clock

uint64_t frame_hash()
{
    uint64_t h = 0xcbf29ce484222325ull;
    if (SDL_LockSurface(front) != 0)
        return 0;
    const Uint8* p = static_cast<const Uint8*>(front->pixels);
    const size_t row = size_t(front->w) * front->format->BytesPerPixel;
    for (int y = 0; y < front->h; y++, p += front->pitch)
        for (size_t i = 0; i + 8 <= row; i += 8) {
            uint64_t v;
            memcpy(&v, p + i, 8);
            h = (h ^ v) * 0x100000001b3ull;
        }
    SDL_UnlockSurface(front);
    return h;
}

// A player that reads the screen state: Space in the menu, Enter on the intro, and in play
// right held with jumps, shots and turns now and then (by the pass, so the keys change
// between passes at every pace).
void play_keys(unsigned pass)
{
    Uint8* held = SDL_GetKeyState(nullptr);
    held[SDLK_SPACE] = cur_scr == SCR_MENU;
    held[SDLK_RETURN] = cur_scr == SCR_ENTER;
    const int play = cur_scr == SCR_GAME;
    held[SDLK_RIGHT] = play && pass % 300 < 240;
    held[SDLK_LEFT] = play && pass % 300 >= 270;
    held[SDLK_a] = play && pass % 97 < 9;
    held[SDLK_s] = play && pass % 131 < 5;
}

void release_keys()
{
    Uint8* held = SDL_GetKeyState(nullptr);
    for (int k : {SDLK_SPACE, SDLK_RETURN, SDLK_RIGHT, SDLK_LEFT, SDLK_a, SDLK_s})
        held[k] = 0;
}

struct ReplayGame : test_util::GameTest {
    ReplayGame() : GameTest("replay_game") {}
    void TearDown() override
    {
        release_keys();
        GameTest::TearDown();
    }
    int start(std::vector<const char*> args, std::string* err = nullptr)
    {
        testing::internal::CaptureStderr();
        const int r = start_game(args);
        const std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return r;
    }
};

TEST_F(ReplayGame, ARecordedRunPlaysBackFrameForFrame)
{
    const std::string run = dir + "/run.bdr", trace1 = dir + "/recorded.trace", trace2 = dir + "/played.trace";
    ASSERT_EQ(start({"--record", run.c_str(), "--trace", trace1.c_str()}), 0);
    std::vector<uint64_t> recorded;
    const Uint32 began = SDL_GetTicks();
    for (unsigned pass = 0; active == 1 && SDL_GetTicks() - began < RECORD_MS; pass++) {
        play_keys(pass);
        game_pass();
        recorded.push_back(frame_hash());
    }
    const int score_then = score, lives_then = lives;
    active = 0;
    game_stop();
    ASSERT_FALSE(demo_failed());
    EXPECT_EQ(cur_scr, SCR_GAME) << "the run should have reached play";

    release_keys();
    game_reset();
    ASSERT_EQ(start({"--replay", run.c_str(), "--trace", trace2.c_str(), "--timedemo"}), 0);
    std::vector<uint64_t> played;
    // Keys held during playback are not the run's: they must change nothing.
    Uint8* held = SDL_GetKeyState(nullptr);
    while (active == 1) {
        held[SDLK_LEFT] = 1;
        held[SDLK_a] = 1;
        game_pass();
        played.push_back(frame_hash());
    }
    EXPECT_EQ(score, score_then);
    EXPECT_EQ(lives, lives_then);
    testing::internal::CaptureStdout();
    game_stop();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(demo_failed());
    EXPECT_NE(out.find("timedemo: "), std::string::npos) << out;
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); i++)
        ASSERT_EQ(played[i], recorded[i]) << "frame " << i << " of " << played.size();
    const std::string t1 = test_util::read_file(trace1), t2 = test_util::read_file(trace2);
    EXPECT_GT(t1.size(), 1000u);
    EXPECT_EQ(t1, t2);
    // Four seconds of busy play fit in a few kilobytes.
    EXPECT_LT(test_util::read_file(run).size(), 8192u);
}

TEST_F(ReplayGame, AReplayThatCannotPlayIsRefusedBeforeAWindowOpens)
{
    // A sound run to spoil in every way.
    const std::string good = dir + "/good.bdr";
    ASSERT_EQ(start({"--record", good.c_str()}), 0);
    for (int i = 0; i < 200; i++)
        game_pass();
    active = 0;
    game_stop();
    game_reset();
    const std::string bytes = test_util::read_file(good);
    ASSERT_GT(bytes.size(), 40u);

    const std::string cut = dir + "/cut.bdr", version = dir + "/version.bdr", none = dir + "/none.bdr";
    const std::string record_in_none = none + "/x.bdr", trace_in_none = none + "/t";
    test_util::write_file(cut, bytes.substr(0, bytes.size() - 3));
    std::string v = bytes;
    v[11] = char(v[11] == '9' ? '8' : '9');  // the first byte of the version text
    const uint32_t crc = replay_crc(0, v.data(), v.size() - 4);
    for (int i = 0; i < 4; i++)
        v[v.size() - 4 + size_t(i)] = char(crc >> (8 * i));
    test_util::write_file(version, v);
    struct Case {
        std::vector<const char*> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--replay", cut.c_str()}, cut + ": truncated after"},
        {{"--replay", version.c_str()}, version + ": recorded by version"},
        {{"--replay", none.c_str()}, none + ": cannot be read"},
        {{"--replay", good.c_str(), "--run", "level/level2.grd"}, good + ": recorded on the level sets"},
        {{"--replay", dir.c_str()}, dir + ": cannot be read"},
        {{"--record", record_in_none.c_str()}, "brambledash: cannot write " + record_in_none + ": "},
        {{"--replay", good.c_str(), "--trace", trace_in_none.c_str()}, "brambledash: cannot write " + trace_in_none + ": "},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(start(c.args, &err), 1) << c.says;
        EXPECT_EQ(err.compare(0, c.says.size(), c.says), 0) << err;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "no window for a refused replay";
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        game_reset();
    }
}

TEST_F(ReplayGame, ALevelNotAtHandIsRefused)
{
    // A run on a --run level, played without it, with another one, and after it changed.
    const std::string level = dir + "/mine.grd", other = dir + "/other.grd", run = dir + "/run.bdr";
    std::string bytes = test_util::read_file("level/level1.grd");
    ASSERT_FALSE(bytes.empty());
    test_util::write_file(level, bytes);
    bytes[300] = char(bytes[300] ^ 1);
    test_util::write_file(other, bytes);
    ASSERT_EQ(start({"--record", run.c_str(), "--run", level.c_str()}), 0);
    for (int i = 0; i < 50; i++)
        game_pass();
    active = 0;
    game_stop();
    game_reset();
    std::string err;
    EXPECT_EQ(start({"--replay", run.c_str()}, &err), 1);
    EXPECT_NE(err.find(run + ": recorded on the level " + level + " given with --run"), std::string::npos) << err;
    game_reset();
    EXPECT_EQ(start({"--replay", run.c_str(), "--run", other.c_str()}, &err), 1);
    EXPECT_NE(err.find(run + ": recorded on another level than " + other), std::string::npos) << err;
    game_reset();
    EXPECT_EQ(start({"--replay", run.c_str(), "--run", level.c_str(), "--timedemo"}, &err), 0) << err;
    testing::internal::CaptureStdout();
    while (active == 1)
        game_pass();
    game_stop();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(demo_failed());
}

}  // namespace

namespace {

// A run compiled from text on level/level1.grd given with --run, played as a time demo; what
// the game said on stderr.
std::string play_text(const std::string& dir, const std::string& text, int* failed)
{
    std::string bytes, why;
    EXPECT_TRUE(replay_text_compile(text, "t.txt", "", "", "1.0.0", &bytes, &why)) << why;
    const std::string run = dir + "/t.bdr";
    test_util::write_file(run, bytes);
    static std::string keep;
    keep = run;
    static char* argv[] = {const_cast<char*>("brambledash"), const_cast<char*>("--replay"), nullptr,
                           const_cast<char*>("--run"), const_cast<char*>("level/level1.grd"),
                           const_cast<char*>("--timedemo"), nullptr};
    argv[2] = const_cast<char*>(keep.c_str());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(game_start(6, argv), 0);
    while (active == 1)
        game_pass();
    game_stop();
    testing::internal::GetCapturedStdout();
    *failed = demo_failed();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// A run that the game does not follow is stopped, and says where: a firing with no alarm
// armed, a level load the run does not have, loads the game never made.
TEST_F(ReplayGame, AGameThatGoesOtherwiseIsStoppedAndSaysWhere)
{
    const std::string head = "run level/level1.grd\nload run kinds cycle\nload run kinds cycle\n"
                             "pass 6\nfire\npass 3\nfire space\npass 3\nfire space\n";
    struct Case {
        std::string tail;
        std::string says;
    };
    const Case cases[] = {
        {"pass 3\nfire\n", "at pass 18: the alarm fired in the recording, and none is armed"},
        {"load run kinds cycle\npass 3\n", "it loaded 2 levels, the recording 3"},
    };
    for (const Case& c : cases) {
        int failed = 0;
        const std::string err = play_text(dir, head + c.tail, &failed);
        EXPECT_TRUE(failed) << c.says;
        EXPECT_NE(err.find(dir + "/t.bdr: the game went otherwise than the recording"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        game_reset();
    }
    // One load fewer than the game makes: the menu's choice has no record.
    int failed = 0;
    const std::string err = play_text(dir, "run level/level1.grd\nload run kinds cycle\npass 6\nfire\npass 3\n"
                                           "fire space\npass 3\nfire space\npass 3\n", &failed);
    EXPECT_TRUE(failed);
    EXPECT_NE(err.find("a level load the recording does not have"), std::string::npos) << err;
}

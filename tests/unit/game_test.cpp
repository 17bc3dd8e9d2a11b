// game_test.cpp: the fixture for tests that run the real game.
#include "game_test.h"

#include <unistd.h>

#include "game.h"
#include "test_util.h"

namespace test_util {

void GameTest::SetUp()
{
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // Taken before the chdir below, because TearDown returns to this folder.
    home = here;
    dir = make_temp_dir(prefix).string();
    ASSERT_EQ(chdir(BD_GAME_DIR), 0);
    game_reset();
}

void GameTest::TearDown()
{
    game_reset();
    EXPECT_EQ(chdir(home.c_str()), 0);
}

int GameTest::start_game(const std::vector<const char*>& args)
{
    static std::vector<char*> argv;
    // The vector outlives the call, so the last start's arguments must go first.
    argv.clear();
    argv.push_back(const_cast<char*>("brambledash"));
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    // The null ends argv as in main but is not counted: one argument makes three entries and a
    // count of 2.
    argv.push_back(nullptr);
    return game_start(int(argv.size()) - 1, argv.data());
}

}  // namespace test_util

// game_test.h: the fixture the tests that run the real game share: each test starts in the
// game's folder with a fresh game and a folder of its own for what it writes, and leaves the
// game reset and the working directory as it found it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_util {

struct GameTest : ::testing::Test {
    std::string home;  // the working directory the test began in
    std::string dir;   // a new empty folder for the test's files

    // prefix names the test's folder under BD_TMP.
    explicit GameTest(const char* prefix) : prefix(prefix) {}
    void SetUp() override;
    void TearDown() override;

    // game_start with the program's name and args as its command line (the game may keep
    // the pointers, so the line lives until the next start).
    static int start_game(const std::vector<const char*>& args);

private:
    const char* prefix;
};

}  // namespace test_util

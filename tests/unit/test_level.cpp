// The level record and the map: loading level files, the enemy table, the map's bounds.
// (The shipped levels are played through by the level checker, tests/levels.cmake.)
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game.h"
#include "level.h"
#include "test_util.h"

namespace {

// Byte offset of the first map cell in a level file; the title, enemy starts and hero start fill
// the bytes before it.
constexpr int FILE_MAP = 460;

// Joins a prefix of this file's own to the name, so "empty.grd" becomes "level_empty.grd" under
// BD_TMP.
std::string tmp_path(const char* name)
{
    return std::string(BD_TMP) + "/level_" + name;
}

using test_util::write_file;

// A level record in zeroed memory, kept apart from the game's own `level`.
std::vector<_Level> blank_level()
{
    std::vector<_Level> v(1);
    memset(&v[0], 0, sizeof(_Level));
    return v;
}

// Fills the global hero and enemy table with leftovers a load must replace: no enemy slot holds a
// zero or -1, and each picture pointer is null. A check for 0, -1 or &evil_gfx[0] in that table
// then passes only if load_level wrote the field.
void dirty_world()
{
    hero = {77, 123, 456, 7, 0};
    for (int i = 0; i < EVIL_SLOTS; i++)
        evil[i] = {i + 1000, 11, 22, 3, 1, 2, 1, nullptr};
}

// The hero and enemy table are globals shared by the tests, so they are dirtied again before each
// one.
struct Level : ::testing::Test {
    void SetUp() override { dirty_world(); }
};

TEST_F(Level, EmptyFileIsAnAllZeroLevel)
{
    std::string path = tmp_path("empty.grd");
    write_file(path, "", 0);
    _Level* l = load_level(path.c_str());
    // An empty file still gives a level; null is the answer for a file that cannot be opened.
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(level_name(l), "");
    EXPECT_EQ(hero.pos, 0);
    EXPECT_EQ(hero.dir, 1);
    // A start of 0 means no enemy, so an all-zero record leaves the whole table unused, marked by
    // set -1.
    for (int i = 0; i < EVIL_SLOTS; i++)
        EXPECT_EQ(evil[i].set, -1) << "slot " << i;
    for (int i = 0; i < ITEM_SLOTS; i++)
        EXPECT_EQ(l->items[i].type, 0);
    for (int n = 0; n < MAP_CELLS; n++) {
        ASSERT_EQ(cell_tile(l, n), 0) << "cell " << n;
        ASSERT_EQ(cell_blocks(l, n), 0) << "cell " << n;
    }
    release_level(l);
}

// The pattern starts 3, 10, 17 and runs through all 256 byte values before it repeats, so a byte
// dropped or moved by a few places shows up in the comparison.
TEST_F(Level, LongerFileLoadsAsItsFirstBytes)
{
    std::vector<unsigned char> bytes(LEVEL_BYTES + 4096);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    std::string path = tmp_path("long.grd");
    write_file(path, bytes.data(), bytes.size());
    _Level* l = load_level(path.c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(memcmp(l, bytes.data(), LEVEL_BYTES), 0);
    release_level(l);
}

TEST_F(Level, ShortFileLeavesTheRestZero)
{
    // The title, enemy starts, hero start and ten cells of 0x5a, then three bytes of the next.
    std::vector<unsigned char> bytes(FILE_MAP + 8 * 10 + 3, 0x5a);
    std::string path = tmp_path("short.grd");
    write_file(path, bytes.data(), bytes.size());
    _Level* l = load_level(path.c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->hero_start, 0x5a5a5a5a);
    EXPECT_EQ(cell_tile(l, 9), 0x5a5a5a5a);
    // The three bytes are the low ones of a little-endian int, hence 0x005a5a5a.
    EXPECT_EQ(l->map[10].tile, 0x5a5a5a);  // three bytes read, the fourth zero
    // The solid byte comes after the tile's four bytes, past the end of the file, so it stays zero
    // and the cell is passable.
    EXPECT_EQ(cell_blocks(l, 10), 0);
    EXPECT_EQ(cell_tile(l, 11), 0);
    EXPECT_EQ(l->items[ITEM_SLOTS - 1].type, 0);
    release_level(l);
}

// Slots 2, 7, 12 and so on have no start, while slot 3 gets 100 + 24 * 3 = 172. The gaps show that
// an enemy keeps its slot number instead of moving up to fill an empty one.
TEST_F(Level, EnemyTableIsRebuiltFromTheStarts)
{
    std::vector<_Level> v = blank_level();
    for (int i = 0; i < EVIL_SLOTS; i++)
        v[0].evil_start[i] = (i % 5 == 2) ? 0 : 100 + 24 * i;
    std::string path = tmp_path("enemies.grd");
    write_file(path, &v[0], sizeof(_Level));
    _Level* l = load_level(path.c_str());
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < EVIL_SLOTS; i++) {
        const _Evil& e = evil[i];
        if (i % 5 == 2) {
            EXPECT_EQ(e.set, -1) << "slot " << i;
            EXPECT_EQ(e.pos, 0);
            EXPECT_EQ(e.dead, 0);
            continue;
        }
        EXPECT_EQ(e.pos, 100 + 24 * i) << "slot " << i;
        EXPECT_EQ(e.set, 0);
        EXPECT_EQ(e.dir, 0);
        EXPECT_EQ(e.frame, 0);
        EXPECT_EQ(e.dead, 0);
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.y, 0);
        EXPECT_EQ(e.frames, &evil_gfx[0]);
    }
    release_level(l);
}

// Starts run from -60 in slot 0 to -11 in slot 49 and never hit 0, the one value that means no
// enemy. The load takes them as they are, without a range check.
TEST_F(Level, AllFiftyEnemiesLive)
{
    std::vector<_Level> v = blank_level();
    for (int i = 0; i < EVIL_SLOTS; i++)
        v[0].evil_start[i] = i - 60;  // any non-zero cell, even one off the map
    std::string path = tmp_path("fifty.grd");
    write_file(path, &v[0], sizeof(_Level));
    _Level* l = load_level(path.c_str());
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < EVIL_SLOTS; i++) {
        EXPECT_EQ(evil[i].pos, i - 60);
        EXPECT_EQ(evil[i].set, 0);
        EXPECT_EQ(evil[i].dead, 0);
        EXPECT_EQ(evil[i].x, 0);
    }
    release_level(l);
}

TEST_F(Level, LoadSetsUpTheHeroButNotItsDrawnCorner)
{
    std::vector<_Level> v = blank_level();
    v[0].hero_start = 316;
    std::string path = tmp_path("hero.grd");
    write_file(path, &v[0], sizeof(_Level));
    _Level* l = load_level(path.c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(hero.pos, 316);
    EXPECT_EQ(hero.frame, 0);
    EXPECT_EQ(hero.dir, 1);
    // The 123 and 456 put there by dirty_world, which the load leaves alone.
    EXPECT_EQ(hero.x, 123);
    EXPECT_EQ(hero.y, 456);
    release_level(l);
}

TEST_F(Level, MissingFileChangesNothing)
{
    // Both copies must be taken before the call, since load_level writes straight to the globals.
    _Hero before_hero = hero;
    std::vector<_Evil> before(evil, evil + EVIL_SLOTS);
    EXPECT_EQ(load_level(tmp_path("no_such_dir/none.grd").c_str()), nullptr);
    EXPECT_EQ(memcmp(&hero, &before_hero, sizeof hero), 0);
    EXPECT_EQ(memcmp(evil, before.data(), sizeof evil), 0);
    release_level(nullptr);  // ignored
}

TEST_F(Level, SolidByteAloneDecidesBlocking)
{
    std::vector<_Level> v = blank_level();
    _Level* l = &v[0];
    l->map[30].solid = 1;
    l->map[31].solid = 255;
    l->map[32] = {EXIT_TILE, 0, {0xff, 0xff, 0xff}};  // reserved bytes set, still passable
    // Only the top bit is set, so the test must be for any non-zero value, not for 1 or the low
    // bit.
    l->map[33] = {4, 0x80, {0, 0, 0}};
    EXPECT_EQ(cell_blocks(l, 30), 1);
    EXPECT_EQ(cell_blocks(l, 31), 1);
    EXPECT_EQ(cell_blocks(l, 32), 0);
    EXPECT_EQ(cell_tile(l, 32), EXIT_TILE);
    EXPECT_EQ(cell_blocks(l, 33), 1);
    EXPECT_EQ(cell_tile(l, 33), 4);
}

TEST_F(Level, CellsOutsideTheMapBlockAndHaveNoTile)
{
    std::vector<_Level> v = blank_level();
    _Level* l = &v[0];
    // Both end cells are passable and carry their own tiles, so an off-by-one bound would give the
    // off-map answer and fail.
    l->map[0] = {5, 0, {0, 0, 0}};
    l->map[MAP_CELLS - 1] = {9, 0, {0, 0, 0}};
    struct Case {
        int n;
        int blocks;
        int tile;
    } cases[] = {
        {INT_MIN, 1, NO_TILE},        // far left
        {-1, 1, NO_TILE},             // just before the map
        {0, 0, 5},                    // first cell
        {MAP_CELLS - 1, 0, 9},        // last cell
        {MAP_CELLS, 1, NO_TILE},      // just past the map
        {INT_MAX, 1, NO_TILE},        // far right
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell_blocks(l, c.n), c.blocks) << "cell " << c.n;
        EXPECT_EQ(cell_tile(l, c.n), c.tile) << "cell " << c.n;
        // Without a level even valid numbers such as 0 count as off the map.
        EXPECT_EQ(cell_blocks(nullptr, c.n), 1) << "no level, cell " << c.n;
        EXPECT_EQ(cell_tile(nullptr, c.n), NO_TILE) << "no level, cell " << c.n;
    }
}

TEST_F(Level, NameWithoutEndShowsAllItsBytes)
{
    std::vector<_Level> v = blank_level();
    // Leaves no terminating zero in the field, so level_name must stop at LEVEL_NAME bytes by
    // itself.
    memset(v[0].name, 'A', LEVEL_NAME);
    EXPECT_EQ(strlen(level_name(&v[0])), static_cast<size_t>(LEVEL_NAME));
    // The old 'A's remain behind the new terminator, so the name must end at the first zero.
    strcpy(v[0].name, "Bramble Meadow");
    EXPECT_STREQ(level_name(&v[0]), "Bramble Meadow");
    EXPECT_STREQ(level_name(nullptr), "");
}

}  // namespace

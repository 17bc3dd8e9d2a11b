// test_lvlcheck.cpp: the level checker on tiny levels: the path it finds, and the levels
// it must refuse (a wall before the exit, a bottomless pit, a view that scrolls too far).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "level.h"
#include "test_util.h"

namespace {

constexpr int SKY = 3;        // a passable backdrop tile
constexpr int BRICK = 4;      // a solid tile
constexpr int FLOOR_ROW = 22; // floor rows 22 and 23; the hero stands with its top at row 18
constexpr int STAND_ROW = 18;

int cell(int column, int row)
{
    return column * COLUMN_CELLS + row;
}

void put(_Level* l, int column, int row, int tile, int solid)
{
    l->map[cell(column, row)].tile = tile;
    l->map[cell(column, row)].solid = static_cast<uint8_t>(solid);
}

// A floor from column 0 to columns - 1, walls two columns thick at both ends, the hero at
// column 3 and the exit where the hero's top-left cell reaches it in column exit_column.
void walled_level(_Level* l, int columns, int exit_column)
{
    memset(l, 0, sizeof *l);
    snprintf(l->name, sizeof l->name, "Tiny");
    for (int n = 0; n < MAP_CELLS; n++)
        l->map[n].tile = SKY;
    for (int c = 0; c < columns; c++) {
        put(l, c, FLOOR_ROW, BRICK, 1);
        put(l, c, FLOOR_ROW + 1, BRICK, 1);
    }
    for (int r = 0; r < COLUMN_CELLS; r++) {
        put(l, 0, r, BRICK, 1);
        put(l, 1, r, BRICK, 1);
        put(l, columns - 2, r, BRICK, 1);
        put(l, columns - 1, r, BRICK, 1);
    }
    l->hero_start = cell(3, STAND_ROW);
    put(l, exit_column, STAND_ROW, EXIT_TILE, 0);
}

std::string tmp_path(const char* name)
{
    return std::string(BD_TMP) + "/lvlcheck_" + name;
}

void save(const _Level* l, const std::string& path)
{
    test_util::write_file(path, l, sizeof *l);
}

// Runs the checker; its exit status, with everything it printed in out.
int run_checker(const std::string& args, std::string* out)
{
    return test_util::run_tool_merged(std::string(BD_TOOLS_DIR) + "/lvlcheck " + args, out);
}

using test_util::read_file;

// The pixel in the middle of view cell (column, row) of a saved play screen.
Uint32 view_pixel(SDL_Surface* s, int column, int row)
{
    int x = VIEW_X + column * CELL_PIXELS + CELL_PIXELS / 2;
    int y = VIEW_Y + row * CELL_PIXELS + CELL_PIXELS / 2;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    memcpy(&v, p, s->format->BytesPerPixel);
    return v;
}

_Level scratch;

}  // namespace

TEST(Lvlcheck, FlatWalkIsTheShortestPath)
{
    walled_level(&scratch, 20, 10);
    std::string file = tmp_path("flat.grd");
    save(&scratch, file);
    std::string out;
    std::string moves = tmp_path("flat.moves");
    ASSERT_EQ(run_checker("--moves " + moves + " " + file, &out), 0) << out;
    EXPECT_NE(out.find("reached in 7 ticks"), std::string::npos) << out;
    EXPECT_EQ(read_file(moves), "R\nR\nR\nR\nR\nR\nR\n");
}

TEST(Lvlcheck, StepNeedsAJumpAndTheHoldScriptKeepsIt)
{
    // A block two cells high in column 8: the hero must be two rows up when it steps in.
    walled_level(&scratch, 40, 30);
    put(&scratch, 8, FLOOR_ROW - 1, BRICK, 1);
    put(&scratch, 8, FLOOR_ROW - 2, BRICK, 1);
    std::string file = tmp_path("step.grd");
    save(&scratch, file);
    std::string out;
    std::string moves = tmp_path("step.moves");
    std::string hold = tmp_path("step.hold");
    ASSERT_EQ(run_checker("--moves " + moves + " --hold " + hold + " " + file, &out), 0) << out;
    // 27 columns to go, one a tick; the jump costs no time, since the hero steps while it
    // rises, and it lands long before the exit (a jump always lasts eight ticks).
    EXPECT_NE(out.find("reached in 27 ticks"), std::string::npos) << out;
    std::string m = read_file(moves);
    EXPECT_NE(m.find("JR\n"), std::string::npos) << m;
    std::string h = read_file(hold);
    EXPECT_NE(h.find(" Right a\n"), std::string::npos) << h;
    EXPECT_NE(out.find("reaches the exit in 40 of 40 runs"), std::string::npos) << out;
}

TEST(Lvlcheck, EachLevelOfARunStartsAtTheLeftEdge)
{
    // The first level scrolls the view far right; the second must still start at 0.
    walled_level(&scratch, 60, 50);
    std::string wide = tmp_path("wide.grd");
    save(&scratch, wide);
    walled_level(&scratch, 20, 10);
    std::string flat = tmp_path("flat2.grd");
    save(&scratch, flat);
    std::string out;
    ASSERT_EQ(run_checker(wide + " " + flat, &out), 0) << out;
    size_t second = out.find(flat);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(out.find("reached in 47 ticks"), std::string::npos) << out;
    EXPECT_NE(out.find("reached in 7 ticks", second), std::string::npos) << out;
}

TEST(Lvlcheck, BrokenLevelsFail)
{
    struct Case {
        const char* name;
        int columns;          // floor and walls
        int gap_column;       // a column without floor, or -1
        int wall_column;      // a full-height wall, or -1
        int open_right;       // 1: no right wall, the floor runs to the map's end
        const char* message;  // what the checker must say
        const char* or_else;  // or this, when the game's own limit catches it first
    };
    const Case cases[] = {
        {"wall", 20, -1, 6, 0, "the exit cannot be reached", nullptr},  // a wall before the exit
        {"pit", 20, 6, -1, 0, "bottomless pit", nullptr},                // no floor in one column
        // No right wall: the view stops at the map's end and the hero walks on to the
        // last columns, whose steps test cells past the map.
        {"open", MAP_CELLS / COLUMN_CELLS, -1, -1, 1, "the view scrolls past the map's end",
         "a step tests cells outside the map"},
    };
    for (const Case& c : cases) {
        walled_level(&scratch, c.columns, 12);
        if (c.gap_column >= 0) {
            put(&scratch, c.gap_column, FLOOR_ROW, SKY, 0);
            put(&scratch, c.gap_column, FLOOR_ROW + 1, SKY, 0);
            put(&scratch, c.gap_column + 1, FLOOR_ROW, SKY, 0);
            put(&scratch, c.gap_column + 1, FLOOR_ROW + 1, SKY, 0);
        }
        if (c.wall_column >= 0)
            for (int r = 0; r < COLUMN_CELLS; r++)
                put(&scratch, c.wall_column, r, BRICK, 1);
        if (c.open_right) {
            for (int r = 0; r < FLOOR_ROW; r++) {
                put(&scratch, c.columns - 2, r, SKY, 0);
                put(&scratch, c.columns - 1, r, SKY, 0);
            }
            put(&scratch, 12, STAND_ROW, SKY, 0);
            put(&scratch, c.columns - 10, STAND_ROW - 6, EXIT_TILE, 0);
        }
        std::string file = tmp_path(c.name) + ".grd";
        save(&scratch, file);
        std::string out;
        EXPECT_EQ(run_checker(file, &out), 1) << c.name << "\n" << out;
        bool said = out.find(c.message) != std::string::npos ||
                    (c.or_else && out.find(c.or_else) != std::string::npos);
        EXPECT_TRUE(said) << c.name << "\n" << out;
        EXPECT_NE(out.find("FAILED"), std::string::npos) << c.name;
    }
}

TEST(Lvlcheck, PitTooDeepToLeaveIsATrap)
{
    // The ground is raised to row 12 and a four-column pit drops to the bottom row: the
    // exit can be reached by jumping over it, but a hero that falls in never gets out.
    walled_level(&scratch, 40, 35);
    for (int c = 2; c < 38; c++)
        for (int r = 12; r < FLOOR_ROW; r++)
            put(&scratch, c, r, (c >= 12 && c < 16) ? SKY : BRICK, c >= 12 && c < 16 ? 0 : 1);
    for (int c = 12; c < 16; c++)
        put(&scratch, c, FLOOR_ROW, SKY, 0);
    put(&scratch, 35, STAND_ROW, SKY, 0);
    put(&scratch, 35, 8, EXIT_TILE, 0);
    scratch.hero_start = cell(3, 8);
    std::string file = tmp_path("trap.grd");
    save(&scratch, file);
    std::string out;
    EXPECT_EQ(run_checker(file, &out), 1) << out;
    EXPECT_NE(out.find("exit: reached"), std::string::npos) << out;
    EXPECT_NE(out.find("(a trap)"), std::string::npos) << out;
}

TEST(Lvlcheck, EnemyWithoutWallsIsFound)
{
    // A grandma on a ledge over open ground walks off and drops into a floorless column.
    walled_level(&scratch, 30, 12);
    for (int r = FLOOR_ROW; r < COLUMN_CELLS; r++)
        for (int c = 20; c < 24; c++)
            put(&scratch, c, r, SKY, 0);
    for (int r = 0; r < COLUMN_CELLS; r++)
        put(&scratch, 19, r, BRICK, 1);
    scratch.evil_start[0] = cell(22, 10);
    std::string file = tmp_path("enemy.grd");
    save(&scratch, file);
    std::string out;
    EXPECT_EQ(run_checker(file, &out), 1) << out;
    EXPECT_NE(out.find("enemy 0 (from cell"), std::string::npos) << out;
}

TEST(Lvlcheck, CopyWithoutEnemiesKeepsEverythingElse)
{
    walled_level(&scratch, 20, 10);
    scratch.evil_start[0] = cell(15, STAND_ROW);
    scratch.evil_start[7] = cell(14, STAND_ROW);
    scratch.items[0] = _Item{cell(6, STAND_ROW), 1};
    std::string file = tmp_path("strip.grd");
    std::string copy = tmp_path("strip_copy.grd");
    save(&scratch, file);
    std::string out;
    ASSERT_EQ(run_checker("--no-enemies " + copy + " " + file, &out), 0) << out;
    static _Level back;
    const std::string bytes = read_file(copy);
    ASSERT_EQ(bytes.size(), sizeof back);
    memcpy(&back, bytes.data(), sizeof back);
    for (int i = 0; i < EVIL_SLOTS; i++)
        EXPECT_EQ(back.evil_start[i], 0) << i;
    memset(scratch.evil_start, 0, sizeof scratch.evil_start);
    EXPECT_EQ(memcmp(&back, &scratch, sizeof back), 0);
}

TEST(Lvlcheck, FirstViewIsDrawnByTheMapView)
{
    walled_level(&scratch, 20, 10);
    std::string file = tmp_path("shot.grd");
    save(&scratch, file);
    std::string out;
    ASSERT_EQ(run_checker("--shots " BD_GAME_DIR " " BD_TMP " " + file, &out), 0) << out;
    const char* said = "first view: ";
    size_t at = out.find(said);
    ASSERT_NE(at, std::string::npos) << out;
    at += strlen(said);
    std::string bmp = out.substr(at, out.find('\n', at) - at);
    SDL_Surface* s = SDL_LoadBMP(bmp.c_str());
    ASSERT_NE(s, nullptr) << bmp;
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 480);
    // A floor cell and a sky cell of the view show two different tiles.
    EXPECT_NE(view_pixel(s, 6, FLOOR_ROW + 1), view_pixel(s, 6, 4));
    EXPECT_EQ(view_pixel(s, 6, 4), view_pixel(s, 12, 6));
    SDL_FreeSurface(s);
}

// test_lvlcheck.cpp: the level checker on tiny levels: the path it finds, the levels it
// must refuse (a wall before the exit, a bottomless pit, a level the game ends before the
// player moves) and the ones it must pass (no walls: the map's edges block).
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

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
// A path as one word of a command line.
std::string Q(const std::string& path)
{
    return test_util::shell_word(path);
}

const std::string LVLCHECK = Q(std::string(BD_TOOLS_DIR) + "/lvlcheck");
const std::string DATA_TREE = Q(BD_GAME_DIR);

int run_checker(const std::string& args, std::string* out)
{
    return test_util::run_tool_merged(LVLCHECK + " " + args, out);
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
    ASSERT_EQ(run_checker("--moves " + Q(moves) + " " + Q(file), &out), 0) << out;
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
    ASSERT_EQ(run_checker("--moves " + Q(moves) + " --hold " + Q(hold) + " " + Q(file), &out), 0) << out;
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
    ASSERT_EQ(run_checker(Q(wide) + " " + Q(flat), &out), 0) << out;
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
        const char* message;  // what the checker must say
    };
    const Case cases[] = {
        {"wall", 20, -1, 6, "the exit cannot be reached"},  // a wall before the exit
        {"pit", 20, 6, -1, "bottomless pit"},                // no floor in one column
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
        std::string file = tmp_path(c.name) + ".grd";
        save(&scratch, file);
        std::string out;
        EXPECT_EQ(run_checker(Q(file), &out), 1) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find("FAILED"), std::string::npos) << c.name;
    }
}

TEST(Lvlcheck, MapEdgesAreWalls)
{
    // No wall at either end, the floor over every column: the game blocks every cell off
    // the map, so the hero stops at both edges, and at the right one the view stops at its
    // limit and the hero walks on across it, to column 331 (a step into 332 tests cells
    // past the map's last one).
    walled_level(&scratch, MAP_CELLS / COLUMN_CELLS, 331);
    for (int r = 0; r < FLOOR_ROW; r++)
        for (int c : {0, 1, MAP_CELLS / COLUMN_CELLS - 2, MAP_CELLS / COLUMN_CELLS - 1})
            put(&scratch, c, r, SKY, 0);
    put(&scratch, 331, STAND_ROW, EXIT_TILE, 0);
    scratch.hero_start = cell(0, STAND_ROW);
    std::string file = tmp_path("open.grd");
    save(&scratch, file);
    std::string out;
    EXPECT_EQ(run_checker(Q(file), &out), 0) << out;
    EXPECT_NE(out.find("furthest column 331,"), std::string::npos) << out;
    EXPECT_NE(out.find("reached in 331 ticks"), std::string::npos) << out;
}

TEST(Lvlcheck, LevelTheGameEndsBeforeThePlayerMovesFails)
{
    // The game ends a level in any frame whose hero has its top-left cell on an exit, the
    // first one too, and before any tick on a set's first level: a hero that starts on an
    // exit, or falls past one coming to rest, never gets a move.
    struct Case {
        const char* name;
        int start_row;  // the hero's start in column 3
        int exit_row;   // an exit in column 3
        int ticks;      // idle ticks until the hero's top-left cell meets it
    };
    const Case cases[] = {
        {"on_exit", STAND_ROW, STAND_ROW, 0},
        {"falls_past", 4, 9, 5},
    };
    walled_level(&scratch, 20, 10);
    std::string flat = tmp_path("flat_after.grd");
    save(&scratch, flat);
    for (const Case& c : cases) {
        walled_level(&scratch, 20, 10);
        scratch.hero_start = cell(3, c.start_row);
        put(&scratch, 3, c.exit_row, EXIT_TILE, 0);
        std::string file = tmp_path(c.name) + ".grd";
        save(&scratch, file);
        std::string out;
        std::string said = "the level ends before the player moves: the hero's top-left cell meets the "
                           "exit at column 3, row " + std::to_string(c.exit_row) + " after " +
                           std::to_string(c.ticks) + " idle ticks";
        EXPECT_EQ(run_checker(Q(file), &out), 1) << c.name << "\n" << out;
        EXPECT_NE(out.find(said), std::string::npos) << c.name << "\n" << out;
        EXPECT_EQ(out.find("exit: reached"), std::string::npos) << c.name << "\n" << out;
        // The first view of such a level is drawn without the game's level change, which
        // would free the level under the picture and load another: the checker goes on
        // with the next level as if nothing had happened.
        ASSERT_EQ(run_checker("--shots " + DATA_TREE + " " + Q(BD_TMP) + " " + Q(file) + " " + Q(flat), &out), 1)
            << c.name << "\n" << out;
        EXPECT_NE(out.find(said), std::string::npos) << c.name << "\n" << out;
        size_t second = out.find(flat);
        ASSERT_NE(second, std::string::npos) << out;
        EXPECT_NE(out.find("reached in 7 ticks", second), std::string::npos) << out;
        EXPECT_NE(out.find("first view: "), std::string::npos) << out;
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
    EXPECT_EQ(run_checker(Q(file), &out), 1) << out;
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
    EXPECT_EQ(run_checker(Q(file), &out), 1) << out;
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
    ASSERT_EQ(run_checker("--no-enemies " + Q(copy) + " " + Q(file), &out), 0) << out;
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
    if (const std::string why = test_util::name_too_long(file); !why.empty())
        GTEST_SKIP() << why;
    save(&scratch, file);
    std::string out;
    ASSERT_EQ(run_checker("--shots " + DATA_TREE + " " + Q(BD_TMP) + " " + Q(file), &out), 0) << out;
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

TEST(Lvlcheck, AFirstViewThatCannotBeWrittenIsAFailureWithTheReason)
{
    // A folder where the picture should go: the write into place fails, and says why.
    walled_level(&scratch, 20, 10);
    save(&scratch, tmp_path("shotfail.grd"));
    const std::string out_dir = std::string(BD_TMP) + "/lvlcheck_shotfail_out";
    std::error_code ec;
    std::filesystem::remove_all(out_dir, ec);
    ASSERT_FALSE(ec) << out_dir << ": " << ec.message();
    ASSERT_EQ(mkdir(out_dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((out_dir + "/lvlcheck_shotfail.bmp").c_str(), 0755), 0);
    std::string out;
    EXPECT_EQ(test_util::run_tool_merged("cd " + Q(BD_TMP) + " && " + LVLCHECK + " --shots " + DATA_TREE +
                                             " lvlcheck_shotfail_out lvlcheck_shotfail.grd",
                                         &out),
              1)
        << out;
    EXPECT_NE(out.find("FAIL: cannot save the first view: cannot write "
                       "lvlcheck_shotfail_out/lvlcheck_shotfail.bmp: "),
              std::string::npos)
        << out;
}

TEST(Lvlcheck, BriefModeTellsEachFailureAsSourceColonWhy)
{
    // What the data build prints: only "SOURCE: why" lines, on the error stream.
    struct Case {
        const char* name;
        int wall_column;   // a full-height wall, or -1
        int gap_column;    // a floorless column, or -1
        int enemy_cell;    // a grandma's start, or 0
        const char* why;   // the whole line after "NAME: "
    };
    const Case cases[] = {
        {"fine", -1, -1, 0, nullptr},
        {"wall", 6, -1, 0, "the exit cannot be reached"},
        {"pit", -1, 6, 0,
         "the hero passes through the bottom or top of a column (a bottomless pit), at column 6, "
         "row 21 after 5 ticks"},
    };
    for (const Case& c : cases) {
        walled_level(&scratch, 20, 12);
        if (c.wall_column >= 0)
            for (int r = 0; r < COLUMN_CELLS; r++)
                put(&scratch, c.wall_column, r, BRICK, 1);
        if (c.gap_column >= 0)
            for (int col = c.gap_column; col < c.gap_column + 2; col++)
                for (int r = FLOOR_ROW; r < COLUMN_CELLS; r++)
                    put(&scratch, col, r, SKY, 0);
        scratch.evil_start[0] = c.enemy_cell;
        std::string file = tmp_path(c.name) + "_brief.grd";
        save(&scratch, file);
        std::string out, err;
        int status = test_util::run_tool(LVLCHECK + " --brief --source src/" + c.name + ".txt " + Q(file),
                                         &out, &err);
        EXPECT_EQ(out, "") << c.name;
        if (!strcmp(c.name, "fine")) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(status, 1) << c.name;
        std::string prefix = std::string("src/") + c.name + ".txt: ";
        if (c.why) {
            EXPECT_NE(err.find(prefix + c.why + "\n"), std::string::npos) << c.name << "\n" << err;
        }
        // Every line names the source, like a compiler's.
        for (size_t at = 0; at < err.size(); at = err.find('\n', at) + 1)
            EXPECT_EQ(err.compare(at, prefix.size(), prefix), 0) << c.name << "\n" << err;
    }
    // A grandma walks off into floorless columns the hero cannot reach.
    walled_level(&scratch, 20, 8);
    for (int col = 14; col < 16; col++)
        for (int r = FLOOR_ROW; r < COLUMN_CELLS; r++)
            put(&scratch, col, r, SKY, 0);
    for (int r = 0; r < COLUMN_CELLS; r++)
        put(&scratch, 10, r, BRICK, 1);
    scratch.evil_start[0] = cell(16, STAND_ROW);
    std::string file = tmp_path("grandma2_brief.grd");
    save(&scratch, file);
    std::string err;
    EXPECT_EQ(test_util::run_tool(LVLCHECK + " --brief --source g.txt " + Q(file),
                                  nullptr, &err), 1);
    EXPECT_NE(err.find("g.txt: enemy 0 (from cell 402) falls through a column's end after "), std::string::npos) << err;
}

TEST(Lvlcheck, ItemsOutOfReachAreListedBySlotAndPlace)
{
    walled_level(&scratch, 20, 12);
    scratch.items[0] = _Item{cell(6, STAND_ROW), 1};
    scratch.items[1] = _Item{cell(8, 2), 1};   // far above any jump
    scratch.items[2] = _Item{cell(9, 10), 1};  // the top of a jump reaches row 10
    std::string file = tmp_path("items.grd");
    save(&scratch, file);
    std::string out;
    ASSERT_EQ(run_checker(Q(file), &out), 0) << out;
    EXPECT_NE(out.find("2 of 3 items within reach\n    out of reach: item 1 at column 8, row 2\n"),
              std::string::npos) << out;
    EXPECT_EQ(out.find("out of reach: item 0"), std::string::npos) << out;
    EXPECT_EQ(out.find("out of reach: item 2"), std::string::npos) << out;
}

namespace {

// The fixture map's picture, and the game's pictures it must be made of.
struct MapPicture {
    int w = 0, h = 0;
    unsigned char* rgb = nullptr;
    ~MapPicture() { stbi_image_free(rgb); }
    Uint32 at(int x, int y) const
    {
        const unsigned char* p = rgb + 3 * (static_cast<size_t>(y) * w + x);
        return static_cast<Uint32>(p[0]) << 16 | p[1] << 8 | p[2];
    }
};

constexpr Uint32 WHITE = 0xFFFFFF;
constexpr Uint32 START_MARK = 0x00E640;
constexpr Uint32 EXIT_MARK = 0xFFD200;
constexpr Uint32 PATH_MARK = 0xFF00DC;

SDL_Surface* game_picture(const char* name)
{
    SDL_Surface* s = SDL_LoadBMP((std::string(BD_GAME_DIR) + "/img/" + name).c_str());
    EXPECT_NE(s, nullptr) << name;
    return s;
}

Uint32 picture_rgb(SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    memcpy(&v, p, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return static_cast<Uint32>(r) << 16 | g << 8 | b;
}

// Counts the pixels of the map cell (column, row) that differ from the tile picture.
int tile_misses(const MapPicture& m, int column, int row, SDL_Surface* tile)
{
    int misses = 0;
    for (int y = 0; y < CELL_PIXELS; y++)
        for (int x = 0; x < CELL_PIXELS; x++)
            misses += m.at(column * CELL_PIXELS + x, row * CELL_PIXELS + y) != picture_rgb(tile, x, y);
    return misses;
}

}  // namespace

TEST(Lvlcheck, MapShowsTheWholeLevelWithTheGamesPictures)
{
    // tests/fixtures/levels/walk.txt: walls in columns 0-1 and 28-29, grass in rows 22-23,
    // sky between, the hero at (3, 18), a grandma at (14, 18), an item at (8, 20), an exit
    // door in columns 24-25, rows 18-21, stone in column 332 and snow in cell 7995.
    std::string grd = tmp_path("walk.grd");
    if (const std::string why = test_util::name_too_long(grd); !why.empty())
        GTEST_SKIP() << why;
    std::string out;
    ASSERT_EQ(test_util::run_tool_merged(Q(std::string(BD_TOOLS_DIR) + "/grdc") + " build " +
                                             Q(BD_FIXTURES "/levels/walk.txt") + " " + Q(grd), &out), 0) << out;
    // The picture's folder is made when missing.
    std::string dir = tmp_path("map");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_FALSE(ec) << dir << ": " << ec.message();
    ASSERT_EQ(run_checker("--map " + DATA_TREE + " " + Q(dir) + " " + Q(grd), &out), 0) << out;
    const char* said = "  map: ";
    size_t at = out.find(said);
    ASSERT_NE(at, std::string::npos) << out;
    at += strlen(said);
    std::string png = out.substr(at, out.find('\n', at) - at);
    // Named after the level file's path, its folders joined by '_', without the leading '/'.
    std::string name = grd.substr(1, grd.size() - 1 - strlen(".grd"));
    for (char& c : name)
        if (c == '/' || c == '.')
            c = '_';
    EXPECT_EQ(png, dir + "/" + name + ".png");
    MapPicture m;
    int n = 0;
    m.rgb = stbi_load(png.c_str(), &m.w, &m.h, &n, 3);
    ASSERT_NE(m.rgb, nullptr) << png;
    ASSERT_EQ(m.w, 334 * CELL_PIXELS);  // every column, the short last one too
    ASSERT_EQ(m.h, COLUMN_CELLS * CELL_PIXELS);

    SDL_Surface* sky = game_picture("bluesky.bmp");
    SDL_Surface* grass = game_picture("grass.bmp");
    SDL_Surface* wall = game_picture("bluebrick.bmp");
    SDL_Surface* stone = game_picture("stone.bmp");
    SDL_Surface* snow = game_picture("snow.bmp");
    SDL_Surface* black = game_picture("black.bmp");
    SDL_Surface* hero = game_picture("hero/hero1.bmp");
    SDL_Surface* grandma = game_picture("grandma/evil1.bmp");
    SDL_Surface* item = game_picture("col2.bmp");  // slot 0 is shown as kind 1
    ASSERT_TRUE(sky && grass && wall && stone && snow && black && hero && grandma && item);

    // Plain cells are the tile pictures, pixel for pixel, out to the map's last cells.
    for (int r = 0; r < COLUMN_CELLS; r++) {
        SDL_Surface* end_wall = r < 22 ? wall : grass;
        EXPECT_EQ(tile_misses(m, 0, r, end_wall), 0) << "row " << r;
        EXPECT_EQ(tile_misses(m, 29, r, end_wall), 0) << "row " << r;
        EXPECT_EQ(tile_misses(m, 332, r, stone), 0) << "row " << r;
    }
    for (int c = 0; c < 30; c++)
        EXPECT_EQ(tile_misses(m, c, 23, grass), 0) << "column " << c;
    for (int c = 2; c < 28; c++)
        EXPECT_EQ(tile_misses(m, c, 5, sky), 0) << "column " << c;
    for (int c = 30; c < 332; c++)
        EXPECT_EQ(tile_misses(m, c, 12, black), 0) << "column " << c;
    EXPECT_EQ(tile_misses(m, 333, 3, snow), 0);

    // Sprites over the sky where they start, their white left out; the path runs along
    // y 320 (the middle of the hero's figure), so the rows beside it are not compared here.
    const int path_y = 18 * CELL_PIXELS + 32;
    auto over_sky = [&](Uint32 sprite, int x, int y) {
        return sprite == WHITE ? picture_rgb(sky, x % CELL_PIXELS, y % CELL_PIXELS) : sprite;
    };
    int hero_misses = 0, grandma_misses = 0, item_misses = 0, grandma_ink = 0;
    for (int y = 0; y < 64; y++) {
        int my = 18 * CELL_PIXELS + y;
        if (abs(my - path_y) <= 2)
            continue;
        for (int x = 0; x < 32; x++) {
            // Inside the start's frame, the hero as stored (facing right).
            int hx = 3 * CELL_PIXELS + x;
            if (x >= 2 && x < 30 && y >= 2 && y < 62)
                hero_misses += m.at(hx, my) != over_sky(picture_rgb(hero, x, y), hx, my);
            // A grandma faces left: the first 31 columns of her picture, mirrored.
            int gx = 14 * CELL_PIXELS + x;
            Uint32 want = x < 31 ? over_sky(picture_rgb(grandma, 30 - x, y), gx, my)
                                 : picture_rgb(sky, gx % CELL_PIXELS, my % CELL_PIXELS);
            grandma_misses += m.at(gx, my) != want;
            grandma_ink += x < 31 && picture_rgb(grandma, 30 - x, y) != WHITE;
        }
    }
    for (int y = 0; y < item->h; y++) {
        int my = 20 * CELL_PIXELS + y;
        for (int x = 0; x < item->w && abs(my - path_y) > 2; x++)
            item_misses += m.at(8 * CELL_PIXELS + x, my) != over_sky(picture_rgb(item, x, y), 8 * CELL_PIXELS + x, my);
    }
    EXPECT_EQ(hero_misses, 0);
    EXPECT_EQ(grandma_misses, 0);
    EXPECT_GT(grandma_ink, 200) << "the grandma's picture is drawn";
    EXPECT_EQ(item_misses, 0);

    // The marks: a frame round the hero's start and round each exit cell (inside it the
    // exit's own picture), and the shortest path through the middle of the hero's figure.
    EXPECT_EQ(m.at(3 * CELL_PIXELS, 18 * CELL_PIXELS), START_MARK);
    EXPECT_EQ(m.at(5 * CELL_PIXELS - 1, 22 * CELL_PIXELS - 1), START_MARK);
    for (int c = 24; c < 26; c++)
        for (int r = 18; r < 22; r++) {
            if (r == 20)  // the path ends along this row's top
                continue;
            EXPECT_EQ(m.at(c * CELL_PIXELS, r * CELL_PIXELS), EXIT_MARK) << c << "," << r;
            EXPECT_EQ(m.at(c * CELL_PIXELS + 15, r * CELL_PIXELS + 8), EXIT_MARK) << c << "," << r;
            EXPECT_EQ(m.at(c * CELL_PIXELS + 8, r * CELL_PIXELS + 8), picture_rgb(black, 8, 8));
        }
    for (int x = 5 * CELL_PIXELS; x < 24 * CELL_PIXELS; x += 7) {
        EXPECT_EQ(m.at(x, path_y), PATH_MARK) << x;
        EXPECT_NE(m.at(x, path_y - 4), PATH_MARK) << x;
    }
    for (SDL_Surface* s : {sky, grass, wall, stone, snow, black, hero, grandma, item})
        SDL_FreeSurface(s);
}

// A record may hold places no level text can give: the checker refuses those just past the
// map or the first view, and lets those just inside pass its shape checks.
TEST(Lvlcheck, PlacesPastTheMapOrTheFirstViewFail)
{
    struct Case {
        const char* name;
        int hero_start;   // -2: the walled level's own
        int item_pos;     // -2: no item
        int enemy_start;  // 0: no enemy
        const char* message;
        bool said;        // whether the checker says message
    };
    const int inside_view = cell(VIEW_COLUMNS - 1, STAND_ROW);
    const Case cases[] = {
        {"hero_past_view", VIEW_CELLS, -2, 0, "the hero starts outside the first view", true},
        {"hero_before_map", -1, -2, 0, "the hero starts outside the first view", true},
        {"hero_last_view_column", inside_view, -2, 0, "the hero starts outside the first view", false},
        {"item_past_map", -2, MAP_CELLS, 0, "an item lies outside the map", true},
        {"item_before_map", -2, -1, 0, "an item lies outside the map", true},
        {"item_last_cell", -2, MAP_CELLS - 1, 0, "an item lies outside the map", false},
        {"enemy_past_map", -2, -2, MAP_CELLS, "enemy 0 starts off the map", true},
        {"enemy_far_past_map", -2, -2, MAP_CELLS + COLUMN_CELLS, "enemy 0 starts off the map", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walled_level(&scratch, 20, 10);
        if (c.hero_start != -2)
            scratch.hero_start = c.hero_start;
        if (c.item_pos != -2) {
            scratch.items[0].type = 1;
            scratch.items[0].pos = c.item_pos;
        }
        scratch.evil_start[0] = c.enemy_start;
        const std::string file = tmp_path(c.name) + ".grd";
        save(&scratch, file);
        std::string out;
        const int status = run_checker(Q(file), &out);
        EXPECT_EQ(out.find(c.message) != std::string::npos, c.said) << out;
        if (c.said) {
            EXPECT_EQ(status, 1) << out;
        }
    }
}

// A tile number past the 16 pictures draws nothing on the map, as the game draws nothing
// there: the cell shows what a tile without a picture (15) shows.
TEST(Lvlcheck, MapDrawsNoPictureForATilePastTheTable)
{
    std::string pngs[2];
    const int tiles[2] = {15, 16};
    for (int k = 0; k < 2; k++) {
        walled_level(&scratch, 20, 10);
        put(&scratch, 6, 5, tiles[k], 0);
        const std::string name = "lvlcheck_tile" + std::to_string(tiles[k]);
        save(&scratch, std::string(BD_TMP) + "/" + name + ".grd");
        std::string out;
        ASSERT_EQ(test_util::run_tool_merged("cd " + Q(BD_TMP) + " && " + LVLCHECK + " --brief --map " + DATA_TREE +
                                                 " lvlcheck_tiles " + name + ".grd", &out), 0) << out;
        pngs[k] = std::string(BD_TMP) + "/lvlcheck_tiles/" + name + ".png";
    }
    MapPicture a, b;
    int n = 0;
    a.rgb = stbi_load(pngs[0].c_str(), &a.w, &a.h, &n, 3);
    b.rgb = stbi_load(pngs[1].c_str(), &b.w, &b.h, &n, 3);
    ASSERT_NE(a.rgb, nullptr) << pngs[0];
    ASSERT_NE(b.rgb, nullptr) << pngs[1];
    ASSERT_EQ(a.w, b.w);
    int misses = 0;
    for (int y = 5 * CELL_PIXELS; y < 6 * CELL_PIXELS; y++)
        for (int x = 6 * CELL_PIXELS; x < 7 * CELL_PIXELS; x++)
            misses += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(misses, 0) << "tile 16 drew a picture";
}

TEST(Lvlcheck, GrandmaThatReachesTheStartBeforeThePlayerCanActFails)
{
    // A grandma on the same floor walks left a column a tick into the idle hero; the touch
    // comes in tick 1 on the start, in tick d when she starts d columns right (the contact
    // test reads the last frame's places). Ticks 1 to 6 come before a player can act; a
    // wall between, or one more column, leaves the player time.
    struct Case {
        int columns_right;  // her start, columns right of the hero's, on the hero's row
        int wall;           // 1: a full wall two columns right of the hero
        int tick;           // the tick named, or 0 when the level passes
    };
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 1}, {4, 0, 4}, {6, 0, 6}, {7, 0, 0}, {12, 0, 0}, {4, 1, 0},
    };
    for (const Case& c : cases) {
        walled_level(&scratch, 30, 26);
        if (c.wall)
            for (int r = 0; r < FLOOR_ROW; r++)
                put(&scratch, 5, r, BRICK, 1);
        scratch.evil_start[2] = cell(3 + c.columns_right, STAND_ROW);
        std::string file = tmp_path("grandma_near.grd");
        save(&scratch, file);
        std::string err;
        int status = test_util::run_tool(LVLCHECK + " --brief --source near.txt " + Q(file), nullptr, &err);
        const std::string says = "near.txt: enemy 2 (from cell " + std::to_string(scratch.evil_start[2]) +
                                 ") reaches the hero at its start in tick ";
        if (c.tick == 0) {
            EXPECT_EQ(err.find("reaches the hero"), std::string::npos) << c.columns_right << "\n" << err;
            if (!c.wall) {  // the wall stands in the hero's way too
                EXPECT_EQ(status, 0) << c.columns_right << "\n" << err;
            }
            continue;
        }
        EXPECT_EQ(status, 1) << c.columns_right;
        EXPECT_NE(err.find(says + std::to_string(c.tick) + " of every life, before a player can act"),
                  std::string::npos) << c.columns_right << "\n" << err;
    }
}

TEST(Lvlcheck, GrandmaAtTheStartIsRefusedWithItsPlaceAndTheRestOfTheReportStays)
{
    // tests/fixtures/levels/grandma_start.txt: slot 0 on the hero's start (column 3, row 18),
    // slot 1 four columns right. Compiled as the data build does, then told in both forms.
    std::string grd = tmp_path("grandma_start.grd");
    std::string out;
    ASSERT_EQ(test_util::run_tool_merged(Q(std::string(BD_TOOLS_DIR) + "/grdc") + " build " +
                                             Q(BD_FIXTURES "/levels/grandma_start.txt") + " " + Q(grd), &out), 0) << out;
    std::string err;
    EXPECT_EQ(test_util::run_tool(LVLCHECK + " --brief --source g.txt " + Q(grd), nullptr, &err), 1);
    EXPECT_EQ(err,
              "g.txt: enemy 0 (from cell 90) reaches the hero at its start in tick 1 of every life, "
              "before a player can act: move her further away\n"
              "g.txt: enemy 1 (from cell 186) reaches the hero at its start in tick 4 of every life, "
              "before a player can act: move her further away\n");
    // From a Tiled map the place is the one Tiled shows: the object's bottom-left corner.
    EXPECT_EQ(test_util::run_tool(LVLCHECK + " --brief --source g.tmx " + Q(grd), nullptr, &err), 1);
    EXPECT_NE(err.find("g.tmx: enemy 1 (from column 7, row 18, the object at pixel 112,352) reaches"),
              std::string::npos) << err;
    // The full report still walks the level, with the grandmas' moves undone: the same way
    // to the exit as without them.
    EXPECT_EQ(run_checker(Q(grd), &out), 1);
    EXPECT_NE(out.find("exit: reached in 21 ticks"), std::string::npos) << out;
}

TEST(Lvlcheck, PicturesOfAFolderThatIsNoDataTreeAreRefusedInOneLine)
{
    // An empty folder, and the build folder given for its game folder: one line each, a
    // failing status, no picture folder made and no level read.
    std::string empty = test_util::make_temp_dir("lvlcheck_notree");
    std::string build = std::string(BD_GAME_DIR).substr(0, std::string(BD_GAME_DIR).rfind('/'));
    walled_level(&scratch, 20, 10);
    std::string grd = tmp_path("notree.grd");
    save(&scratch, grd);
    struct Case {
        const char* option;
        std::string dir;
        std::string says;
    };
    const Case cases[] = {
        {"--map", empty, "lvlcheck: --map " + empty + ": not a data tree of the game (it has no font/system.mxf)\n"},
        {"--shots", build, "lvlcheck: --shots " + build + ": not a data tree of the game (it has no font/system.mxf); " +
                               build + "/game is one\n"},
    };
    for (const Case& c : cases) {
        std::string pictures = tmp_path("notree_pictures");
        std::error_code ec;
        std::filesystem::remove_all(pictures, ec);
        ASSERT_FALSE(ec) << pictures << ": " << ec.message();
        std::string out, err;
        EXPECT_EQ(test_util::run_tool(LVLCHECK + " " + c.option + " " + Q(c.dir) + " " + Q(pictures) + " " + Q(grd),
                                      &out, &err), 2) << c.option;
        EXPECT_EQ(err, c.says);
        EXPECT_EQ(out, "");
        struct stat st;
        EXPECT_NE(stat(pictures.c_str(), &st), 0) << c.option << ": the picture folder was made";
    }
}

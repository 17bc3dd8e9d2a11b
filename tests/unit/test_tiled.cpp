// Levels as Tiled maps: every level file through TMX and JSON, and through Tiled's own
// saving, back to the same bytes; the picture Tiled draws of a converted level against the
// game's own drawing; broken maps refused with their place. The tests run the built tools
// (grdc, lvlcheck) and Debian's tiled and tmxrasterizer, headless.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "level.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using test_util::read_file;
using test_util::write_file;

constexpr int EVIL_START_AT = 256;
constexpr int HERO_START_AT = 456;
constexpr int MAP_AT = 460;
constexpr int ITEMS_AT = 64460;
constexpr int SHIPPED_LEVELS = 16;

const std::string tools = BD_TOOLS_DIR;
const std::string game = BD_GAME_DIR;
const std::string kit = std::string(BD_GAME_DIR) + "/../tiled";

std::string q(const std::string& s)
{
    return "'" + s + "'";
}

bool have(const char* program)
{
    return system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

int grdc(const std::string& args, std::string* err = nullptr)
{
    return test_util::run_tool(q(tools + "/grdc") + " " + args, nullptr, err);
}

// Tiled opens the map and saves it in the format of out's name, as a designer's save does.
int tiled_save(const std::string& in, const std::string& out, std::string* err)
{
    return test_util::run_tool("QT_QPA_PLATFORM=offscreen tiled --export-map " + q(in) + " " + q(out), nullptr, err);
}

void put32(std::string* b, size_t at, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++)
        (*b)[at + i] = static_cast<char>(u >> (8 * i));
}

void set_cell(std::string* b, int n, int32_t tile, int solid)
{
    put32(b, MAP_AT + 8 * n, tile);
    (*b)[MAP_AT + 8 * n + 4] = static_cast<char>(solid);
}

void set_item(std::string* b, int slot, int32_t pos, int32_t type)
{
    put32(b, ITEMS_AT + 8 * slot, pos);
    put32(b, ITEMS_AT + 8 * slot + 4, type);
}

std::string shipped(int i)
{
    return game + (i < 8 ? "/level/level" : "/Tarnwick/level/level") + std::to_string(i % 8 + 1) + ".grd";
}

// The record as grdc turns a map back into it.
std::string built(const std::string& map, const fs::path& dir)
{
    std::string grd = (dir / "back.grd").string(), err;
    fs::remove(grd);
    EXPECT_EQ(grdc("build " + q(map) + " " + q(grd), &err), 0) << map << ": " << err;
    return read_file(grd);
}

// The first byte where two records differ, for the failure's message.
std::string first_difference(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(a[i])) + " != " +
                   std::to_string(static_cast<unsigned char>(b[i]));
    return "none";
}

// The record written as every map grdc writes, and each of those saved again by Tiled (TMX
// and JSON both ways), must build back to the record's bytes.
void round_trips(const std::string& grd, const std::string& bytes, const fs::path& dir, bool with_tiled)
{
    const std::string kit_arg = " --kit " + q(kit);
    std::vector<std::string> maps;
    for (const char* data : {"csv", "base64", "zlib", "gzip"}) {
        std::string tmx = (dir / (std::string("map_") + data + ".tmx")).string();
        ASSERT_EQ(grdc("tmx " + q(grd) + " " + q(tmx) + kit_arg + " --data " + data), 0);
        maps.push_back(tmx);
    }
    std::string tmj = (dir / "map.tmj").string();
    ASSERT_EQ(grdc("tmj " + q(grd) + " " + q(tmj) + kit_arg), 0);
    maps.push_back(tmj);
    if (with_tiled) {
        size_t made = maps.size();
        for (size_t i = 0; i < made; i++)
            for (const char* ext : {".tmx", ".tmj"}) {
                // Tiled takes the format from all of the name after its first dot.
                std::string stem = maps[i].substr(0, maps[i].rfind('.'));
                std::string out = stem + "_saved_" + maps[i].substr(maps[i].rfind('.') + 1) + ext, err;
                ASSERT_EQ(tiled_save(maps[i], out, &err), 0) << err;
                maps.push_back(out);
            }
    }
    for (const std::string& m : maps) {
        std::string back = built(m, dir);
        EXPECT_TRUE(back == bytes) << m << ": the record differs at " << first_difference(back, bytes);
    }
}

class TiledShipped : public ::testing::TestWithParam<int> {};

TEST_P(TiledShipped, SurvivesTiledByteForByte)
{
    if (!have("tiled"))
        GTEST_SKIP() << "tiled is not installed (scripts/setup.sh installs it)";
    fs::path dir = test_util::make_temp_dir("tiled_shipped");
    std::string bytes = read_file(shipped(GetParam()));
    ASSERT_EQ(bytes.size(), static_cast<size_t>(LEVEL_BYTES)) << shipped(GetParam());
    round_trips(shipped(GetParam()), bytes, dir, true);
}

// Tiled's picture of the converted level, at the map's own scale, against the level checker's
// unmarked map: the game's tiles and sprites drawn with its own blits where the level starts.
// Cells past the record's 8000 (column 333 below row 7) are no cells, and not compared.
TEST_P(TiledShipped, TiledDrawsItAsTheGame)
{
    if (!have("tmxrasterizer"))
        GTEST_SKIP() << "tmxrasterizer is not installed (scripts/setup.sh installs tiled)";
    fs::path dir = test_util::make_temp_dir("tiled_picture");
    std::string tmx = (dir / "level.tmx").string(), png = (dir / "tiled.png").string(), err;
    ASSERT_EQ(grdc("tmx " + q(shipped(GetParam())) + " " + q(tmx) + " --kit " + q(kit)), 0);
    ASSERT_EQ(test_util::run_tool("QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing " + q(tmx) + " " + q(png),
                                  nullptr, &err), 0) << err;
    fs::copy_file(shipped(GetParam()), dir / "level.grd");
    ASSERT_EQ(test_util::run_tool("cd " + q(dir.string()) + " && " + q(tools + "/lvlcheck") + " --plain --map " + q(game) +
                                      " . level.grd", nullptr, &err), 0) << err;
    int tw, th, tn, gw, gh, gn;
    unsigned char* t = stbi_load(png.c_str(), &tw, &th, &tn, 4);
    unsigned char* g = stbi_load((dir / "level.png").string().c_str(), &gw, &gh, &gn, 4);
    ASSERT_TRUE(t && g);
    ASSERT_EQ(tw, gw);
    ASSERT_EQ(th, gh);
    int differ = 0;
    std::string first;
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            if ((x / CELL_PIXELS) * COLUMN_CELLS + y / CELL_PIXELS >= MAP_CELLS)
                continue;
            const unsigned char* a = t + 4 * (y * tw + x);
            const unsigned char* b = g + 4 * (y * gw + x);
            if (a[3] == 255 && !memcmp(a, b, 3))
                continue;
            if (!differ++)
                first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": Tiled " + std::to_string(a[0]) + " " +
                        std::to_string(a[1]) + " " + std::to_string(a[2]) + " alpha " + std::to_string(a[3]) +
                        ", the game " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
        }
    stbi_image_free(t);
    stbi_image_free(g);
    EXPECT_EQ(differ, 0) << "first at " << first;
}

INSTANTIATE_TEST_SUITE_P(Tiled, TiledShipped, ::testing::Range(0, SHIPPED_LEVELS));

// Records no shipped level has, each built as bytes.
struct OddRecord {
    const char* name;
    void (*make)(std::string*);
};

void ground(std::string* b)
{
    memcpy(&(*b)[0], "Odd", 3);
    put32(b, HERO_START_AT, 40);
    for (int c = 0; c < 40; c++)
        set_cell(b, c * COLUMN_CELLS + 23, 1, 1);
}

const OddRecord odd_records[] = {
    {"empty", [](std::string*) {}},
    {"tiles_outside_0_to_15", [](std::string* b) {
         ground(b);
         int32_t odd[] = {-1, 16, 15, INT32_MIN, INT32_MAX, 1000};
         for (int i = 0; i < 6; i++)
             set_cell(b, 100 + i, odd[i], i * 40);
     }},
    {"solid_bytes", [](std::string* b) {
         ground(b);
         set_cell(b, 200, 1, 0);    // grass made passable
         set_cell(b, 201, 3, 1);    // sky made solid
         set_cell(b, 202, 4, 200);  // any other byte
         set_cell(b, 203, 0, 255);
         set_cell(b, 204, 14, 1);   // a solid exit
     }},
    {"reserved_bytes", [](std::string* b) {
         ground(b);
         for (int n : {0, 5, 4000, 7999})
             for (int i = 0; i < 3; i++)
                 (*b)[MAP_AT + 8 * n + 5 + i] = static_cast<char>(n + i + 1);
     }},
    {"slot_gaps_and_order", [](std::string* b) {
         ground(b);
         put32(b, EVIL_START_AT + 4 * 7, 300);
         put32(b, EVIL_START_AT + 4 * 49, 100);  // out of cell order
         put32(b, EVIL_START_AT + 4 * 8, 23);    // hangs below the map
         put32(b, EVIL_START_AT + 4 * 9, -5);
         put32(b, EVIL_START_AT + 4 * 10, INT32_MAX);
         set_item(b, 3, 77, 0);                  // an empty slot with a place
         set_item(b, 5, 30, -9);
         set_item(b, 9, 8000, 1);
         set_item(b, 10, -1, 1);
         set_item(b, 49, 7999, 2);
         set_item(b, 11, 30, 1);                 // two items on one cell
     }},
    {"packed_figures_on_one_cell", [](std::string* b) {
         ground(b);
         put32(b, EVIL_START_AT, 200);
         put32(b, EVIL_START_AT + 4, 200);
         set_item(b, 0, 50, 1);
         set_item(b, 1, 50, 7);
         set_item(b, 2, 51, 1);
     }},
    {"last_8_cells", [](std::string* b) {
         ground(b);
         for (int n = 7992; n < MAP_CELLS; n++)
             set_cell(b, n, n - 7990, n % 2);
         set_item(b, 0, 7993, 1);
     }},
    {"hero_off_the_map", [](std::string* b) {
         ground(b);
         put32(b, HERO_START_AT, 7999);
     }},
    {"hero_negative", [](std::string* b) {
         ground(b);
         put32(b, HERO_START_AT, -24);
     }},
    {"title_of_256_odd_bytes", [](std::string* b) {
         ground(b);
         for (int i = 0; i < LEVEL_NAME; i++)
             (*b)[i] = static_cast<char>(i == 0 || i == 255 ? ' ' : i % 3 == 0 ? '\\' : i);
     }},
    {"bytes_after_the_title", [](std::string* b) {
         ground(b);
         memcpy(&(*b)[0], "Odd\0after", 9);
     }},
    {"random_bytes", [](std::string* b) {
         uint32_t x = 12345;
         for (char& c : *b) {
             x = x * 1103515245u + 12345u;
             c = static_cast<char>(x >> 16);
         }
     }},
};

void PrintTo(const OddRecord& r, std::ostream* os)
{
    *os << r.name;
}

class TiledOdd : public ::testing::TestWithParam<OddRecord> {};

TEST_P(TiledOdd, SurvivesTiledByteForByte)
{
    fs::path dir = test_util::make_temp_dir("tiled_odd");
    std::string bytes(LEVEL_BYTES, '\0');
    GetParam().make(&bytes);
    std::string grd = (dir / "odd.grd").string();
    ASSERT_TRUE(write_file(grd, bytes));
    round_trips(grd, bytes, dir, have("tiled"));
    if (!have("tiled"))
        GTEST_SKIP() << "tiled is not installed: grdc's own maps were checked, Tiled's saving was not";
}

INSTANTIATE_TEST_SUITE_P(Tiled, TiledOdd, ::testing::ValuesIn(odd_records),
                         [](const ::testing::TestParamInfo<OddRecord>& i) { return std::string(i.param.name); });

// Broken maps: each an edit of walk.txt as grdc writes it, refused with its place.
struct Broken {
    const char* name;
    const char* format;   // "tmx", "zlib" (a TMX of zlib data) or "tmj"
    const char* from;     // replaced (first occurrence) ...
    const char* to;       // ... by this
    const char* says;     // what the error line holds after "FILE: "
};

const char* const HERO_OBJ = "<object id=\"1\" name=\"hero\" type=\"hero\" gid=\"17\" x=\"48\" y=\"352\" width=\"32\" height=\"64\" />";
const char* const ITEM_OBJ = "<object id=\"2\" name=\"item\" type=\"item\" gid=\"19\" x=\"128\" y=\"336\" width=\"16\" height=\"16\" />";

const Broken broken_maps[] = {
    {"two_heroes", "tmx", ITEM_OBJ,
     "<object id=\"2\" name=\"second\" type=\"hero\" gid=\"17\" x=\"128\" y=\"352\" width=\"32\" height=\"64\" />",
     "layer 3 'figures', object 2 'second' at pixel 128,352: a second hero start (the first is object 1 'hero' at pixel 48,352)"},
    // A layer whose name holds the word "object" is named whole, and so is the other object.
    {"two_heroes_in_objects", "tmx", "name=\"figures\" draworder=\"index\">",
     "name=\"my objects\" draworder=\"index\">"
     "<object id=\"9\" name=\"first\" type=\"hero\" gid=\"17\" x=\"128\" y=\"352\" width=\"32\" height=\"64\" />",
     "layer 3 'my objects', object 1 'hero' at pixel 48,352: a second hero start (the first is object 9 'first' at pixel 128,352)"},
    {"no_hero", "tmx", HERO_OBJ, "", "map: no hero start"},
    {"off_the_grid", "tmx", "x=\"48\" y=\"352\"", "x=\"50\" y=\"352\"",
     "layer 3 'figures', object 1 'hero' at pixel 50,352: off the grid"},
    {"below_the_map", "tmx", "x=\"48\" y=\"352\"", "x=\"48\" y=\"400\"",
     "layer 3 'figures', object 1 'hero' at pixel 48,400: off the map"},
    {"left_of_the_map", "tmx", "x=\"48\" y=\"352\"", "x=\"-16\" y=\"352\"",
     "layer 3 'figures', object 1 'hero' at pixel -16,352: off the map"},
    {"stretched", "tmx", "x=\"48\" y=\"352\" width=\"32\"", "x=\"48\" y=\"352\" width=\"48\"",
     "object 1 'hero' at pixel 48,352: drawn at 48 x 64 pixels: the figure is 32 x 64"},
    {"rotated", "tmx", "x=\"48\" y=\"352\"", "x=\"48\" y=\"352\" rotation=\"90\"",
     "object 1 'hero' at pixel 48,352: the object is rotated"},
    {"unknown_class", "tmx", "type=\"hero\"", "type=\"dragon\"",
     "object 1 'hero' at pixel 48,352: class 'dragon' is not hero, grandma or item"},
    {"grandma_in_cell_0", "tmx", "gid=\"18\" x=\"224\" y=\"352\"", "gid=\"18\" x=\"0\" y=\"64\"",
     "object 3 'grandma' at pixel 0,64: a grandma cannot start at column 0, row 0"},
    {"unknown_tileset", "tmx", "brambledash-solid.tsx", "mine.tsx",
     "tileset 'mine' (first gid 24): not one of the kit's"},
    {"tile_of_another_tileset", "tmx", "\n3,3,", "\n17,3,",
     "layer 1 'tiles', column 0, row 0: a tile of brambledash-figures: this layer takes the tiles of brambledash-tiles"},
    {"flipped_tile", "tmx", "\n3,3,", "\n3,2147483651,",
     "layer 1 'tiles', column 1, row 0: a flipped or rotated tile"},
    {"object_of_the_tiles", "tmx", "gid=\"19\"", "gid=\"5\"",
     "object 2 'item' at pixel 128,336: a tile of brambledash-tiles as an object"},
    {"tile_past_its_tileset", "tmx", "gid=\"19\"", "gid=\"30\"",
     "object 2 'item' at pixel 128,336: tile 6 of brambledash-solid does not exist"},
    {"too_few_rows", "tmx", "height=\"24\"", "height=\"23\"", "map: the map is 334 x 23 tiles"},
    {"too_many_columns", "tmx", "width=\"334\"", "width=\"335\"", "map: the map is 335 x 24 tiles"},
    {"isometric", "tmx", "orientation=\"orthogonal\"", "orientation=\"isometric\"",
     "map: the orientation is 'isometric': Brambledash maps are orthogonal"},
    {"tiles_of_32", "tmx", "tilewidth=\"16\"", "tilewidth=\"32\"", "map: tiles of 32 x 16 pixels"},
    {"infinite", "tmx", "infinite=\"0\"", "infinite=\"1\"", "map: the map is infinite"},
    {"layer_of_another_size", "tmx", "name=\"tiles\" width=\"334\"", "name=\"tiles\" width=\"333\"",
     "layer 1 'tiles': the layer is 333 x 24 tiles, the map 334 x 24"},
    {"unknown_tile_layer", "tmx", "name=\"tiles\"", "name=\"ground\"", "layer 1 'ground': a tile layer is 'tiles'"},
    {"slot_as_text", "tmx", "width=\"16\" height=\"16\" />",
     "width=\"16\" height=\"16\"><properties><property name=\"slot\" value=\"two\"/></properties></object>",
     "object 2 'item' at pixel 128,336: property 'slot' is a string: it is an int"},
    {"slot_out_of_range", "tmx", "width=\"16\" height=\"16\" />",
     "width=\"16\" height=\"16\"><properties><property name=\"slot\" type=\"int\" value=\"50\"/></properties></object>",
     "object 2 'item' at pixel 128,336: property 'slot' is 50: it is -1 to 49"},
    {"title_as_number", "tmx", "<property name=\"title\" value=\"Walk\" />",
     "<property name=\"title\" type=\"int\" value=\"3\" />", "map: property 'title' is an int: it is a string"},
    {"bad_cells_line", "tmx", "<property name=\"title\" value=\"Walk\" />",
     "<property name=\"title\" value=\"Walk\" /><property name=\"cells\">7995 9 1\n8000 1 1</property>",
     "map property 'cells', line 2: '8000' is not a number from 0 to 7999"},
    {"not_xml", "tmx", "</map>", "", "line "},
    {"zstd", "zlib", "compression=\"zlib\"", "compression=\"zstd\"", "layer 1 'tiles': compression 'zstd' is not read"},
    {"zlib_as_gzip", "zlib", "compression=\"zlib\"", "compression=\"gzip\"",
     "layer 1 'tiles': the layer data is not whole gzip data"},
    {"bad_base64", "zlib", "encoding=\"base64\" compression=\"zlib\">\n   ",
     "encoding=\"base64\" compression=\"zlib\">\n   !", "layer 1 'tiles': the layer data is not base64"},
    {"cut_zlib", "zlib", "encoding=\"base64\" compression=\"zlib\">\n   ",
     "encoding=\"base64\" compression=\"zlib\">\n   eJzt", "layer 1 'tiles': the layer data is not whole zlib data"},
    {"json_not_json", "tmj", "\"type\": \"map\"", "\"type\": ", "map: not JSON"},
    {"json_title_as_number", "tmj", "\"value\": \"Walk\"", "\"value\": 5",
     "map: property 'title' is a string whose value is of another kind: it is a string"},
    {"json_height_as_text", "tmj", "\"tileheight\": 16", "\"tileheight\": \"16\"",
     "map: tileheight is not a whole number"},
    {"json_infinite", "tmj", "\"infinite\": false", "\"infinite\": true", "map: the map is infinite"},
    {"json_item_as_hero", "tmj", "\"type\": \"item\"", "\"type\": \"hero\"",
     "layer 3 'figures', object 2 'item' at pixel 128,336: class 'hero' against its tile, the picture of an item: "
     "clear the class or take the hero's tile"},
    {"json_data_as_text", "tmj", "\"data\": [", "\"data\": \"AAAA\", \"x\": [",
     "layer 1 'tiles': the layer data is text but its encoding is not base64"},
};

void PrintTo(const Broken& b, std::ostream* os)
{
    *os << b.name;
}

class TiledBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(TiledBroken, IsRefusedWithItsPlace)
{
    const Broken& b = GetParam();
    fs::path dir = test_util::make_temp_dir("tiled_broken");
    std::string walk = std::string(BD_FIXTURES) + "/levels/walk.txt";
    bool json = !strcmp(b.format, "tmj");
    std::string good = (dir / (json ? "good.tmj" : "good.tmx")).string();
    ASSERT_EQ(grdc(std::string(json ? "tmj " : "tmx ") + q(walk) + " " + q(good) + " --kit " + q(kit) +
                   (!strcmp(b.format, "zlib") ? " --data zlib" : "")), 0);
    std::string text = read_file(good);
    size_t at = text.find(b.from);
    ASSERT_NE(at, std::string::npos) << "the map as written has no " << b.from;
    text.replace(at, strlen(b.from), b.to);
    std::string bad = (dir / (std::string(b.name) + (json ? ".tmj" : ".tmx"))).string(), err;
    ASSERT_TRUE(write_file(bad, text));
    int status = grdc("build " + q(bad) + " " + q((dir / "out.grd").string()), &err);
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(err.find(bad + ": "), 0u) << err;
    EXPECT_NE(err.find(b.says), std::string::npos) << "wanted: " << b.says << "\ngot: " << err;
    EXPECT_FALSE(fs::exists(dir / "out.grd"));
}

INSTANTIATE_TEST_SUITE_P(Tiled, TiledBroken, ::testing::ValuesIn(broken_maps),
                         [](const ::testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

// The kit's tileset carries each tile's usual solid flag, which a cell takes unless the map's
// solid layer paints it otherwise.
TEST(TiledKit, TilesetCarriesTheSolidFlags)
{
    std::string tsx = read_file(kit + "/brambledash-tiles.tsx");
    ASSERT_FALSE(tsx.empty()) << kit << " has no tileset: the build makes it (target tiled_kit)";
    const int usual[TILE_SLOTS] = {0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    for (int t = 0; t < TILE_SLOTS; t++) {
        size_t at = tsx.find("<tile id=\"" + std::to_string(t) + "\">");
        ASSERT_NE(at, std::string::npos) << "tile " << t;
        size_t end = tsx.find("</tile>", at);
        std::string want = "name=\"solid\" type=\"int\" value=\"" + std::to_string(usual[t]) + "\"";
        EXPECT_NE(tsx.substr(at, end - at).find(want), std::string::npos) << "tile " << t;
    }
    for (const char* f : {"brambledash.tiled-project", "objecttypes.xml", "brambledash-figures.tsx",
                          "brambledash-solid.tsx", "brambledash-tiles.png", "figures/hero.png", "figures/item5.png"})
        EXPECT_TRUE(fs::exists(kit + "/" + f)) << f;
}

// The project's try command stays whole for a build folder and a script whose paths hold
// blanks and quotes: Tiled splits its line as Qt does, and the file stays JSON.
TEST(TiledKit, TryCommandKeepsOddPathsWhole)
{
    fs::path dir = test_util::make_temp_dir("tiled_kit");
    const std::string out = (dir / "kit").string();
    std::string err;
    ASSERT_EQ(test_util::run_tool(q(tools + "/tiledkit") + " " + q(game) + " " + q(out) +
                                      " --try " + q("/my \"levels\"/try.sh") + " " + q("/a b/build"),
                                  nullptr, &err),
              0)
        << err;
    const std::string text = read_file(out + "/brambledash.tiled-project");
    const std::string want = R"("arguments": "\"BD_BUILD=/a b/build\" \"/my \"\"\"levels\"\"\"/try.sh\" %mapfile")";
    EXPECT_NE(text.find(want), std::string::npos) << text;
}

}  // namespace

namespace {

// The checker's report on a level from a Tiled map names a grandma's place as Tiled shows
// it: the column, the row and her object's pixel position.
TEST(TiledCheck, NamesPlacesAsTiledShowsThem)
{
    fs::path dir = test_util::make_temp_dir("tiled_check");
    std::string grd = (dir / "walk.grd").string(), err;
    ASSERT_EQ(grdc("build " + q(std::string(BD_FIXTURES) + "/levels/walk.txt") + " " + q(grd)), 0);
    std::string bytes = read_file(grd);
    put32(&bytes, EVIL_START_AT, 24 + 21);  // column 1, row 21: she reaches across the column's end
    ASSERT_TRUE(write_file(grd, bytes));
    const std::pair<const char*, const char*> cases[] = {
        {"walk.tmx", "walk.tmx: enemy 0 starts off the map or across a column's end (column 1, row 21, the object at pixel 16,400)"},
        {"walk.tmj", "walk.tmj: enemy 0 starts off the map or across a column's end (column 1, row 21, the object at pixel 16,400)"},
        {"walk.txt", "walk.txt: enemy 0 starts off the map or across a column's end (cell 45)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test_util::run_tool(q(tools + "/lvlcheck") + " --brief --source " + c.first + " " + q(grd), nullptr, &err), 1);
        EXPECT_NE(err.find(c.second), std::string::npos) << err;
    }
}

}  // namespace

namespace {

// grdc text takes a map as it takes a level file: the map's level as text.
TEST(TiledText, MapBecomesText)
{
    fs::path dir = test_util::make_temp_dir("tiled_text");
    std::string walk = std::string(BD_FIXTURES) + "/levels/walk.txt", d = dir.string();
    ASSERT_EQ(grdc("build " + q(walk) + " " + q(d + "/walk.grd")), 0);
    for (const char* format : {"tmx", "tmj"}) {
        std::string map = d + "/walk." + format;
        ASSERT_EQ(grdc(std::string(format) + " " + q(walk) + " " + q(map)), 0);
        ASSERT_EQ(grdc("text " + q(map) + " " + q(d + "/back.txt")), 0);
        ASSERT_EQ(grdc("build " + q(d + "/back.txt") + " " + q(d + "/back.grd")), 0);
        EXPECT_EQ(read_file(d + "/back.grd"), read_file(d + "/walk.grd")) << format;
    }
}

}  // namespace

namespace {

// Maps as a designer's Tiled may save them, each read as the level grdc wrote: objects
// whose class comes from their tile (a tile object keeps its tile's type), a slot left at
// the object type's -1, Tiled 1.9's "class" for "type", a tileset embedded by name.
struct Variant {
    const char* name;
    const char* from;
    const char* to;
};

const Variant variants[] = {
    {"class_from_the_tile", " type=\"hero\"", ""},
    {"slot_minus_1", "width=\"16\" height=\"16\" />",
     "width=\"16\" height=\"16\"><properties><property name=\"slot\" type=\"int\" value=\"-1\"/></properties></object>"},
    {"class_attribute", " type=\"grandma\"", " class=\"grandma\""},
    {"embedded_tileset", "source=\"brambledash-solid.tsx\" />",
     "name=\"brambledash-solid\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" columns=\"2\">"
     "<image source=\"brambledash-solid.png\" width=\"32\" height=\"16\"/></tileset>"},
};

TEST(TiledVariants, ReadAsTheLevel)
{
    fs::path dir = test_util::make_temp_dir("tiled_variants");
    std::string walk = std::string(BD_FIXTURES) + "/levels/walk.txt", d = dir.string();
    ASSERT_EQ(grdc("build " + q(walk) + " " + q(d + "/walk.grd")), 0);
    ASSERT_EQ(grdc("tmx " + q(walk) + " " + q(d + "/walk.tmx")), 0);
    const std::string good = read_file(d + "/walk.tmx"), want = read_file(d + "/walk.grd");
    for (const Variant& v : variants) {
        std::string text = good;
        size_t at = text.find(v.from);
        ASSERT_NE(at, std::string::npos) << v.name;
        text.replace(at, strlen(v.from), v.to);
        std::string map = d + "/" + v.name + ".tmx";
        ASSERT_TRUE(write_file(map, text));
        EXPECT_EQ(built(map, dir), want) << v.name;
    }
}

}  // namespace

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
#include "text.h"

namespace {

namespace fs = std::filesystem;
using test_util::read_file;
using test_util::write_file;

// Byte offsets into a level record, which the tests edit as plain bytes. Each part ends where the
// next begins: 50 four-byte enemy slots from 256 end at 456, the hero's four bytes end at 460, and
// 8000 eight-byte cells from there end at 64460, where the items start.
constexpr int EVIL_START_AT = 256;
constexpr int HERO_START_AT = 456;
constexpr int MAP_AT = 460;
constexpr int ITEMS_AT = 64460;
// Two sets of eight levels; shipped() turns an index from 0 to 15 into a path.
constexpr int SHIPPED_LEVELS = 16;

const std::string tools = BD_TOOLS_DIR;
const std::string game = BD_GAME_DIR;
const std::string kit = std::string(BD_GAME_DIR) + "/../tiled";

// Every path in a command is one shell word, whatever the build folder's name holds.
std::string q(const std::string& s)
{
    return test_util::shell_word(s);
}

bool have(const char* program)
{
    return system((std::string("command -v ") + q(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The arguments go to the shell as they stand, so callers quote each path with q() and leave the
// options bare. The message a refused map causes comes back through err.
int grdc(const std::string& args, std::string* err = nullptr)
{
    return test_util::run_tool(q(tools + "/grdc") + " " + args, nullptr, err);
}

// Tiled opens the map and saves it in the format of out's name, as a designer's save does.
int tiled_save(const std::string& in, const std::string& out, std::string* err)
{
    // The offscreen platform lets Qt start Tiled where there is no display.
    return test_util::run_tool("QT_QPA_PLATFORM=offscreen tiled --export-map " + q(in) + " " + q(out), nullptr, err);
}

// Writes the value low byte first whatever the host's byte order, so -5 becomes FB FF FF FF. The
// shifts work on the unsigned copy, where a negative value has a defined bit pattern. The string
// must already reach four bytes past the offset, since nothing is appended.
void put32(std::string* b, size_t at, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++)
        (*b)[at + i] = static_cast<char>(u >> (8 * i));
}

// A cell is eight bytes: the tile number in four, the solid byte, then three more that this leaves
// alone and the reserved_bytes record fills. Cells are numbered down the columns, 24 to a column,
// so cell 45 is column 1, row 21.
void set_cell(std::string* b, int n, int32_t tile, int solid)
{
    put32(b, MAP_AT + 8 * n, tile);
    (*b)[MAP_AT + 8 * n + 4] = static_cast<char>(solid);
}

// An item slot is eight bytes: the cell it lies on, then its type. Both are full signed numbers,
// so positions off the map and negative types can be written as well.
void set_item(std::string* b, int slot, int32_t pos, int32_t type)
{
    put32(b, ITEMS_AT + 8 * slot, pos);
    put32(b, ITEMS_AT + 8 * slot + 4, type);
}

// Indexes 0 to 7 are the game's own levels and 8 to 15 the Tarnwick ones, both with files numbered
// from 1: index 11 gives /Tarnwick/level/level4.grd.
std::string shipped(int i)
{
    return game + (i < 8 ? "/level/level" : "/Tarnwick/level/level") + std::to_string(i % 8 + 1) + ".grd";
}

// The record as grdc turns a map back into it.
std::string built(const std::string& map, const fs::path& dir)
{
    std::string grd = (dir / "back.grd").string(), err;
    // One folder serves many maps in turn, all built to this same name. Without the removal, a
    // build that wrote nothing would leave the previous map's record here and the comparison could
    // pass on it.
    fs::remove(grd);
    // EXPECT and not ASSERT, because a function that returns a value cannot hold gtest's fatal
    // assertions.
    EXPECT_EQ(grdc("build " + q(map) + " " + q(grd), &err), 0) << map << ": " << err;
    return read_file(grd);
}

// The first byte where two records differ, for the failure's message.
std::string first_difference(const std::string& a, const std::string& b)
{
    // Unequal sizes are reported before the loop, which indexes both strings by the length of the
    // first.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    // Bytes are printed as unsigned, so one of value 200 shows as 200 and not as -56 where char is
    // signed.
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
    // The same tile layer in each form grdc can be asked for: plain numbers, bare base64, and
    // base64 over zlib or gzip data.
    for (const char* data : {"csv", "base64", "zlib", "gzip"}) {
        std::string tmx = (dir / (std::string("map_") + data + ".tmx")).string();
        ASSERT_EQ(grdc("tmx " + q(grd) + " " + q(tmx) + kit_arg + " --data " + data), 0);
        maps.push_back(tmx);
    }
    std::string tmj = (dir / "map.tmj").string();
    ASSERT_EQ(grdc("tmj " + q(grd) + " " + q(tmj) + kit_arg), 0);
    maps.push_back(tmj);
    if (with_tiled) {
        // The count is taken before the loop because the loop appends to the same list. Run
        // against maps.size(), it would save its own results again without end. Five maps from
        // grdc give ten saved ones, fifteen to build back in all.
        size_t made = maps.size();
        for (size_t i = 0; i < made; i++)
            for (const char* ext : {".tmx", ".tmj"}) {
                // Tiled takes the format from all of the name after its first dot.
                std::string stem = maps[i].substr(0, maps[i].rfind('.'));
                // The source's extension moves into the stem, so the name has a single dot and
                // still tells where it came from: map_csv.tmx becomes map_csv_saved_tmx.tmx and
                // map_csv_saved_tmx.tmj.
                std::string out = stem + "_saved_" + maps[i].substr(maps[i].rfind('.') + 1) + ext, err;
                ASSERT_EQ(tiled_save(maps[i], out, &err), 0) << err;
                maps.push_back(out);
            }
    }
    // The records are compared inside EXPECT_TRUE so that a failure prints the map and the first
    // differing byte. EXPECT_EQ would print two whole binary records.
    for (const std::string& m : maps) {
        std::string back = built(m, dir);
        EXPECT_TRUE(back == bytes) << m << ": the record differs at " << first_difference(back, bytes);
    }
}

// The parameter is a level index for shipped().
class TiledShipped : public ::testing::TestWithParam<int> {};

TEST_P(TiledShipped, SurvivesTiledByteForByte)
{
    // Without Tiled this test skips everything, grdc's own maps included, while TiledOdd still
    // checks those and skips only at its end.
    if (!have("tiled"))
        GTEST_SKIP() << "tiled is not installed (scripts/setup.sh installs it)";
    fs::path dir = test_util::make_temp_dir("tiled_shipped");
    std::string bytes = read_file(shipped(GetParam()));
    // Guards the comparison's reference: a level file that was missing or cut short would
    // otherwise only show up as confusing differences later.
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
    // Smoothing would blend neighbouring pixels, and the comparison below demands exact colours.
    ASSERT_EQ(test_util::run_tool("QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing " + q(tmx) + " " + q(png),
                                  nullptr, &err), 0) << err;
    // The checker runs inside the temporary folder on this copy, and its picture is read back from
    // there as level.png.
    fs::copy_file(shipped(GetParam()), dir / "level.grd");
    ASSERT_EQ(test_util::run_tool("cd " + q(dir.string()) + " && " + q(tools + "/lvlcheck") + " --plain --map " + q(game) +
                                      " . level.grd", nullptr, &err), 0) << err;
    int tw, th, tn, gw, gh, gn;
    // The last argument makes stb_image deliver four channels whatever the file holds, so both
    // buffers step four bytes a pixel and Tiled's alpha can be examined.
    unsigned char* t = stbi_load(png.c_str(), &tw, &th, &tn, 4);
    unsigned char* g = stbi_load((dir / "level.png").string().c_str(), &gw, &gh, &gn, 4);
    ASSERT_TRUE(t && g);
    // Equal sizes are required first, because the loops run over Tiled's width and height and
    // index the game's picture with the same coordinates.
    ASSERT_EQ(tw, gw);
    ASSERT_EQ(th, gh);
    int differ = 0;
    std::string first;
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            // The pixel's cell number is its column times 24 plus its row. Column 333 starts at
            // 333 * 24 = 7992, so its rows 0 to 7 are cells 7992 to 7999, and row 8 gives 8000 and
            // is passed over.
            if ((x / CELL_PIXELS) * COLUMN_CELLS + y / CELL_PIXELS >= MAP_CELLS)
                continue;
            const unsigned char* a = t + 4 * (y * tw + x);
            const unsigned char* b = g + 4 * (y * gw + x);
            // Tiled's pixel must be fully opaque as well as equal in colour. A place it left
            // undrawn would otherwise match wherever its leftover colour happened to equal the
            // game's. The alpha of the game's picture is not compared.
            if (a[3] == 255 && !memcmp(a, b, 3))
                continue;
            // Every difference is counted but only the first is described, so a shifted picture
            // yields one short message and not one for each pixel.
            if (!differ++)
                first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": Tiled " + std::to_string(a[0]) + " " +
                        std::to_string(a[1]) + " " + std::to_string(a[2]) + " alpha " + std::to_string(a[3]) +
                        ", the game " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
        }
    stbi_image_free(t);
    stbi_image_free(g);
    EXPECT_EQ(differ, 0) << "first at " << first;
}

// Range leaves out its end, so the indexes run from 0 to 15.
INSTANTIATE_TEST_SUITE_P(Tiled, TiledShipped, ::testing::Range(0, SHIPPED_LEVELS));

// Records no shipped level has, each built as bytes.
struct OddRecord {
    // Also the test's name in gtest, so it may hold only letters, digits and underscores.
    const char* name;
    // Edits in place a record that the test has already sized and filled with zeros. A plain
    // function pointer is enough because the lambdas below capture nothing.
    void (*make)(std::string*);
};

// The base most odd records start from: a title, a hero on cell 40 (column 1, row 16) and solid
// tiles along the bottom row of the first 40 columns, the last of them cell 39 * 24 + 23 = 959.
// All else stays zero, so what a record adds is the only odd thing in it.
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
    // Figures no object can hold (the hero past the first view's 29th column, a grandma and
    // an item on solid cells) go into the map's properties.
    {"figures_on_solid_cells", [](std::string* b) {
         ground(b);
         put32(b, HERO_START_AT, 29 * COLUMN_CELLS + 16);
         put32(b, EVIL_START_AT, 5 * COLUMN_CELLS + 20);
         set_item(b, 0, 6 * COLUMN_CELLS + 23, 1);
         set_item(b, 1, 7 * COLUMN_CELLS + 10, 1);
     }},
    {"random_bytes", [](std::string* b) {
         uint32_t x = 12345;
         for (char& c : *b) {
             x = x * 1103515245u + 12345u;
             c = static_cast<char>(x >> 16);
         }
     }},
};

// gtest finds this by the argument's type and uses it to name the record in its messages;
// otherwise it would print the struct's raw bytes. It has to stay in the namespace of OddRecord.
void PrintTo(const OddRecord& r, std::ostream* os)
{
    *os << r.name;
}

class TiledOdd : public ::testing::TestWithParam<OddRecord> {};

TEST_P(TiledOdd, SurvivesTiledByteForByte)
{
    fs::path dir = test_util::make_temp_dir("tiled_odd");
    // The zeros matter: the record makers write only some fields and rely on the rest being zero,
    // and put32 needs the string at full length.
    std::string bytes(LEVEL_BYTES, '\0');
    GetParam().make(&bytes);
    std::string grd = (dir / "odd.grd").string();
    ASSERT_TRUE(write_file(grd, bytes));
    round_trips(grd, bytes, dir, have("tiled"));
    // The skip comes after the checks, so a difference in grdc's own maps still fails the test
    // where Tiled is absent.
    if (!have("tiled"))
        GTEST_SKIP() << "tiled is not installed: grdc's own maps were checked, Tiled's saving was not";
}

// Names each case after its record, so that a single one can be picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Tiled, TiledOdd, ::testing::ValuesIn(odd_records),
                         [](const ::testing::TestParamInfo<OddRecord>& i) { return std::string(i.param.name); });

// Broken maps: each an edit of walk.txt as grdc writes it, refused with its place.
struct Broken {
    const char* name;
    const char* format;   // "tmx", "zlib" (a TMX of zlib data) or "tmj"
    const char* from;     // replaced (first occurrence) ...
    const char* to;       // ... by this
    // Looked for as a substring, so an entry may leave out the start of the message, as
    // "stretched" does with its layer.
    const char* says;     // what the error line holds after "FILE: "
};

// Must match grdc's output character for character, since the edits are found by plain text
// search. A tile object's y is its lower edge: 352 - 64 = 288 puts the hero's top in row 18, and x
// 48 is column 3.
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
    // Insert Tile centres the object on the cursor: a hero in the ground at once.
    {"hero_in_the_ground", "tmx", "x=\"48\" y=\"352\"", "x=\"48\" y=\"368\"",
     "layer 3 'figures', object 1 'hero' at pixel 48,368: the hero (2 x 4 cells) does not fit here: column 3, row 22 is "
     "solid (tile 1 grass); it needs free cells"},
    {"grandma_in_a_wall", "tmx", "gid=\"18\" x=\"224\"", "gid=\"18\" x=\"0\"",
     "object 3 'grandma' at pixel 0,352: the grandma (2 x 4 cells) does not fit here: column 0, row 18 is solid (tile 2 "
     "bluebrick)"},
    {"item_in_a_wall", "tmx", "gid=\"19\" x=\"128\"", "gid=\"19\" x=\"16\"",
     "object 2 'item' at pixel 16,336: the item does not fit here: column 1, row 20 is solid (tile 2 bluebrick)"},
    {"hero_past_the_first_view", "tmx", "x=\"48\" y=\"352\"", "x=\"480\" y=\"352\"",
     "object 1 'hero' at pixel 480,352: the hero (2 x 4 cells) starts outside the first view"},
    // Insert Tile names no object: the message names it by its figure.
    {"unnamed_off_the_grid", "tmx", "name=\"grandma\" type=\"grandma\" gid=\"18\" x=\"224\"", "gid=\"18\" x=\"226\"",
     "layer 3 'figures', object 3 (unnamed grandma) at pixel 226,352: off the grid"},
    {"grandma_tile_as_hero", "tmx", "type=\"grandma\"", "type=\"hero\"",
     "object 3 'grandma' at pixel 224,352: class 'hero' against its tile, the picture of a grandma"},
    {"figures_layer_offset", "tmx", "name=\"figures\" draworder=\"index\"", "name=\"figures\" offsetx=\"32\" draworder=\"index\"",
     "layer 3 'figures': the layer is offset by 32,0 pixels: Tiled draws it shifted, the game does not"},
    {"tiles_layer_offset", "tmx", "name=\"tiles\" width", "name=\"tiles\" offsety=\"-8\" width",
     "layer 1 'tiles': the layer is offset by 0,-8 pixels"},
    {"hidden_tiles", "tmx", "name=\"tiles\" width", "name=\"tiles\" visible=\"0\" width",
     "layer 1 'tiles': the tile layer is hidden: show it"},
    {"hidden_hero", "tmx", "name=\"hero\" type=\"hero\"", "name=\"hero\" type=\"hero\" visible=\"0\"",
     "map: no hero start: place the hero from the brambledash-figures tileset (object 1 'hero' at pixel 48,352 is hidden, "
     "and hidden figures are left out)"},
    {"hidden_figures_layer", "tmx", "name=\"figures\" draworder", "name=\"figures\" visible=\"0\" draworder",
     "map: no hero start"},
    {"template_not_beside", "tmx", "name=\"grandma\" type=\"grandma\" gid=\"18\"", "template=\"grandma.tx\"",
     "layer 3 'figures', object 3 (unnamed) at pixel 224,352: comes from template grandma.tx: detach it"},
    {"figures_aligned_top_left", "tmx", "firstgid=\"17\" source=",
     "firstgid=\"17\" name=\"brambledash-figures\" objectalignment=\"topleft\" embedded-from=",
     "tileset 'brambledash-figures' (first gid 17): object alignment 'topleft': Tiled then draws a figure off the cells"},
    // Tiled's New Map: 100 x 100 of 32 pixels.
    {"new_map_default", "tmx", "width=\"334\" height=\"24\" tilewidth=\"16\" tileheight=\"16\"",
     "width=\"100\" height=\"100\" tilewidth=\"32\" tileheight=\"32\"", "map: tiles of 32 x 32 pixels"},
    {"title_beyond_the_fonts", "tmx", "<property name=\"title\" value=\"Walk\" />", "<property name=\"title\" value=\"W\xc3\xa4lk\" />",
     "map property 'title', character 2: '\xc3\xa4' (U+00E4) is not drawn by the game's fonts"},
    {"title_control_byte", "tmx", "<property name=\"title\" value=\"Walk\" />", "<property name=\"title\" value=\"Wa&#9;lk\" />",
     "map property 'title', character 3: \\x09 is not drawn by the game's fonts"},
    {"json_template_not_beside", "tmj", "\"gid\": 18,", "\"template\": \"grandma.tx\",",
     "layer 3 'figures', object 3 'grandma' at pixel 224,352: comes from template grandma.tx: detach it"},
    {"json_hidden_tiles", "tmj", "\"visible\": true", "\"visible\": false", "layer 1 'tiles': the tile layer is hidden"},
    {"json_offset", "tmj", "\"x\": 0,", "\"offsetx\": 16, \"x\": 0,", "layer 1 'tiles': the layer is offset by 16,0 pixels"},
    {"json_xml_inside", "tmj", "{", "<?xml version=\"1.0\"?><map>",
     "this file holds a TMX map (XML): a JSON map is JSON: save a TMX map as .tmx"},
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

// Each case writes a good map from the same level, makes one text edit and builds the result.
// Because the good map comes from grdc itself, the edit is the only thing that can cause the
// refusal.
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
    // Catches an entry whose search text no longer occurs in what grdc writes; without a match
    // there is no position at which to make the edit.
    ASSERT_NE(at, std::string::npos) << "the map as written has no " << b.from;
    text.replace(at, strlen(b.from), b.to);
    std::string bad = (dir / (std::string(b.name) + (json ? ".tmj" : ".tmx"))).string(), err;
    ASSERT_TRUE(write_file(bad, text));
    int status = grdc("build " + q(bad) + " " + q((dir / "out.grd").string()), &err);
    // The status must be exactly 1, so a tool that crashes or cannot be started does not pass for
    // a refusal.
    EXPECT_EQ(status, 1) << err;
    // Position 0 means the message begins with the map's path; finding it further on is not
    // enough.
    EXPECT_EQ(err.find(bad + ": "), 0u) << err;
    EXPECT_NE(err.find(b.says), std::string::npos) << "wanted: " << b.says << "\ngot: " << err;
    // A refused map must leave no level file behind, not even a partial one.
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
    // Indexed by tile number, 1 for solid: tile 1 is usually solid and tile 3 is not.
    const int usual[TILE_SLOTS] = {0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    for (int t = 0; t < TILE_SLOTS; t++) {
        // The closing quote belongs to the search text, so that tile 1 does not match tile 10.
        size_t at = tsx.find("<tile id=\"" + std::to_string(t) + "\">");
        ASSERT_NE(at, std::string::npos) << "tile " << t;
        // The search below is held to this tile's own element; otherwise a missing flag could be
        // hidden by the same one on a later tile.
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
    // The raw string shows the file's own JSON escapes. Once they are undone, Tiled sees "/my
    // """levels"""/try.sh" as one argument: the outer quotes hold the blank, and three quotes in a
    // row stand for one literal quote in Qt's splitting.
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
    // The extension of the source's name decides how the place is told. For a Tiled map, cell 45
    // becomes column 1, row 21, and the pixel is her object's lower left corner: x is 1 * 16, y is
    // (21 + 4) * 16 = 400, as she is four rows tall. For a text level the bare cell number stays.
    const std::pair<const char*, const char*> cases[] = {
        {"walk.tmx", "walk.tmx: enemy 0 starts off the map or across a column's end (column 1, row 21, the object at pixel 16,400)"},
        {"walk.tmj", "walk.tmj: enemy 0 starts off the map or across a column's end (column 1, row 21, the object at pixel 16,400)"},
        {"walk.txt", "walk.txt: enemy 0 starts off the map or across a column's end (cell 45)"},
    };
    for (const auto& c : cases) {
        // The level is read from the one record in every case; the source only lends its name to
        // the report, and this test writes no walk.tmx or walk.tmj. Status 1 is expected because
        // the moved grandma is an error in the level.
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
    // The word serves both as grdc's command and as the file's extension.
    for (const char* format : {"tmx", "tmj"}) {
        std::string map = d + "/walk." + format;
        ASSERT_EQ(grdc(std::string(format) + " " + q(walk) + " " + q(map)), 0);
        ASSERT_EQ(grdc("text " + q(map) + " " + q(d + "/back.txt")), 0);
        // The text is built into a record again so that levels are compared by their bytes,
        // whatever the layout of the text.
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

// In the first entry only the hero's gid is left to tell what the object is. The last one replaces
// just the source attribute and the end of the tag, so the first gid written before it stays and
// the tile numbers in the map keep their meaning.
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
        // Each variant starts from the untouched map, so the edits do not add up.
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

namespace {

const std::string tiled_fixtures = std::string(BD_FIXTURES) + "/tiled";

// The cells of a record from the bytes of a level file.
int cell_solid(const std::string& b, int n)
{
    return static_cast<unsigned char>(b[MAP_AT + 8 * n + 4]);
}

// A map narrower than the record, as Tiled saves it (tests/fixtures/tiled/narrow.tmx, .tmj:
// 40 columns of open ground to the map's right end, its objects made by Insert Tile, unnamed):
// past the map's end every cell blocks, so the checker finds no pit or trap beyond it.
TEST(TiledNarrow, TheMapsEndIsAWall)
{
    fs::path dir = test_util::make_temp_dir("tiled_narrow");
    for (const char* name : {"narrow.tmx", "narrow.tmj"}) {
        const std::string map = tiled_fixtures + "/" + name, grd = (dir / "narrow.grd").string();
        std::string err;
        ASSERT_EQ(grdc("build " + q(map) + " " + q(grd), &err), 0) << err;
        const std::string b = read_file(grd);
        ASSERT_EQ(b.size(), static_cast<size_t>(LEVEL_BYTES));
        int open_past = 0;
        for (int n = 40 * COLUMN_CELLS; n < MAP_CELLS; n++)
            open_past += cell_solid(b, n) == 0;
        EXPECT_EQ(open_past, 0) << name << ": cells past column 39 that do not block";
        EXPECT_EQ(cell_solid(b, 39 * COLUMN_CELLS + 21), 0) << name << ": the sky of the last column";
        EXPECT_NE(cell_solid(b, 39 * COLUMN_CELLS + 22), 0) << name << ": the ground of the last column";
        EXPECT_EQ(test_util::run_tool(q(tools + "/lvlcheck") + " --brief --source " + name + " " + q(grd), nullptr, &err), 0)
            << name << ": " << err;
    }
}

// An object made from a template takes its tile, class and size from it: the level is the one
// whose grandma is placed by hand. Without the template beside the map it is refused by name.
TEST(TiledTemplate, ObjectTakesItsTemplate)
{
    fs::path dir = test_util::make_temp_dir("tiled_template");
    std::string err;
    const std::string want = built(tiled_fixtures + "/narrow.tmx", dir);
    for (const char* name : {"templated.tmx", "templated.tmj"}) {
        EXPECT_EQ(built(tiled_fixtures + "/" + name, dir), want) << name;
        fs::copy_file(tiled_fixtures + "/" + name, dir / name);
        std::string alone = (dir / name).string();
        EXPECT_EQ(grdc("build " + q(alone) + " " + q((dir / "t.grd").string()), &err), 1);
        EXPECT_NE(err.find(alone + ": layer 3 'figures', object 3 (unnamed) at pixel 224,352: comes from template "
                                   "grandma.tx: detach it"),
                  std::string::npos)
            << err;
    }
}

// The kit's tilesets as a designer may change them in Tiled: each change that makes Tiled draw
// the level elsewhere than the game is refused, naming the tileset.
TEST(TiledKitEdits, DrawingChangesAreRefused)
{
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* says;
    } edits[] = {
        {"brambledash-figures.tsx", "columns=\"0\">", "columns=\"0\" objectalignment=\"topleft\">",
         "tileset 'brambledash-figures' (first gid 17): object alignment 'topleft'"},
        {"brambledash-figures.tsx", "columns=\"0\">", "columns=\"0\">\n <tileoffset x=\"0\" y=\"8\"/>",
         "tileset 'brambledash-figures' (first gid 17): a tile offset of 0,8 pixels"},
        {"brambledash-tiles.tsx", "columns=\"16\">", "columns=\"16\">\n <tileoffset x=\"4\" y=\"0\"/>",
         "tileset 'brambledash-tiles' (first gid 1): a tile offset of 4,0 pixels"},
        {"brambledash-figures.tsx", "<tile id=\"1\" type=\"grandma\">", "<tile id=\"1\" type=\"hero\">",
         "tileset 'brambledash-figures' (first gid 17), tile 1 (grandma): class 'hero' against its "
         "picture, a grandma"},
    };
    fs::path dir = test_util::make_temp_dir("tiled_kit_edits");
    std::string walk = std::string(BD_FIXTURES) + "/levels/walk.txt", err;
    for (const auto& e : edits) {
        fs::remove_all(dir / "kit");
        fs::create_directory(dir / "kit");
        for (const char* f : {"brambledash-tiles.tsx", "brambledash-figures.tsx", "brambledash-solid.tsx"})
            fs::copy_file(kit + "/" + f, dir / "kit" / f);
        std::string tsx = read_file((dir / "kit" / e.file).string());
        size_t at = tsx.find(e.from);
        ASSERT_NE(at, std::string::npos) << e.file << " has no " << e.from;
        for (const char* format : {"tmx", "tmj"}) {
            const std::string map = (dir / (std::string("walk.") + format)).string();
            ASSERT_EQ(grdc(std::string(format) + " " + q(walk) + " " + q(map) + " --kit " + q((dir / "kit").string())), 0);
            EXPECT_EQ(grdc("build " + q(map) + " " + q((dir / "w.grd").string()), &err), 0) << err;
            std::string edited = tsx;
            edited.replace(at, strlen(e.from), e.to);
            ASSERT_TRUE(write_file((dir / "kit" / e.file).string(), edited));
            EXPECT_EQ(grdc("build " + q(map) + " " + q((dir / "w.grd").string()), &err), 1);
            EXPECT_NE(err.find(map + ": " + e.says), std::string::npos) << "wanted: " << e.says << "\ngot: " << err;
            ASSERT_TRUE(write_file((dir / "kit" / e.file).string(), tsx));
        }
    }
}

// A map's size, orientation and tile size are told before its layer data is read: a map far
// larger than a level gets the size message, not one about its data.
TEST(TiledFrame, SizeIsToldBeforeTheData)
{
    fs::path dir = test_util::make_temp_dir("tiled_frame");
    const struct {
        int width, height, tile;
        const char* says;
    } cases[] = {
        {100, 100, 32, "map: tiles of 32 x 32 pixels: Brambledash tiles are 16 x 16"},
        {400, 24, 16, "map: the map is 400 x 24 tiles: a level is 24 rows and 1 to 334 columns"},
        {335, 24, 16, "map: the map is 335 x 24 tiles"},
    };
    for (const auto& c : cases) {
        std::string data;
        for (int i = 0; i < c.width * c.height; i++)
            data += i ? ",1" : "1";
        const std::string w = std::to_string(c.width), h = std::to_string(c.height), t = std::to_string(c.tile);
        const std::string tmx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" "
                                "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + w + "\" height=\"" + h +
                                "\" tilewidth=\"" + t + "\" tileheight=\"" + t + "\" infinite=\"0\">\n"
                                " <tileset firstgid=\"1\" source=\"brambledash-tiles.tsx\"/>\n"
                                " <layer id=\"1\" name=\"tiles\" width=\"" + w + "\" height=\"" + h +
                                "\">\n  <data encoding=\"csv\">\n" + data + "\n</data>\n </layer>\n</map>\n";
        const std::string json = "{ \"type\": \"map\", \"orientation\": \"orthogonal\", \"width\": " + w + ", \"height\": " + h +
                                 ", \"tilewidth\": " + t + ", \"tileheight\": " + t +
                                 ", \"layers\": [{\"id\": 1, \"name\": \"tiles\", \"type\": \"tilelayer\", \"width\": " + w +
                                 ", \"height\": " + h + ", \"data\": [" + data + "]}]}";
        for (const auto& m : {std::make_pair(".tmx", tmx), std::make_pair(".tmj", json)}) {
            const std::string path = (dir / ("map" + w + m.first)).string();
            ASSERT_TRUE(write_file(path, m.second));
            std::string err;
            EXPECT_EQ(grdc("build " + q(path) + " " + q((dir / "m.grd").string()), &err), 1);
            EXPECT_NE(err.find(path + ": " + c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << err;
        }
    }
}

// A JSON file of brackets nested far deeper than any map is refused before nlohmann builds it.
TEST(TiledJson, NestingIsBounded)
{
    fs::path dir = test_util::make_temp_dir("tiled_nesting");
    const std::string path = (dir / "deep.tmj").string();
    ASSERT_TRUE(write_file(path, std::string(100000, '[') + std::string(100000, ']')));
    std::string err;
    EXPECT_EQ(grdc("build " + q(path) + " " + q((dir / "d.grd").string()), &err), 1);
    EXPECT_NE(err.find(path + ": map: not a Tiled JSON map: lists and objects nested more than 64 deep"), std::string::npos) << err;
}

// What Tiled 1.8 and 1.10 write and grdc takes as it takes the TMX form: class-typed and
// unknown custom properties are ignored; a hidden grandma is left out, as Tiled shows her.
TEST(TiledJson, ClassPropertiesAreIgnored)
{
    fs::path dir = test_util::make_temp_dir("tiled_json_class");
    std::string walk = std::string(BD_FIXTURES) + "/levels/walk.txt", d = dir.string();
    ASSERT_EQ(grdc("build " + q(walk) + " " + q(d + "/walk.grd")), 0);
    ASSERT_EQ(grdc("tmj " + q(walk) + " " + q(d + "/walk.tmj")), 0);
    std::string text = read_file(d + "/walk.tmj");
    const std::string props = "\"properties\": [";
    size_t at = text.find(props);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + props.size(), "{\"name\": \"look\", \"propertytype\": \"Look\", \"type\": \"class\", \"value\": "
                                   "{\"sky\": {\"deep\": [1, 2]}}}, {\"name\": \"note\", \"type\": \"string\", \"value\": null},");
    ASSERT_TRUE(write_file(d + "/class.tmj", text));
    EXPECT_EQ(built(d + "/class.tmj", dir), read_file(d + "/walk.grd"));

    std::string hidden = read_file(d + "/walk.tmj");
    at = hidden.find("\"name\": \"grandma\"");
    ASSERT_NE(at, std::string::npos);
    at = hidden.find("\"visible\": true", at);
    hidden.replace(at, strlen("\"visible\": true"), "\"visible\": false");
    ASSERT_TRUE(write_file(d + "/hidden.tmj", hidden));
    const std::string b = built(d + "/hidden.tmj", dir);
    ASSERT_EQ(b.size(), static_cast<size_t>(LEVEL_BYTES));
    for (int i = 0; i < EVIL_SLOTS; i++)
        EXPECT_EQ(b.substr(EVIL_START_AT + 4 * i, 4), std::string(4, '\0')) << "enemy slot " << i;
}

// Files are told apart by their content: a map under another name, or a map of one format
// named as the other, is refused saying what it holds; --kit must name the kit.
TEST(TiledFiles, ContentDecidesAndIsSaid)
{
    fs::path dir = test_util::make_temp_dir("tiled_files");
    std::string walk = std::string(BD_FIXTURES) + "/levels/walk.txt", d = dir.string(), err;
    ASSERT_EQ(grdc("tmx " + q(walk) + " " + q(d + "/walk.tmx")), 0);
    ASSERT_EQ(grdc("tmj " + q(walk) + " " + q(d + "/walk.tmj")), 0);
    fs::copy_file(d + "/walk.tmx", d + "/walk.xml");
    fs::copy_file(d + "/walk.tmx", d + "/xml.tmj");
    fs::copy_file(d + "/walk.tmj", d + "/json.tmx");
    fs::copy_file(d + "/walk.tmj", d + "/walk2.txt");
    const struct {
        const char* cmd;
        const char* file;
        const char* says;
    } cases[] = {
        {"build", "walk.xml", "this file holds a TMX map (XML): a level text is not; name a Tiled map .tmx (XML) or .tmj (JSON)"},
        {"build", "xml.tmj", "this file holds a TMX map (XML): a JSON map is JSON: save a TMX map as .tmx"},
        {"build", "json.tmx", "this file holds a Tiled JSON map: a TMX map is XML: save a JSON map as .tmj"},
        {"build", "walk2.txt", "this file holds a Tiled JSON map: a level text is not"},
        {"text", "walk.xml", "this file holds a TMX map (XML): name a Tiled map .tmx (XML) or .tmj (JSON)"},
    };
    for (const auto& c : cases) {
        const std::string in = d + "/" + c.file;
        EXPECT_EQ(grdc(std::string(c.cmd) + " " + q(in) + " " + q(d + "/out")), 1) << c.file;
        EXPECT_EQ(grdc(std::string(c.cmd) + " " + q(in) + " " + q(d + "/out"), &err), 1);
        EXPECT_NE(err.find(in + ": " + c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << err;
        EXPECT_FALSE(fs::exists(d + "/out")) << c.file;
    }
    EXPECT_EQ(grdc("tmx " + q(walk) + " " + q(d + "/k.tmx") + " --kit " + q(d + "/nowhere"), &err), 1);
    // The option's word is shown as messages show bytes beyond ASCII.
    EXPECT_NE(err.find("--kit " + text_visible(d) + "/nowhere: not the Tiled kit's folder (no brambledash-tiles.tsx there)"),
              std::string::npos) << err;
    EXPECT_FALSE(fs::exists(d + "/k.tmx"));
    EXPECT_EQ(grdc("tmx " + q(walk) + " " + q(d + "/k.tmx") + " --kit " + q(kit), &err), 0) << err;
}

// F5 (the kit project's command) on a map that was never saved, and on the build's own copy
// of a shipped level: try-level says why and where to save, before it builds anything.
TEST(TiledTry, RefusesWhatCannotBeKept)
{
    const std::string script = std::string(BD_SOURCE_DIR) + "/scripts/try-level.sh";
    const std::string build = fs::path(game).parent_path().string();
    const std::string env = "BD_BUILD=" + q(build) + " TRY_LEVEL_BUILT=1 bash " + q(script) + " ";
    std::string err;
    EXPECT_EQ(test_util::run_tool(env + "''", nullptr, &err), 2);
    EXPECT_NE(err.find("try-level: the map has no file yet: save it (File > Save As) outside the build folder"),
              std::string::npos) << err;
    // The project panel lists the level sources, not the kit whose maps the build rewrites.
    const std::string project = read_file(kit + "/brambledash.tiled-project");
    EXPECT_NE(project.find("\"folders\": [\n        \"" + std::string(BD_SOURCE_DIR) + "/assets/levels\"\n    ]"),
              std::string::npos) << project;
    const std::string copy = kit + "/levels/level/level1.tmx";
    ASSERT_TRUE(fs::exists(copy)) << "the build makes the kit's maps (target tiled_kit)";
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none) << copy << " is writable";
    EXPECT_EQ(test_util::run_tool(env + q(copy), nullptr, &err), 1);
    EXPECT_NE(err.find(copy + " is the build's copy of a shipped level, written again by every build: save your map "
                              "outside"),
              std::string::npos) << err;
}

}  // namespace

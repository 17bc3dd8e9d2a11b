// grdc, the level compiler: text to .grd bytes, any .grd back to text exactly, and the
// line:column of each bad input. The tests run the built tool.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "level.h"
#include "test_util.h"

namespace {

// Runs the built tool as a separate process and judges it by exit status, error text and the files
// it leaves. Level texts come from base_rows, put and make_text, raw records from odd_record and
// put_le32; both pass through grdc by way of files on disk, and le32 reads the resulting bytes at
// the fixed offsets below. A round trip runs 'text' and then 'build' and compares the last file
// with the first record. The offsets are plain numbers, so a tool that moves a field fails here.
// The tests use different file names and need no order among themselves.
constexpr int EVIL_START_AT = 256;
// Fifty enemy slots of four bytes come first: 256 + 50 * 4 = 456. The hero's single number then
// puts the map at 460.
constexpr int HERO_START_AT = 456;
constexpr int MAP_AT = 460;
// 8000 cells of eight bytes follow the hero: 460 + 8000 * 8 = 64460. A cell is four bytes of tile,
// one of solid and three reserved.
constexpr int ITEMS_AT = 64460;
constexpr int ROWS = COLUMN_CELLS;

// Names are fixed, so a later run meets the files of an earlier one. A new test needs names that
// no other test here uses.
std::string tmp(const std::string& name)
{
    return std::string(BD_TMP) + "/grdc_" + name;
}

using test_util::read_file;
using test_util::write_file;
// A path as one word of the grdc command line.
std::string Q(const std::string& path)
{
    return test_util::shell_word(path);
}

// Runs grdc with args; its error stream goes to err. Gives the exit status.
int grdc(const std::string& args, std::string* err = nullptr)
{
    // Only the tool's own path is quoted here; args goes to the command line as it is, so callers
    // must pass each path through Q.
    return test_util::run_tool(Q(std::string(BD_TOOLS_DIR) + "/grdc") + " " + args, nullptr, err);
}

// Puts the number together byte by byte, so the host's byte order and alignment do not matter. The
// caller must make sure that at + 3 lies inside b, since the index is not checked.
int32_t le32(const std::string& b, size_t at)
{
    uint32_t u = 0;
    // Without the step through unsigned char a byte such as 0xFE could be sign-extended and set
    // the higher bits too. The bytes FE FF FF FF give 0xFFFFFFFE, which is -2.
    for (int i = 0; i < 4; i++)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// The inverse of le32. It overwrites four bytes in place and never grows the string, so b must
// already reach past at + 3.
void put_le32(std::string* b, size_t at, int32_t v)
{
    // Shifting the unsigned value keeps negative numbers well defined: INT_MIN is stored as 00 00
    // 00 80.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++)
        (*b)[at + i] = static_cast<char>(u >> (8 * i));
}

// A small valid level: a wall in column 0, ground in rows 20 to 23 of ten columns, the hero
// standing at row 16 of column 1.
std::vector<std::string> base_rows()
{
    std::vector<std::string> rows(ROWS);
    for (int r = 0; r < ROWS; r++)
        rows[r] = r < 20 ? "#........." : "##########";
    // The hero is two cells wide and four high, so from row 16 it fills rows 16 to 19 and stands
    // right on the ground of row 20.
    rows[16][1] = 'H';
    return rows;
}

// Sets one map character and lengthens a row that is too short with '.', so column 30 of a
// ten-character row makes it 31 long. Only that row grows, which leaves the rows uneven; r must be
// an existing row.
void put(std::vector<std::string>* rows, int r, int c, char ch)
{
    std::string& row = (*rows)[r];
    if (static_cast<int>(row.size()) <= c)
        row.resize(c + 1, '.');
    row[c] = ch;
}

// Lines 1 to 7 are the header below, row r of the map is line 8 + r, "end" line 32 and
// the tail starts at line 33.
std::string make_text(const std::vector<std::string>& rows, const std::string& tail = "",
                      const std::string& first = "name E")
{
    // The expected positions in the tests count on these seven header lines, so first must stay a
    // single line without its newline. A tail, if given, brings its own newlines.
    std::string t = first + "\ntile . 3 0\ntile # 4 1\nhero H 3\nenemy X 3\nitem * 3\nmap\n";
    for (const std::string& r : rows)
        t += r + "\n";
    return t + "end\n" + tail;
}

// Places enemies and items so that text order and cell order differ, checks the record field by
// field, then takes it to text and back.
TEST(Grdc, BuildWritesTheLittleEndianRecord)
{
    std::vector<std::string> rows = base_rows();
    put(&rows, 2, 7, 'X');   // cell 170, first in the text
    put(&rows, 16, 4, 'X');  // cell 112, first in cell order
    put(&rows, 10, 8, '*');  // cell 202
    put(&rows, 18, 3, '*');  // cell 90
    // Map rows reach only 333 * 24 = 7992 cells, so cell 7999 can be set by a 'cell' line alone.
    // The doubled backslashes are for C++: the tool reads \x41 as 'A' and a pair of backslashes as
    // one.
    std::string text = make_text(rows, "cell 7999 -2 7\nreserved 5 1 2 255\n", "name Test \\x41\\\\ end");
    write_file(tmp("small.txt"), text);
    std::string err;
    ASSERT_EQ(grdc("build " + Q(tmp("small.txt")) + " " + Q(tmp("small.grd")), &err), 0) << err;
    std::string b = read_file(tmp("small.grd"));
    ASSERT_EQ(b.size(), static_cast<size_t>(LEVEL_BYTES));

    EXPECT_STREQ(b.c_str(), "Test A\\ end");
    // A cell's number is column * 24 + row, so the X at row 16, column 4 is 4 * 24 + 16 = 112. It
    // takes slot 0 although the X of cell 170 stands on an earlier text line.
    EXPECT_EQ(le32(b, EVIL_START_AT), 112);
    EXPECT_EQ(le32(b, EVIL_START_AT + 4), 170);
    // Zero marks an unused enemy slot.
    EXPECT_EQ(le32(b, EVIL_START_AT + 8), 0);
    EXPECT_EQ(le32(b, HERO_START_AT), 1 * ROWS + 16);
    EXPECT_EQ(le32(b, MAP_AT + 8 * 0), 4);      // the wall
    EXPECT_EQ(b[MAP_AT + 8 * 0 + 4], 1);
    // Cell 1 is row 1 of column 0, still the wall. Were cells numbered along the rows, it would be
    // sky.
    EXPECT_EQ(le32(b, MAP_AT + 8 * 1), 4);
    EXPECT_EQ(le32(b, MAP_AT + 8 * 25), 3);     // sky, passable
    EXPECT_EQ(b[MAP_AT + 8 * 25 + 4], 0);
    EXPECT_EQ(le32(b, MAP_AT + 8 * 170), 3);    // a marker cell is its tile, passable
    EXPECT_EQ(b[MAP_AT + 8 * 170 + 4], 0);
    // Cell 300 is column 12, row 12, and the rows are ten characters wide.
    EXPECT_EQ(le32(b, MAP_AT + 8 * 300), 0);    // past the rows' ends: tile 0, passable
    EXPECT_EQ(b[MAP_AT + 8 * 300 + 4], 0);
    EXPECT_EQ(le32(b, MAP_AT + 8 * 7999), -2);
    EXPECT_EQ(b[MAP_AT + 8 * 7999 + 4], 7);
    // The reserved bytes start at offset 5 of a cell, after the four tile bytes and the solid
    // byte.
    EXPECT_EQ(b.substr(MAP_AT + 8 * 5 + 5, 3), std::string("\x01\x02\xff", 3));
    // An item slot is two numbers, the cell and then the kind; the '*' marker gives kind 1.
    EXPECT_EQ(le32(b, ITEMS_AT), 90);
    EXPECT_EQ(le32(b, ITEMS_AT + 4), 1);
    EXPECT_EQ(le32(b, ITEMS_AT + 8), 202);
    EXPECT_EQ(le32(b, ITEMS_AT + 12), 1);
    EXPECT_EQ(le32(b, ITEMS_AT + 16), 0);

    // Back to text and again to bytes: the same file, and a text that is stable.
    ASSERT_EQ(grdc("text " + Q(tmp("small.grd")) + " " + Q(tmp("small2.txt")), &err), 0) << err;
    ASSERT_EQ(grdc("build " + Q(tmp("small2.txt")) + " " + Q(tmp("small2.grd")), &err), 0) << err;
    EXPECT_EQ(read_file(tmp("small2.grd")), b);
    ASSERT_EQ(grdc("text " + Q(tmp("small2.grd")) + " " + Q(tmp("small3.txt")), &err), 0) << err;
    // The first text from the tool is the reference, not the handwritten one, whose spelling of
    // the same level may differ.
    EXPECT_EQ(read_file(tmp("small3.txt")), read_file(tmp("small2.txt")));
    EXPECT_EQ(read_file(tmp("small2.txt")).find("enemy-slot"), std::string::npos);  // markers again
}

// A record that no small legend can show: many tiles, odd solids, reserved bytes, a title
// with bytes after its end, out-of-order and off-map enemy starts, odd item slots.
std::string odd_record()
{
    std::string b(LEVEL_BYTES, '\0');
    const char name[] = "Odd\0tail";
    // sizeof counts the inner NUL and the closing one, so nine bytes are copied and "tail" lands
    // behind the title's end.
    memcpy(&b[0], name, sizeof name);
    b[LEVEL_NAME - 1] = '\xff';
    // Holds empty slots between used ones, cells beyond both ends of the map and one cell twice,
    // so neither sorting nor dropping slots would give the same bytes back.
    const int32_t starts[] = {0, 9000, -7, 0, 500, 500, 1};
    for (size_t i = 0; i < sizeof starts / sizeof starts[0]; i++)
        put_le32(&b, EVIL_START_AT + 4 * i, starts[i]);
    // The last cell of the first view, 29 * 24 + 23. One more and 'build' would refuse the text
    // made from this record.
    put_le32(&b, HERO_START_AT, 719);
    for (int n = 0; n < MAP_CELLS; n++) {
        // Each third cell gets a tile from -20 to 277, so cell 3 holds 111 - 20 = 91; the others
        // hold 3. Cells 40 and 41 then take the two extremes of the number range.
        int32_t tile = n % 3 ? 3 : (n * 37) % 300 - 20;
        if (n == 40)
            tile = INT_MIN;
        if (n == 41)
            tile = INT_MAX;
        put_le32(&b, MAP_AT + 8 * n, tile);
        // The test for 7 comes first, so cell 77, a multiple of both, gets 255 and not 2.
        b[MAP_AT + 8 * n + 4] = static_cast<char>(n % 7 == 0 ? 255 : n % 11 == 0 ? 2 : 0);
        if (n % 13 == 0)
            b[MAP_AT + 8 * n + 5 + n % 3] = static_cast<char>(n);
    }
    // Pairs of cell and kind, among them a kind without a cell, a cell before the map and the
    // map's last cell.
    const int32_t items[][2] = {{0, 0}, {5, 3}, {-1, 0}, {7999, 1}, {0, 1}};
    for (size_t i = 0; i < sizeof items / sizeof items[0]; i++) {
        put_le32(&b, ITEMS_AT + 8 * i, items[i][0]);
        put_le32(&b, ITEMS_AT + 8 * i + 4, items[i][1]);
    }
    return b;
}

TEST(Grdc, AnyRecordRoundTripsExactly)
{
    // The odd record, and titles whose spaces at either end, backslashes and control bytes
    // must come back through the text's escapes.
    std::vector<std::string> records = {odd_record()};
    // A raw newline would split the title's text line, and spaces at its ends are easily lost in
    // reading.
    for (const char* title : {" Spaced \\ title ", "\x1b[31m\x01", "two\nlines", " "}) {
        std::string b(LEVEL_BYTES, '\0');
        memcpy(&b[0], title, strlen(title));
        records.push_back(b);
    }
    for (const std::string& b : records) {
        SCOPED_TRACE(b.substr(0, 16));
        write_file(tmp("odd.grd"), b);
        std::string err;
        ASSERT_EQ(grdc("text " + Q(tmp("odd.grd")) + " " + Q(tmp("odd.txt")), &err), 0) << err;
        ASSERT_EQ(grdc("build " + Q(tmp("odd.txt")) + " " + Q(tmp("odd2.grd")), &err), 0) << err;
        std::string back = read_file(tmp("odd2.grd"));
        // The size must match first, or the loop below could read past the end of back. Comparing
        // byte by byte names the first differing offset instead of printing two whole records.
        ASSERT_EQ(back.size(), b.size());
        for (size_t i = 0; i < b.size(); i++)
            ASSERT_EQ(back[i], b[i]) << "byte " << i;
    }
}

TEST(Grdc, TileFifteenBuildsWithAWarning)
{
    std::vector<std::string> rows = base_rows();
    put(&rows, 5, 4, 'Z');  // cell 101
    put(&rows, 12, 6, 'Y');  // cell 156
    // Both characters are defined after the map that uses them, so a legend line may follow the
    // map.
    write_file(tmp("t15.txt"), make_text(rows, "tile Z 15 1\nitem Y 15\n"));
    std::string err;
    ASSERT_EQ(grdc("build " + Q(tmp("t15.txt")) + " " + Q(tmp("t15.grd")), &err), 0) << err;
    // The whole error stream is compared: one warning for each legend line, in file order, each
    // pointing at the tile number in column 8. The build still succeeds.
    EXPECT_EQ(err, tmp("t15.txt") + ":33:8: warning: tile 15 has no picture: the background shows through it\n" +
                       tmp("t15.txt") + ":34:8: warning: tile 15 has no picture: the background shows through it\n");
    std::string b = read_file(tmp("t15.grd"));
    ASSERT_EQ(b.size(), static_cast<size_t>(LEVEL_BYTES));
    EXPECT_EQ(le32(b, MAP_AT + 8 * 101), 15);
    EXPECT_EQ(b[MAP_AT + 8 * 101 + 4], 1);
    EXPECT_EQ(le32(b, MAP_AT + 8 * 156), 15);
    EXPECT_EQ(le32(b, ITEMS_AT), 156);
}

TEST(Grdc, TilesOutsideTheSlotsDecompileToCellLines)
{
    // The hero's cell, an item's cell and a plain cell hold tiles no legend line may name:
    // the text keeps them byte for byte with 'cell', 'start' and 'item-slot' lines.
    std::vector<std::string> rows = base_rows();
    put(&rows, 18, 3, '*');
    write_file(tmp("oddtile.txt"), make_text(rows));
    std::string err;
    ASSERT_EQ(grdc("build " + Q(tmp("oddtile.txt")) + " " + Q(tmp("oddtile.grd")), &err), 0) << err;
    std::string b = read_file(tmp("oddtile.grd"));
    // Patched in the bytes, because a text naming these tiles in its legend would be refused.
    put_le32(&b, MAP_AT + 8 * (1 * ROWS + 16), 40);  // the hero's cell
    put_le32(&b, MAP_AT + 8 * (3 * ROWS + 18), -3);  // the item's cell
    put_le32(&b, MAP_AT + 8 * (5 * ROWS + 2), 16);
    write_file(tmp("oddtile.grd"), b);
    ASSERT_EQ(grdc("text " + Q(tmp("oddtile.grd")) + " " + Q(tmp("oddtile2.txt")), &err), 0) << err;
    std::string text = read_file(tmp("oddtile2.txt"));
    // This 40 is the hero's cell, 1 * 24 + 16, and not the tile 40 that was stored there.
    EXPECT_NE(text.find("\nstart 40\n"), std::string::npos) << text;
    // The values are slot, cell and kind: slot 0, cell 3 * 24 + 18 = 90, kind 1.
    EXPECT_NE(text.find("\nitem-slot 0 90 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncell 122 16 0\n"), std::string::npos) << text;
    ASSERT_EQ(grdc("build " + Q(tmp("oddtile2.txt")) + " " + Q(tmp("oddtile2.grd")), &err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(tmp("oddtile2.grd")), b);
}

TEST(Grdc, ShortFileReadsAsTheGameReadsIt)
{
    // The record stops after the first map cell, leaving out the rest of the map and all the
    // items.
    std::string b(MAP_AT + 8, '\0');
    b[0] = 'S';
    put_le32(&b, HERO_START_AT, 2 * ROWS + 3);
    write_file(tmp("short.grd"), b);
    std::string err;
    ASSERT_EQ(grdc("text " + Q(tmp("short.grd")) + " " + Q(tmp("short.txt")), &err), 0) << err;
    ASSERT_EQ(grdc("build " + Q(tmp("short.txt")) + " " + Q(tmp("short2.grd")), &err), 0) << err;
    // The expected result is the short record filled up with zeros, so missing bytes must count as
    // zero.
    b.resize(LEVEL_BYTES, '\0');
    EXPECT_EQ(read_file(tmp("short2.grd")), b);
}

// 'text' must accept a record that 'build' refuses, so that a faulty level can still be read and
// mended. Cell 5000 is column 208, far right of the 30 columns of the first view.
TEST(Grdc, HeroOutsideTheFirstViewDecompilesButDoesNotBuild)
{
    std::string b(LEVEL_BYTES, '\0');
    put_le32(&b, HERO_START_AT, 5000);
    write_file(tmp("far.grd"), b);
    std::string err;
    ASSERT_EQ(grdc("text " + Q(tmp("far.grd")) + " " + Q(tmp("far.txt")), &err), 0) << err;
    EXPECT_NE(read_file(tmp("far.txt")).find("start 5000"), std::string::npos);
    EXPECT_EQ(grdc("build " + Q(tmp("far.txt")) + " " + Q(tmp("far2.grd")), &err), 1);
    EXPECT_NE(err.find("hero start outside the first view (0..719)"), std::string::npos) << err;
}

TEST(Grdc, ShippedLevelsRoundTripAsReadableText)
{
    const char* sets[] = {"level", "Tarnwick/level"};
    for (const char* set : sets)
        for (int n = 1; n <= 8; n++) {
            std::string grd = std::string(BD_GAME_DIR) + "/" + set + "/level" + std::to_string(n) + ".grd";
            std::string b = read_file(grd);
            ASSERT_EQ(b.size(), static_cast<size_t>(LEVEL_BYTES)) << grd;
            std::string err;
            ASSERT_EQ(grdc("text " + Q(grd) + " " + Q(tmp("ship.txt")), &err), 0) << err;
            std::string text = read_file(tmp("ship.txt"));
            // These lines are what the tool falls back on when legend and markers cannot express
            // something. The piece "-slot " covers both enemy and item slots.
            for (const char* fallback : {"\ncell ", "\nstart ", "-slot ", "\nreserved "})
                EXPECT_EQ(text.find(fallback), std::string::npos) << grd << " needs " << fallback;
            ASSERT_EQ(grdc("build " + Q(tmp("ship.txt")) + " " + Q(tmp("ship.grd")), &err), 0) << err;
            EXPECT_EQ(read_file(tmp("ship.grd")), b) << grd;
        }
}

TEST(Grdc, CommandLineMistakes)
{
    std::string err;
    // Status 2 stands for a wrong command line, status 1 for a file that cannot be read or built.
    EXPECT_EQ(grdc("", &err), 2);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_EQ(grdc("compile a b", &err), 2);
    EXPECT_EQ(grdc("build " + Q(tmp("missing.txt")) + " " + Q(tmp("missing.grd")), &err), 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

struct BadInput {
    const char* what;
    // A std::string and not a char pointer, because one case carries a NUL inside its text.
    std::string text;
    const char* where;    // LINE:COL
    const char* message;  // part of the message
};

std::vector<BadInput> bad_inputs()
{
    std::vector<BadInput> v;
    std::vector<std::string> r;

    r = base_rows(); put(&r, 3, 3, 'Q');
    v.push_back({"unknown character", make_text(r), "11:4", "unknown character 'Q'"});
    r = base_rows(); r[4] += '\t';
    v.push_back({"tab in the map", make_text(r), "12:11", "unknown character (byte 9)"});
    // One '#' and 333 dots make 334 columns, one too many, and the position is that of the first
    // character over the limit.
    r = base_rows(); r[5] = "#" + std::string(333, '.');
    v.push_back({"row too wide", make_text(r), "13:334", "wider than 333 columns"});
    r = base_rows(); r.push_back("#");
    v.push_back({"25 rows", make_text(r), "32:1", "more than 24 map rows"});
    r = base_rows(); r[16][1] = '.';
    v.push_back({"no hero", make_text(r), "7:1", "no hero start"});
    // Column 30, row 10 is cell 730, past 719. In the next case column 29 gives 706, which is
    // inside, but the hero's second column is not.
    r = base_rows(); r[16][1] = '.'; put(&r, 10, 30, 'H');
    v.push_back({"hero past the view", make_text(r), "18:31", "outside the first view (0..719)"});
    r = base_rows(); r[16][1] = '.'; put(&r, 10, 29, 'H');
    v.push_back({"hero half out of the view", make_text(r), "18:30", "hero (2 x 4 cells) does not fit"});
    r = base_rows(); r[16][1] = '.'; put(&r, 19, 1, 'H');
    v.push_back({"hero in the ground", make_text(r), "27:2", "hero (2 x 4 cells) does not fit"});
    // The marker on the earlier line is the one called second: markers are taken in cell order,
    // and cell 40 in column 1 comes before cell 124 in column 5.
    r = base_rows(); put(&r, 4, 5, 'H');
    v.push_back({"two heroes", make_text(r), "12:6", "a second hero start (the first is at 24:2)"});
    r = base_rows();
    for (int i = 0; i < 51; i++)
        put(&r, 0, 2 + 2 * i, 'X');
    v.push_back({"51 enemies", make_text(r), "8:103", "more than 50 enemies"});
    r = base_rows();
    for (int i = 0; i < 51; i++)
        put(&r, 1, 1 + i, '*');
    v.push_back({"51 items", make_text(r), "9:52", "more than 50 items"});
    r = base_rows(); put(&r, 18, 3, 'X');
    v.push_back({"enemy in the ground", make_text(r), "26:4", "enemy (2 x 4 cells) does not fit"});
    // An enemy in cell 0 would be stored as 0, the same as an empty slot.
    r = base_rows(); put(&r, 0, 0, 'X');
    v.push_back({"enemy in cell 0", make_text(r), "8:1", "an enemy cannot start in cell 0"});
    // The marker is removed so that the range of 'start' is tested, not the clash of the two ways
    // to place the hero.
    r = base_rows(); r[16][1] = '.';
    v.push_back({"start past the view", make_text(r, "start 720\n"), "33:7", "outside the first view (0..719)"});
    r = base_rows();
    v.push_back({"start and marker", make_text(r, "start 5\n"), "33:1", "both on the map and by 'start'"});
    v.push_back({"unknown directive", make_text(base_rows(), "colour 3\n"), "33:1", "unknown directive 'colour'"});
    v.push_back({"solid too big", make_text(base_rows(), "tile Z 3 256\n"), "33:10", "not a number from 0 to 255"});
    v.push_back({"tile not a number", make_text(base_rows(), "tile Z 3x 1\n"), "33:8", "'3x' is not a number"});
    // The length 12 keeps the text from ending at the NUL. A parser that stops at a NUL would take
    // this value for a plain 3.
    v.push_back({"NUL in a number", make_text(base_rows(), std::string("tile Z 3\0 1\n", 12)), "33:8",
                 "is not a number from"});
    // The missing value is reported one column past the end of the eight-character line.
    v.push_back({"missing value", make_text(base_rows(), "cell 5 3\n"), "33:9", "'cell' needs more values"});
    v.push_back({"cell off the map", make_text(base_rows(), "cell 8000 1 1\n"), "33:6", "from 0 to 7999"});
    v.push_back({"tile past 15", make_text(base_rows(), "tile Z 33 0\n"), "33:8", "tile 33 does not exist: tiles are 0 to 15"});
    v.push_back({"tile 16", make_text(base_rows(), "tile Z 16 1\n"), "33:8", "tile 16 does not exist"});
    v.push_back({"negative tile", make_text(base_rows(), "tile Z -1 0\n"), "33:8", "tile -1 does not exist"});
    v.push_back({"marker tile past 15", make_text(base_rows(), "item Q 99\n"), "33:8", "tile 99 does not exist"});
    v.push_back({"trailing word", make_text(base_rows(), "tile Z 3 1 extra\n"), "33:12", "unexpected 'extra'"});
    v.push_back({"character twice", make_text(base_rows(), "tile . 5 0\n"), "33:6", "character '.' is defined twice"});
    v.push_back({"two characters", make_text(base_rows(), "tile ab 5 0\n"), "33:6", "one printable character"});
    r = base_rows(); put(&r, 4, 5, 'X');
    v.push_back({"slots and markers", make_text(r, "enemy-slot 0 100\n"), "33:1", "enemy-slot cannot be mixed"});
    v.push_back({"slot out of range", make_text(base_rows(), "item-slot 50 1 1\n"), "33:11", "from 0 to 49"});
    v.push_back({"second map", make_text(base_rows(), "map\n"), "33:1", "a second 'map'"});
    // The title starts at column 6, so its 257th byte, the first one too many, is at column 262.
    v.push_back({"name too long", make_text(base_rows(), "", "name " + std::string(257, 'x')), "1:262",
                 "longer than 256 bytes"});
    v.push_back({"bad escape", make_text(base_rows(), "", "name a\\q"), "1:7", "\\\\ or \\xHH"});
    // The game's fonts draw printable ASCII alone: a letter beyond it is named, its bytes kept
    // only as escapes.
    v.push_back({"letter beyond the fonts", make_text(base_rows(), "", "name W\xc3\xa4lk"), "1:7",
                 "'\xc3\xa4' (U+00E4) is not drawn by the game's fonts"});
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xae escape.
    v.push_back({"bidirectional mark", make_text(base_rows(), "", "name a\xe2\x80\xae" "b"), "1:7",
                 "\\xE2\\x80\\xAE (U+202E) is not drawn by the game's fonts"});
    v.push_back({"tab in the name", make_text(base_rows(), "", "name a\tb"), "1:7", "\\x09 is not drawn by the game's fonts"});
    return v;
}

// Uses EXPECT throughout, so one failing case does not hide the ones after it.
TEST(Grdc, BadInputNamesItsLineAndColumn)
{
    std::vector<BadInput> cases = bad_inputs();
    for (size_t i = 0; i < cases.size(); i++) {
        const BadInput& c = cases[i];
        std::string in = tmp("bad" + std::to_string(i) + ".txt");
        std::string out = tmp("bad" + std::to_string(i) + ".grd");
        // Output left by an earlier run would otherwise fail the last check, which wants nothing
        // written on an error.
        remove(out.c_str());
        write_file(in, c.text);
        std::string err;
        EXPECT_EQ(grdc("build " + Q(in) + " " + Q(out), &err), 1) << c.what;
        // The path in front and the colon behind pin the whole position, so that 8:1 cannot match
        // 18:1 or 8:103.
        EXPECT_NE(err.find(in + ":" + c.where + ": "), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(read_file(out).empty()) << c.what << ": no output on an error";
    }
}

}  // namespace

// The font compiler mxfc: sheet to MXF and back, and the errors a bad sheet gives.
#include <gtest/gtest.h>

#include <string>

#include "SDL_mxf.h"
#include "test_util.h"

namespace {

// Starts the mxfc tool as a separate program and judges it by its exit status, its error text and
// the files it leaves. One test takes a small sheet to MXF, looks at single cells through
// SDL_InitFont and turns it back into the same text. Another makes the round trip from the game's
// fonts, and the last feeds in bad sheets.
const std::string MXFC = test_util::shell_word(std::string(BD_TOOLS_DIR) + "/mxfc");

std::string tmp(const char* name)
{
    return std::string(BD_TMP) + "/" + name;
}

using test_util::read_file;
using test_util::write_file;

// Runs mxfc with args; its exit status, and its error stream in err.
int run(const std::string& args, std::string* err)
{
    // args goes into the command line unchanged, so callers pass each path through shell_word
    // first and leave only the -d switch bare.
    return test_util::run_tool(MXFC + " " + args, nullptr, err);
}

// The form mxfc writes: blank glyphs left out, unprintable codes by number.
const char* const CANONICAL =
    "size 3 4\n"
    "\n[001]\n#..\n...\n...\n..#\n"
    "\n[1]\n.#.\n##.\n.#.\n###\n"
    "\n[A]\n.#.\n#.#\n###\n#.#\n"
    "\n[]]\n##.\n.#.\n.#.\n##.\n"
    "\n[127]\n###\n###\n###\n###\n";

TEST(Mxfc, SheetToMxfToSheetIsTheSame)
{
    write_file(tmp("rt.sheet"), CANONICAL);
    std::string err;
    ASSERT_EQ(run(test_util::shell_word(tmp("rt.sheet")) + " " + test_util::shell_word(tmp("rt.mxf")), &err), 0) << err;
    // A 3 x 4 font comes to 16 + 512 * 12 = 6160 bytes, although the sheet gives only five glyphs.
    EXPECT_EQ(read_file(tmp("rt.mxf")).size(), size_t(16 + 512 * 3 * 4));

    SDL_Font* f = SDL_InitFont(tmp("rt.mxf").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mx, 3);
    EXPECT_EQ(f->my, 4);
    // fnt_ptr is indexed by column, then row: A begins with .#. and #.#, so column 1 is set in row
    // 0 and clear in row 1.
    EXPECT_NE(f->letters[int('A')].fnt_ptr[1][0], 0);   // column 1, row 0
    EXPECT_EQ(f->letters[int('A')].fnt_ptr[1][1], 0);
    EXPECT_NE(f->letters[1].fnt_ptr[2][3], 0);
    EXPECT_EQ(f->letters[int('B')].fnt_ptr[0][0], 0);   // not in the sheet: blank
    SDL_FreeFont(f);

    ASSERT_EQ(run("-d " + test_util::shell_word(tmp("rt.mxf")) + " " + test_util::shell_word(tmp("rt_back.sheet")), &err), 0) << err;
    EXPECT_EQ(read_file(tmp("rt_back.sheet")), CANONICAL);
}

TEST(Mxfc, ShippedFontsSurviveMxfToSheetToMxf)
{
    for (const char* name : {"system", "e"}) {
        const std::string mxf = std::string(BD_GAME_DIR) + "/font/" + name + ".mxf";
        const std::string sheet = tmp("shipped.sheet");
        std::string err;
        // Both fonts share these temporary names, so a failed step must stop the test before it
        // reads the other font's files.
        ASSERT_EQ(run("-d " + test_util::shell_word(mxf) + " " + test_util::shell_word(sheet), &err), 0) << err;
        ASSERT_EQ(run(test_util::shell_word(sheet) + " " + test_util::shell_word(tmp("shipped.mxf")), &err), 0) << err;
        EXPECT_EQ(read_file(tmp("shipped.mxf")), read_file(mxf)) << name;
    }
}

TEST(Mxfc, BadSheetsNameTheLine)
{
    const struct { const char* name; const char* sheet; const char* want; } cases[] = {
        {"short row", "size 3 2\n[A]\n###\n##\n", "bad.sheet:4: row has 2 cells, expected 3"},
        {"too few rows", "; c\nsize 2 2\n[A]\n##\n[B]\n##\n##\n",
         "bad.sheet:5: glyph begun on line 3 has 1 rows, expected 2"},
        {"rows missing at the end", "size 2 2\n[A]\n##\n", "bad.sheet:4: glyph begun on line 2"},
        {"stray row", "size 2 1\n[A]\n##\n##\n", "bad.sheet:4: a row outside a glyph"},
        {"foreign cell", "size 2 1\n[A]\n#x\n", "bad.sheet:3: a row holds only"},
        {"glyph twice", "size 1 1\n[A]\n#\n[A]\n#\n", "bad.sheet:4: this glyph is given twice"},
        {"code too big", "size 1 1\n[128]\n#\n", "bad.sheet:2: a glyph code is"},
        {"character above 127", "size 1 1\n[A]\n#\n[\xe9]\n#\n",
         "bad.sheet:4: a glyph character has a code from 0 to 127"},
        {"no size", "[A]\n#\n", "bad.sheet:1: a glyph before the \"size\" line"},
        {"size too big", "size 251 1\n", "bad.sheet:1: width and height are 0 to 250"},
        {"empty sheet", "", "bad.sheet:1: no \"size\" line"},
    };
    for (const auto& c : cases) {
        write_file(tmp("bad.sheet"), c.sheet);
        // An MXF left by an earlier case or run would pass for output of this one.
        remove(tmp("bad.mxf").c_str());
        std::string err;
        EXPECT_NE(run(test_util::shell_word(tmp("bad.sheet")) + " " + test_util::shell_word(tmp("bad.mxf")), &err), 0) << c.name;
        EXPECT_NE(err.find(c.want), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(read_file(tmp("bad.mxf")), "") << c.name << ": no file is written";
    }
}

}  // namespace

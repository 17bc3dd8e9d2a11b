// The art builder: BMP output read back by SDL, source errors, palettes, text round trip,
// and the shipped pictures' sizes and see-through colour.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "test_util.h"

namespace {

// Quotes a path for the command line, which a shell splits into words. File and SDL calls in these
// tests take the plain path, so the quoting happens only where a command string is built.
std::string W(const std::string& path)
{
    return test_util::shell_word(path);
}

// Already quoted here, so it goes into a command as it stands; passing it through W as well would
// quote it twice.
const std::string ARTC = test_util::shell_word(std::string(BD_TOOLS_DIR) + "/artc");

// Makes the test's own folder with a palettes folder inside, where the sources written next to it
// look for their .pal files. The mkdir results are ignored, so a folder left by an earlier run is
// used again with its old files still in it; a test must write each file it reads. The path comes
// back unquoted.
std::string work_dir(const char* name)
{
    std::string dir = std::string(BD_TMP) + "/artc_" + name;
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/palettes").c_str(), 0755);
    return dir;
}

using test_util::read_file;
using test_util::write_file;

// Runs artc with args; returns its exit status, with stderr in *err and stdout in *out.
int run_artc(const std::string& args, std::string* err = nullptr, std::string* out = nullptr)
{
    // The two pointers change places here: run_artc takes err before out, run_tool takes out
    // before err.
    return test_util::run_tool(ARTC + " " + args, out, err);
}

// Gives a pixel as 0xRRGGBB whatever the surface's channel order, so that results compare with
// plain hex constants. It joins three bytes, lowest first, and lets SDL_GetRGB apply the masks.
// The surface must therefore have 24-bit pixels, or 32-bit ones whose colours lie in the low three
// bytes; with 8 or 16 bits it would read into the neighbouring pixels.
Uint32 pixel_rgb(SDL_Surface* s, int x, int y)
{
    const Uint8* p = (const Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = p[0] | p[1] << 8 | p[2] << 16;
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (Uint32)r << 16 | g << 8 | b;
}

// The palette shared by most tests: '.' is white and 'r' is red. Its first line also shows that a
// line starting with '#' is skipped in a .pal file.
const char* PALETTE = "# two colours\n. FFFFFF\nr FF0000\n";

TEST(Artc, BuildWritesA24BitBmpThatSdlReadsPixelForPixel)
{
    std::string dir = work_dir("build");
    write_file(dir + "/palettes/p.pal", PALETTE);
    // Width 3 makes every row need one byte of padding; two rows tell up from down.
    write_file(dir + "/a.art",
               "# a tiny picture\n\npalette p\ncolour g 00FF00\ncolour b 0000fe\nsize 3 2\n"
               "pixels\nr.g\nbgr\n\n# done\n");
    ASSERT_EQ(run_artc("build " + W(dir + "/a.art") + " " + W(dir + "/a.bmp")), 0);
    std::string bytes = read_file(dir + "/a.bmp");
    // A row is 3 pixels of 3 bytes, 9 bytes, filled up to the next multiple of four, 12. Two rows
    // after the 14-byte and 40-byte headers give 54 + 24 = 78 bytes.
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The header's own size field must give the same 78. Only its low two bytes are looked at,
    // which is enough for a file this small; the casts keep a byte above 127 from turning
    // negative.
    EXPECT_EQ((unsigned char)bytes[2] | (unsigned char)bytes[3] << 8, 78);
    SDL_Surface* s = SDL_LoadBMP((dir + "/a.bmp").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BitsPerPixel, 24);
    ASSERT_EQ(s->w, 3);
    ASSERT_EQ(s->h, 2);
    // Top row first, from "r.g" and "bgr". The rows differ, so a picture stored upside down fails,
    // and red and blue each appear alone, so swapped channels fail too. 0000FE comes from
    // lower-case digits.
    const Uint32 want[2][3] = {{0xFF0000, 0xFFFFFF, 0x00FF00}, {0x0000FE, 0x00FF00, 0xFF0000}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(pixel_rgb(s, x, y), want[y][x]) << x << "," << y;
    SDL_FreeSurface(s);
}

// The last definition before the pixels wins, whether it is a palette or a colour line. Here r
// goes FF0000, 112233, 778899 and ends with the inline colour, while x goes 010101, 445566 and
// ends with palette q's. The '.' that q does not mention keeps p's white.
TEST(Artc, LaterPalettesAndInlineColoursOverrideEarlierOnes)
{
    std::string dir = work_dir("override");
    write_file(dir + "/palettes/p.pal", PALETTE);
    write_file(dir + "/palettes/q.pal", "r 112233\nx 445566\n");
    write_file(dir + "/a.art", "palette p\ncolour x 010101\npalette q\ncolour r 778899\n"
                               "size 3 1\npixels\nrx.\n");
    ASSERT_EQ(run_artc("build " + W(dir + "/a.art") + " " + W(dir + "/a.bmp")), 0);
    SDL_Surface* s = SDL_LoadBMP((dir + "/a.bmp").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixel_rgb(s, 0, 0), 0x778899u);
    EXPECT_EQ(pixel_rgb(s, 1, 0), 0x445566u);
    EXPECT_EQ(pixel_rgb(s, 2, 0), 0xFFFFFFu);
    SDL_FreeSurface(s);
}

TEST(Artc, PalettesAreFoundInAFolderAboveTheSource)
{
    std::string dir = work_dir("nested");
    mkdir((dir + "/img").c_str(), 0755);
    mkdir((dir + "/img/hero").c_str(), 0755);
    write_file(dir + "/palettes/p.pal", PALETTE);
    // The carriage returns are deliberate: a source with CRLF line ends must pass, and the '\r'
    // must not count as part of the palette's name or as a third pixel in the row.
    write_file(dir + "/img/hero/a.art", "palette p\r\nsize 2 1\r\npixels\r\nr.\r\n");
    EXPECT_EQ(run_artc("check " + W(dir + "/img/hero/a.art")), 0);
}

TEST(Artc, PalettesAreFoundFromAnyWorkingDirectory)
{
    // The source named from its own folder, from the folder above, and through a link to
    // its folder: each time the search climbs the real folders, so the palette two levels
    // up is found, and a mistake in it is named by a path that works from where artc runs.
    std::string dir = work_dir("cwd");
    mkdir((dir + "/img").c_str(), 0755);
    mkdir((dir + "/img/hero").c_str(), 0755);
    mkdir((dir + "/elsewhere").c_str(), 0755);
    write_file(dir + "/palettes/p.pal", PALETTE);
    write_file(dir + "/palettes/bad.pal", "r FF00\n");
    write_file(dir + "/img/hero/a.art", "palette p\nsize 2 1\npixels\nr.\n");
    write_file(dir + "/img/hero/b.art", "palette bad\nsize 1 1\npixels\nr\n");
    std::string link = dir + "/elsewhere/hero";
    // A link left by an earlier run would make symlink fail, so it goes first; when there is none,
    // remove fails and that is ignored.
    remove(link.c_str());
    // A link's target is resolved from the folder holding the link, so this works only while
    // BD_TMP is an absolute path.
    ASSERT_EQ(symlink((dir + "/img/hero").c_str(), link.c_str()), 0);
    struct Case {
        const char* from;  // working directory, under dir
        const char* src;   // the source as named there
    };
    const Case cases[] = {
        {"/img/hero", "a.art"},
        {"/img", "hero/a.art"},
        {"/elsewhere/hero", "a.art"},
        {"/elsewhere", "hero/a.art"},
    };
    for (const Case& c : cases) {
        // The cd and the tool share one shell command, which is why run_tool is called directly
        // instead of run_artc. With && the tool does not run at all if the folder is missing.
        std::string cd = "cd " + W(dir + c.from) + " && ";
        std::string err;
        EXPECT_EQ(test_util::run_tool(cd + ARTC + " build " + c.src + " out.bmp", nullptr, &err), 0)
            << c.from << " " << c.src << ": " << err;
        // out.bmp is named relative to the working directory, so it lands in the folder the case
        // started from; for /elsewhere/hero that is img/hero, reached through the link.
        SDL_Surface* s = SDL_LoadBMP((dir + c.from + "/out.bmp").c_str());
        ASSERT_NE(s, nullptr) << c.from;
        EXPECT_EQ(pixel_rgb(s, 0, 0), 0xFF0000u) << c.from;
        SDL_FreeSurface(s);
    }
    struct Named {
        const char* from;
        const char* src;
        const char* palette;  // how the message names the palette
    };
    // In the last row the system follows the link before it applies "..": hero leads to img/hero,
    // the first ".." to img and the second to the test's folder, where palettes is. Shortening
    // "hero/.." as text would end in elsewhere instead and name a file that does not exist.
    const Named bad[] = {
        {"/img/hero", "b.art", "../../palettes/bad.pal"},
        {"/elsewhere/hero", "b.art", "../../palettes/bad.pal"},
        {"/elsewhere", "hero/b.art", "hero/../../palettes/bad.pal"},  // "." is another folder
    };
    for (const Named& c : bad) {
        std::string err;
        std::string cd = "cd " + W(dir + c.from) + " && ";
        EXPECT_EQ(test_util::run_tool(cd + ARTC + " check " + c.src, nullptr, &err), 1) << c.from;
        // The whole of stderr is compared, so one message and nothing more may appear. Column 7 is
        // just past the end of "r FF00": the digits fill columns 3 to 6 and the fifth is missing.
        EXPECT_EQ(err, std::string(c.palette) + ":1:7: expected six hex digits RRGGBB\n") << c.from;
    }
}

// One faulty source and the complaint it must cause; name only labels the case when it fails.
struct BadSource {
    const char* name;
    const char* text;
    const char* message;  // expected after "a.art:"
};

const BadSource BAD_SOURCES[] = {
    {"unknown_char", "palette p\nsize 2 2\npixels\nr.\n.z\n", "5:2: unknown palette character 'z'"},
    {"short_row", "palette p\nsize 3 2\npixels\nr.r\nr.\n", "5:3: short row: 2 of 3 pixels"},
    {"long_row", "palette p\nsize 2 1\npixels\nr.r\n", "4:3: long row: more than 2 pixels"},
    {"trailing_space", "palette p\nsize 2 1\npixels\nr. \n", "4:3: trailing space after the row"},
    {"space_inside", "palette p\nsize 3 1\npixels\nr r\n", "4:2: a space is never a palette character"},
    {"missing_rows", "palette p\nsize 2 3\npixels\nr.\n", "5:1: missing rows: 1 of 3"},
    {"missing_size", "palette p\n", "1:1: missing size"},
    {"pixels_before_size", "palette p\npixels\nr.\n", "2:1: pixels before size"},
    {"missing_pixels", "palette p\nsize 2 1\n", "2:1: missing pixels"},
    {"size_twice", "size 1 1\nsize 1 1\n", "2:1: size given twice"},
    {"bad_size", "size 2 x\n", "1:1: expected size W H"},
    {"size_trailing_space", "size 2 1 \n", "1:1: expected size W H"},
    {"zero_size", "size 0 4\n", "1:6: size must be 1 to 1024"},
    {"huge_size", "size 2000 4\n", "1:6: size must be 1 to 1024"},
    {"huge_height", "size 4 1025\n", "1:6: size must be 1 to 1024"},
    {"long_palette_name", "palette aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
     "1:9: expected palette NAME"},  // 65 letters, one more than a name may have
    {"no_palette", "palette nothere\n", "1:9: palette not found: nothere.pal"},
    {"palette_path", "palette ../p\n", "1:9: expected palette NAME"},
    {"bad_hex", "colour g 12345G\n", "1:15: expected six hex digits"},
    {"short_hex", "colour g 1234\n", "1:14: expected six hex digits"},
    {"colour_tail", "colour g 123456 \n", "1:16: unexpected text after the colour"},
    {"colour_space_char", "colour  123456\n", "1:8: a palette character must be printable"},
    {"unknown_directive", "colours g 123456\n", "1:1: unknown directive: colours"},
    {"after_pixels", "palette p\nsize 1 1\npixels\nr\nr\n", "5:1: text after the last pixel row"},
    {"tab_in_row", "palette p\nsize 2 1\npixels\nr\t\n", "4:2: unknown palette character (byte 0x09)"},
};

TEST(Artc, BadSourcesAreReportedWithFileLineAndColumn)
{
    std::string dir = work_dir("bad");
    write_file(dir + "/palettes/p.pal", PALETTE);
    for (const BadSource& c : BAD_SOURCES) {
        write_file(dir + "/a.art", c.text);
        std::string err;
        EXPECT_EQ(run_artc("build " + W(dir + "/a.art") + " " + W(dir + "/a.bmp"), &err), 1) << c.name;
        std::string want = dir + "/a.art:" + c.message;
        // Only the start of stderr is compared, so an entry may leave off the end of its message,
        // as the six-hex-digits ones do.
        EXPECT_EQ(err.compare(0, want.size(), want), 0) << c.name << ": " << err;
    }
}

TEST(Artc, BadPaletteFilesAreReportedWithTheirOwnLine)
{
    std::string dir = work_dir("badpal");
    write_file(dir + "/palettes/p.pal", ". FFFFFF\n\n# fine so far\nrr FF0000\n");
    write_file(dir + "/a.art", "palette p\nsize 1 1\npixels\n.\n");
    std::string err;
    EXPECT_EQ(run_artc("check " + W(dir + "/a.art"), &err), 1);
    EXPECT_EQ(err, dir + "/palettes/p.pal:4:2: expected one space after the palette character\n");
}

TEST(Artc, TextModeRoundTripsToTheSameBmp)
{
    std::string dir = work_dir("roundtrip");
    write_file(dir + "/palettes/p.pal", PALETTE);
    // Both '#' and '@' serve as palette characters here. The last row begins with '#', which must
    // be read as a pixel and not as a comment once the pixel rows have begun.
    write_file(dir + "/a.art", "palette p\ncolour # 102030\ncolour @ 405060\nsize 5 3\npixels\n"
                               "r.#@r\n@@..#\n#r.r@\n");
    ASSERT_EQ(run_artc("build " + W(dir + "/a.art") + " " + W(dir + "/a.bmp")), 0);
    std::string text;
    ASSERT_EQ(run_artc("text " + W(dir + "/a.bmp"), nullptr, &text), 0);
    write_file(dir + "/b.art", text);
    ASSERT_EQ(run_artc("build " + W(dir + "/b.art") + " " + W(dir + "/b.bmp")), 0);
    // The files must agree byte for byte, headers and padding included, not just in their pixels.
    // The characters that the text form picks may differ from those in a.art, so the two sources
    // are not compared.
    EXPECT_EQ(read_file(dir + "/a.bmp"), read_file(dir + "/b.bmp"));
    // White keeps its conventional character, so sprites read back as sprites.
    EXPECT_NE(text.find("colour . FFFFFF\n"), std::string::npos) << text;
}

TEST(Artc, TextModeRefusesPicturesWithTooManyColours)
{
    std::string err;
    // The shipped background stands in for a picture with many colours, so this test needs it to
    // keep more colours than the text form can hold.
    EXPECT_EQ(run_artc("text " + W(std::string(BD_GAME_DIR) + "/img/bg.bmp"), &err), 1);
    EXPECT_NE(err.find("too many to write as text"), std::string::npos) << err;
}

// The text form has a character for each colour but white's: a picture of exactly that
// many colours is written and reads back to the same picture, one colour more is refused.
TEST(Artc, TextModeTakesAsManyColoursAsItHasCharactersAndNoMore)
{
    std::string err;
    ASSERT_EQ(run_artc("text " + W(std::string(BD_GAME_DIR) + "/img/bg.bmp"), &err), 1);
    int most = 0;
    // The limit is read from the tool's own refusal rather than written down here, so the test
    // still holds when the set of characters changes.
    ASSERT_EQ(sscanf(err.c_str() + err.find("more than "), "more than %d colours", &most), 1) << err;
    ASSERT_GT(most, 2) << err;
    std::string dir = work_dir("colours");
    for (int colours : {most, most + 1}) {
        SCOPED_TRACE(colours);
        // White and colours - 1 others, each once.
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, colours, 1, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_NE(s, nullptr);
        for (int x = 0; x < colours; x++) {
            SDL_Rect px = {static_cast<Sint16>(x), 0, 1, 1};
            // Pixel x gets green x with red 0, so none of these is white and no two are alike.
            // Green is a single byte, so that holds only while x stays below 256, that is for a
            // limit of at most 255.
            SDL_FillRect(s, &px, x == 0 ? SDL_MapRGB(s->format, 255, 255, 255) : SDL_MapRGB(s->format, 0, x, 1));
        }
        ASSERT_EQ(SDL_SaveBMP(s, (dir + "/many.bmp").c_str()), 0);
        SDL_FreeSurface(s);
        std::string text;
        const int status = run_artc("text " + W(dir + "/many.bmp"), &err, &text);
        if (colours > most) {
            EXPECT_EQ(status, 1);
            EXPECT_NE(err.find("too many to write as text"), std::string::npos) << err;
            // A refused picture has no text to build from, so the round trip below is only for the
            // one that fits.
            continue;
        }
        ASSERT_EQ(status, 0) << err;
        write_file(dir + "/many.art", text);
        ASSERT_EQ(run_artc("build " + W(dir + "/many.art") + " " + W(dir + "/back.bmp"), &err), 0) << err;
        SDL_Surface* a = test_util::load_rgb32(dir + "/many.bmp");
        SDL_Surface* b = test_util::load_rgb32(dir + "/back.bmp");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Checked before the comparison, which reads colours * 4 bytes from both surfaces and
        // would run past the end of a narrower one. The picture is a single row, so those bytes
        // are all of it.
        ASSERT_EQ(b->w, colours);
        EXPECT_EQ(memcmp(a->pixels, b->pixels, static_cast<size_t>(colours) * 4), 0) << "the colours changed";
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
}

// Each painter paints its whole picture, at its size, and says nothing.
TEST(Artc, EveryPainterPaintsItsPicture)
{
    // The same sizes as the entries for these three pictures in SHIPPED; a change to one has to be
    // made in both tables.
    const struct {
        const char* name;
        int w, h;
    } painters[] = {
        {"logo", 640, 480},
        {"bg", 640, 480},
        {"crest", 128, 144},
    };
    std::string dir = work_dir("paint");
    for (const auto& p : painters) {
        SCOPED_TRACE(p.name);
        const std::string bmp = dir + "/" + p.name + ".bmp";
        std::string err;
        ASSERT_EQ(run_artc(std::string("paint ") + p.name + " " + W(bmp), &err), 0) << err;
        EXPECT_EQ(err, "");
        SDL_Surface* s = test_util::load_rgb32(bmp);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, p.w);
        EXPECT_EQ(s->h, p.h);
        SDL_FreeSurface(s);
    }
}

// The two exit statuses differ: 2 when the command line itself is wrong, which brings up the usage
// text, and 1 when a well-formed command cannot be carried out.
TEST(Artc, UsageAndUnknownPainterFail)
{
    std::string err;
    EXPECT_EQ(run_artc("", &err), 2);
    EXPECT_NE(err.find("usage: artc build"), std::string::npos);
    EXPECT_EQ(run_artc("paint moon " + W(std::string(BD_TMP) + "/moon.bmp"), &err), 1);
    EXPECT_NE(err.find("no painter named moon"), std::string::npos);
}

// What the game relies on in the shipped pictures.
struct Shipped {
    const char* path;
    int w, h;
    int see_through;  // 1 for sprites (white corner), 0 for opaque pictures (no white at all)
};

const Shipped SHIPPED[] = {
    {"img/black.bmp", 16, 16, 0},     // tile 0 and the exit tile
    {"img/grass.bmp", 16, 16, 0},     // tile 1
    {"img/bluebrick.bmp", 16, 16, 0}, // tile 2
    {"img/bluesky.bmp", 16, 16, 0},   // tile 3
    {"img/brick.bmp", 16, 16, 0},     // tile 4
    {"img/eblock.bmp", 16, 16, 0},    // tile 5
    {"img/red_brick.bmp", 16, 16, 0}, // tile 6
    {"img/sand1.bmp", 16, 16, 0},     // tile 7
    {"img/sand2.bmp", 16, 16, 0},     // tile 8
    {"img/snow.bmp", 16, 16, 0},      // tile 9
    {"img/stone.bmp", 16, 16, 0},     // tile 10
    {"img/stone2.bmp", 16, 16, 0},    // tile 11
    {"img/stone3.bmp", 16, 16, 0},    // tile 12
    {"img/stone4.bmp", 16, 16, 0},    // tile 13
    {"img/col1.bmp", 16, 16, 1},      // item 1, also the window icon
    {"img/col2.bmp", 16, 16, 1},      // item 2
    {"img/col3.bmp", 16, 16, 1},      // item 3
    {"img/col4.bmp", 16, 16, 1},      // item 4
    {"img/col5.bmp", 16, 16, 1},      // item 5
    {"img/col6.bmp", 16, 16, 1},      // item 6
    {"img/shot.bmp", 8, 4, 1},        // the bullet
    {"img/bg.bmp", 640, 480, 0},      // background
    {"img/logo.bmp", 640, 480, 0},    // title
    {"img/crest.bmp", 128, 144, 0},   // intro crest, drawn without a key
};

TEST(Artc, ShippedPicturesHaveTheirSizesAndKeyColour)
{
    for (const Shipped& p : SHIPPED) {
        SDL_Surface* s = SDL_LoadBMP((std::string(BD_GAME_DIR) + "/" + p.path).c_str());
        // An assertion, because the checks below read through s; the first picture that fails to
        // load ends the test. The other checks only record a failure, so one run reports each
        // wrong size.
        ASSERT_NE(s, nullptr) << p.path;
        // pixel_rgb depends on this too, since the picture is used as loaded, without conversion.
        EXPECT_EQ(s->format->BitsPerPixel, 24) << p.path;
        EXPECT_EQ(s->w, p.w) << p.path;
        EXPECT_EQ(s->h, p.h) << p.path;
        int white = 0;
        for (int y = 0; y < s->h; y++)
            for (int x = 0; x < s->w; x++)
                white += pixel_rgb(s, x, y) == 0xFFFFFF;
        // For a sprite only the top left pixel is tested, which must have the see-through colour.
        // An opaque picture is counted in full, because a single white pixel would become a hole
        // wherever it is drawn with white as the key.
        if (p.see_through)
            EXPECT_EQ(pixel_rgb(s, 0, 0), 0xFFFFFFu) << p.path;
        else
            EXPECT_EQ(white, 0) << p.path;
        SDL_FreeSurface(s);
    }
}

}  // namespace

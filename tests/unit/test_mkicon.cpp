// test_mkicon.cpp: the icon maker, run as the build runs it, on small made pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "png.h"
#include "test_util.h"

namespace {

const std::string MKICON = test_util::shell_word(std::string(BD_TOOLS_DIR) + "/mkicon");
using test_util::shell_word;

struct Rgb {
    int r, g, b, a = 255;
};
bool operator==(Rgb p, Rgb q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
std::ostream& operator<<(std::ostream& o, Rgb c) { return o << c.r << "," << c.g << "," << c.b << "/" << c.a; }

const Rgb WHITE = {255, 255, 255};
const Rgb BACK = {0, 0, 0, 0};  // the clear square around the figure
const Rgb RED = {200, 20, 30};
const Rgb BLUE = {10, 40, 220};
const Rgb GREEN = {20, 180, 40};
const Rgb GOLD = {240, 200, 90};

struct Pixel {
    int x, y;
    Rgb c;
};

std::string folder(const char* name)
{
    std::string dir = std::string(BD_TMP) + "/mkicon_" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

// A w x h BMP on white with the given pixels set, as the data tree's sprites are.
std::string make_picture(const std::string& dir, int w, int h, const std::vector<Pixel>& px)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    EXPECT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
    for (const Pixel& p : px) {
        SDL_Rect r = {Sint16(p.x), Sint16(p.y), 1, 1};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, Uint8(p.c.r), Uint8(p.c.g), Uint8(p.c.b)));
    }
    std::string path = dir + "/picture.bmp";
    EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return path;
}

struct Icon {
    int size = 0;
    std::vector<unsigned char> rgba;
    Rgb at(int x, int y) const
    {
        const unsigned char* p = &rgba[4 * (y * size + x)];
        return Rgb{p[0], p[1], p[2], p[3]};
    }
};

// Runs mkicon and reads its PNG back; the icon is empty when it wrote none.
Icon run_mkicon(const std::string& picture, int size, const std::string& dir, const char* option = "")
{
    const std::string out = dir + "/icon.png";
    remove(out.c_str());
    std::string err;
    EXPECT_EQ(test_util::run_tool(MKICON + option + " " + shell_word(picture) + " " + std::to_string(size) + " " + shell_word(out),
                                  nullptr, &err), 0)
        << err;
    Icon icon;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(out.c_str(), &w, &h, &n, 4);
    if (!px) {
        ADD_FAILURE() << "no PNG at " << out;
        return icon;
    }
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    icon.size = w == size && h == size ? size : 0;
    EXPECT_EQ(n, 4) << "the icon has an alpha channel";
    icon.rgba.assign(px, px + 4 * w * h);
    stbi_image_free(px);
    return icon;
}

}  // namespace

// Each case: a picture, the icon size, and pixels of the icon that must hold a colour.
TEST(Mkicon, CropsToTheFigureAndScalesByWholePixelsOntoAClearSquare)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<Pixel> picture;
        int size;
        std::vector<Pixel> expect;
    };
    const std::vector<Case> cases = {
        // A 2 x 1 figure away from the corner, in blocks of 5, centred on a 10-pixel icon.
        {"crop", 5, 5, {{2, 3, RED}, {3, 3, BLUE}}, 10,
         {{0, 2, RED}, {4, 6, RED}, {5, 2, BLUE}, {9, 6, BLUE}, {0, 0, BACK}, {9, 1, BACK},
          {0, 7, BACK}, {9, 9, BACK}}},
        // White inside the figure is see-through too.
        {"hole", 3, 1, {{0, 0, RED}, {2, 0, BLUE}}, 9,
         {{1, 4, RED}, {4, 4, BACK}, {7, 4, BLUE}, {1, 1, BACK}, {7, 7, BACK}}},
        // 11 does not divide by 3: blocks of 3, with a clear line all round.
        {"centred", 3, 3, {{0, 0, RED}, {2, 0, BLUE}, {0, 2, GREEN}, {2, 2, GOLD}}, 11,
         {{0, 0, BACK}, {10, 10, BACK}, {0, 5, BACK}, {10, 5, BACK}, {1, 1, RED}, {3, 3, RED},
          {5, 5, BACK}, {7, 1, BLUE}, {9, 3, BLUE}, {1, 7, GREEN}, {7, 7, GOLD}, {9, 9, GOLD}}},
        // A tall figure is centred across: a 1 x 2 figure on a 4-pixel icon is a column of
        // 2 x 2 blocks in the middle.
        {"tall", 3, 3, {{1, 0, RED}, {1, 1, BLUE}}, 4,
         {{0, 0, BACK}, {3, 0, BACK}, {1, 0, RED}, {2, 1, RED}, {1, 2, BLUE}, {2, 3, BLUE},
          {3, 3, BACK}}},
        // Larger than the icon: sampled down by nearest neighbour, one pixel of each quadrant.
        {"down", 4, 4,
         {{0, 0, RED}, {1, 0, RED}, {0, 1, RED}, {1, 1, RED}, {2, 0, BLUE}, {3, 0, BLUE},
          {2, 1, BLUE}, {3, 1, BLUE}, {0, 2, GREEN}, {1, 2, GREEN}, {0, 3, GREEN}, {1, 3, GREEN},
          {2, 2, GOLD}, {3, 2, GOLD}, {2, 3, GOLD}, {3, 3, GOLD}},
         2, {{0, 0, RED}, {1, 0, BLUE}, {0, 1, GREEN}, {1, 1, GOLD}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = folder(c.name);
        const Icon icon = run_mkicon(make_picture(dir, c.w, c.h, c.picture), c.size, dir);
        if (!icon.size)
            continue;
        for (const Pixel& p : c.expect)
            EXPECT_EQ(icon.at(p.x, p.y), p.c) << "at " << p.x << "," << p.y;
    }
}

// The shipped icon picture: its see-through white becomes clear, and the berry fills most of
// the square at every installed size.
TEST(Mkicon, TheWindowIconMakesEveryInstalledSize)
{
    const std::string dir = folder("shipped");
    for (int size : {32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const Icon icon = run_mkicon(std::string(BD_GAME_DIR) + "/img/col1.bmp", size, dir);
        if (!icon.size)
            continue;
        int clear = 0, white = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                clear += icon.at(x, y) == BACK;
                white += icon.at(x, y) == WHITE;
            }
        EXPECT_EQ(white, 0);
        EXPECT_GT(clear, 0) << "nothing clear around the berry";
        EXPECT_LT(clear, size * size / 2) << "the berry is too small";
    }
}

// The app's maskable icon: opaque everywhere, the page's colour wherever a launcher's mask
// may cut (outside the centred circle of 80% of the side), and the whole berry inside it.
TEST(Mkicon, MaskableKeepsTheFigureInsideTheSafeCircleOnAnOpaqueBack)
{
    const std::string dir = folder("maskable");
    const Rgb back = {0x11, 0x11, 0x11};
    for (int size : {192, 512}) {
        SCOPED_TRACE(size);
        const Icon icon = run_mkicon(std::string(BD_GAME_DIR) + "/img/col1.bmp", size, dir, " --maskable");
        if (!icon.size)
            continue;
        const double centre = (size - 1) / 2.0, safe = 0.4 * size;
        int outside = 0, seeThrough = 0, x0 = size, x1 = -1, y0 = size, y1 = -1;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const Rgb p = icon.at(x, y);
                seeThrough += p.a != 255;
                if (p == back)
                    continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                outside += (x - centre) * (x - centre) + (y - centre) * (y - centre) > safe * safe;
            }
        EXPECT_EQ(seeThrough, 0);
        EXPECT_EQ(outside, 0) << "the berry reaches where a mask may cut";
        // Whole icon pixels per picture pixel: the longer side fills most of the square
        // inscribed in the safe circle.
        EXPECT_GE(std::max(x1 - x0, y1 - y0) + 1, 0.75 * 0.8 * size / std::sqrt(2.0)) << "the berry is too small";
    }
}

TEST(Mkicon, RefusesBadSizesPicturesAndAllWhite)
{
    const std::string dir = folder("errors");
    const std::string white = make_picture(dir, 4, 4, {});
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {shell_word(white) + " 0 " + shell_word(dir + "/o.png"), 2,
         "the icon size '0' is not a whole number from 1 to 1024"},
        {shell_word(white) + " 1025 " + shell_word(dir + "/o.png"), 2, "'1025'"},
        {shell_word(white) + " 32px " + shell_word(dir + "/o.png"), 2, "'32px'"},
        {shell_word(white) + " '' " + shell_word(dir + "/o.png"), 2, "''"},
        {shell_word(white) + " 32", 2, "usage: mkicon [--maskable] PICTURE.bmp SIZE OUT.png"},
        {shell_word(dir + "/none.bmp") + " 32 " + shell_word(dir + "/o.png"), 1,
         "cannot read the picture " + dir + "/none.bmp: No such file or directory"},
        {shell_word(white) + " 32 " + shell_word(dir + "/o.png"), 1, white + ": the picture is all white"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        remove((dir + "/o.png").c_str());
        std::string err;
        EXPECT_EQ(test_util::run_tool(MKICON + " " + c.args, nullptr, &err), c.status);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        struct stat st;
        EXPECT_NE(stat((dir + "/o.png").c_str(), &st), 0) << "a file was written";
    }
}

// mkico, the Windows program icon: each PNG whole behind a directory entry naming its side
// (0 for 256), its size and where it starts; a PNG that is no square icon is refused and
// no file is written.
TEST(Mkico, PacksEachPngWholeBehindItsEntry)
{
    const std::string dir = folder("ico");
    const std::string picture = make_picture(dir, 8, 8, {{2, 2, RED}, {5, 5, BLUE}});
    const int sides[] = {16, 256};
    std::string pngs[2], args;
    for (int i = 0; i < 2; i++) {
        const std::string png = dir + "/" + std::to_string(sides[i]) + ".png";
        ASSERT_EQ(test_util::run_tool(MKICON + " " + shell_word(picture) + " " + std::to_string(sides[i]) + " " +
                                          shell_word(png), nullptr, nullptr), 0);
        pngs[i] = test_util::read_file(png);
        args += " " + shell_word(png);
    }
    const std::string mkico = shell_word(std::string(BD_TOOLS_DIR) + "/mkico");
    const std::string ico = dir + "/icon.ico";
    std::string err;
    ASSERT_EQ(test_util::run_tool(mkico + " " + shell_word(ico) + args, nullptr, &err), 0) << err;
    const std::string bytes = test_util::read_file(ico);
    auto u16 = [&](size_t at) { return unsigned(Uint8(bytes[at])) | unsigned(Uint8(bytes[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_EQ(bytes.size(), 6 + 2 * 16 + pngs[0].size() + pngs[1].size());
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u) << "an icon";
    EXPECT_EQ(u16(4), 2u) << "two entries";
    size_t at = 6 + 2 * 16;
    for (int i = 0; i < 2; i++) {
        const size_t e = 6 + 16 * size_t(i);
        EXPECT_EQ(Uint8(bytes[e]), sides[i] % 256) << "width";
        EXPECT_EQ(Uint8(bytes[e + 1]), sides[i] % 256) << "height";
        EXPECT_EQ(u16(e + 6), 32u) << "bits a pixel";
        EXPECT_EQ(u32(e + 8), pngs[i].size());
        EXPECT_EQ(u32(e + 12), at);
        EXPECT_EQ(bytes.substr(at, pngs[i].size()), pngs[i]);
        at += pngs[i].size();
    }

    SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 16, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    ASSERT_NE(wide, nullptr);
    const std::string wide_png = dir + "/wide.png";
    ASSERT_TRUE(png_write_surface(wide_png.c_str(), wide));
    SDL_FreeSurface(wide);
    remove(ico.c_str());
    EXPECT_EQ(test_util::run_tool(mkico + " " + shell_word(ico) + " " + shell_word(wide_png), nullptr, &err), 1);
    EXPECT_NE(err.find("a PNG of 32 x 16 pixels"), std::string::npos) << err;
    EXPECT_NE(test_util::run_tool(mkico + " " + shell_word(ico) + " " + shell_word(dir + "/none.png"), nullptr, &err), 0);
    EXPECT_NE(err.find("mkico: cannot read"), std::string::npos) << err;
    struct stat st;
    EXPECT_NE(stat(ico.c_str(), &st), 0) << "a file was written";
}

// The mirrored blit (mirroring, the key, clipping at every edge, each fast path against the
// pixel-by-pixel form) and the rectangle overlap test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "SDL_mxf.h"
#include "game.h"
#include "picture_table.h"

namespace {

struct format_case {
    const char* name;
    int bpp;
    Uint32 r, g, b, a;
};

const format_case XRGB32 = {"xrgb32", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0};
const format_case BGR24 = {"bgr24", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0};   // as a BMP loads
const format_case RGB24 = {"rgb24", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0};
const format_case XBGR32 = {"xbgr32", 32, 0x0000FF, 0x00FF00, 0xFF0000, 0};
const format_case ARGB32 = {"argb32", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
const format_case RGB565 = {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 0};
const format_case RGBA32 = {"rgba32", 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};

SDL_Surface* make(const format_case& f, int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bpp, f.r, f.g, f.b, f.a);
}

// Raw pixel words and bytes, written straight into memory: 32-bit pictures may carry
// anything in their unused byte, and the blit must not pass it on.
void fill_noise(SDL_Surface* s, unsigned seed)
{
    for (int y = 0; y < s->h; y++) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w * s->format->BytesPerPixel; x++) {
            seed = seed * 1103515245u + 12345u;
            row[x] = Uint8(seed >> 16);
        }
    }
}

// Some white pixels so the key has something to leave out.
void sprinkle_white(SDL_Surface* s)
{
    Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if ((x * 3 + y) % 4 == 0)
                setpixel(s->pixels, x, y, white, s->format->BitsPerPixel, s->pitch);
}

Uint32 pixel(SDL_Surface* s, int x, int y)
{
    SDL_Color c;
    return getpixel(s, x, y, s->format->BitsPerPixel, s->pitch, &c);
}

// The blit as the game describes it, one pixel at a time, with every pixel outside
// either surface left out.
void reference_blit(SDL_Surface* src, int w, int h, SDL_Surface* dst, int x0, int y0, Uint32 key)
{
    for (int k = 0; k < w; k++) {
        for (int j = 0; j < h; j++) {
            int sx = w - 1 - k, dx = x0 + k, dy = y0 + j;
            if (sx >= src->w || j >= src->h || dx < 0 || dy < 0 || dx >= dst->w || dy >= dst->h)
                continue;
            SDL_Color c;
            if (getpixel(src, sx, j, src->format->BitsPerPixel, src->pitch, &c) == key)
                continue;
            setpixel(dst->pixels, dx, dy, SDL_MapRGB(dst->format, c.r, c.g, c.b),
                     dst->format->BitsPerPixel, dst->pitch);
        }
    }
}

bool same_pixels(SDL_Surface* a, SDL_Surface* b)
{
    for (int y = 0; y < a->h; y++)
        if (memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                   size_t(a->w) * a->format->BytesPerPixel) != 0)
            return false;
    return true;
}

void blit(SDL_Surface* src, int sx, int sy, int w, int h, SDL_Surface* dst, int x, int y, Uint32 key)
{
    SDL_Rect from = {Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
    SDL_Rect to = {Sint16(x), Sint16(y), 77, 99};  // size of the target is not used
    SDL_ReverseBlt(src, &from, dst, &to, key);
    EXPECT_EQ(from.x, sx);
    EXPECT_EQ(from.w, w);
    EXPECT_EQ(to.x, x);
    EXPECT_EQ(to.w, 77);
}

struct Blit : ::testing::Test {
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(Blit, TwoPixelsSwapPlaces)
{
    SDL_Surface* src = make(BGR24, 2, 1);
    SDL_Surface* dst = make(XRGB32, 40, 40);
    setpixel(src->pixels, 0, 0, SDL_MapRGB(src->format, 10, 20, 30), 24, src->pitch);   // P
    setpixel(src->pixels, 1, 0, SDL_MapRGB(src->format, 40, 50, 60), 24, src->pitch);   // Q
    blit(src, 0, 0, 2, 1, dst, 10, 20, SDL_MapRGB(dst->format, 255, 255, 255));
    EXPECT_EQ(pixel(dst, 10, 20), SDL_MapRGB(dst->format, 40, 50, 60));
    EXPECT_EQ(pixel(dst, 11, 20), SDL_MapRGB(dst->format, 10, 20, 30));
    EXPECT_EQ(pixel(dst, 9, 20), 0u);
    EXPECT_EQ(pixel(dst, 12, 20), 0u);
    EXPECT_EQ(pixel(dst, 10, 21), 0u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST_F(Blit, KeyedSourceLeavesTheDestinationAlone)
{
    SDL_Surface* src = make(BGR24, 8, 6);
    SDL_Surface* dst = make(XRGB32, 20, 20);
    SDL_FillRect(src, nullptr, SDL_MapRGB(src->format, 255, 255, 255));
    fill_noise(dst, 3);
    SDL_Surface* before = make(XRGB32, 20, 20);
    memcpy(before->pixels, dst->pixels, size_t(dst->h) * dst->pitch);
    blit(src, 0, 0, 8, 6, dst, 4, 4, SDL_MapRGB(dst->format, 255, 255, 255));
    EXPECT_TRUE(same_pixels(dst, before));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(before);
}

// The key is the source's raw value: a source pixel equal to it is left out even when
// the destination would map its colour differently.
TEST_F(Blit, KeyIsComparedOnTheSourceValue)
{
    SDL_Surface* src = make(RGB24, 2, 1);
    SDL_Surface* dst = make(XRGB32, 4, 1);
    setpixel(src->pixels, 0, 0, SDL_MapRGB(src->format, 1, 2, 3), 24, src->pitch);
    setpixel(src->pixels, 1, 0, SDL_MapRGB(src->format, 4, 5, 6), 24, src->pitch);
    blit(src, 0, 0, 2, 1, dst, 0, 0, SDL_MapRGB(src->format, 1, 2, 3));
    EXPECT_EQ(pixel(dst, 0, 0), SDL_MapRGB(dst->format, 4, 5, 6));
    EXPECT_EQ(pixel(dst, 1, 0), 0u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST_F(Blit, SourcePositionIsIgnored)
{
    SDL_Surface* src = make(BGR24, 9, 7);
    fill_noise(src, 11);
    SDL_Surface* a = make(XRGB32, 30, 30);
    SDL_Surface* b = make(XRGB32, 30, 30);
    blit(src, 0, 0, 6, 5, a, 3, 4, 0);
    blit(src, 1, 1, 6, 5, b, 3, 4, 0);
    EXPECT_TRUE(same_pixels(a, b));
    SDL_FreeSurface(src);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST_F(Blit, ZeroSizeDrawsNothing)
{
    SDL_Surface* src = make(BGR24, 4, 4);
    fill_noise(src, 5);
    SDL_Surface* dst = make(XRGB32, 10, 10);
    blit(src, 0, 0, 0, 4, dst, 2, 2, 0xFFFFFF);
    blit(src, 0, 0, 4, 0, dst, 2, 2, 0xFFFFFF);
    SDL_Surface* black = make(XRGB32, 10, 10);
    EXPECT_TRUE(same_pixels(dst, black));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(black);
}

TEST_F(Blit, TwentyFourBitOntoThirtyTwoMapsEachColour)
{
    SDL_Surface* src = make(BGR24, 3, 2);
    SDL_Surface* dst = make(XBGR32, 3, 2);
    const Uint8 rgb[6][3] = {{1, 2, 3}, {200, 100, 50}, {0, 0, 0}, {9, 8, 7}, {255, 0, 255}, {17, 34, 51}};
    for (int n = 0; n < 6; n++)
        setpixel(src->pixels, n % 3, n / 3, SDL_MapRGB(src->format, rgb[n][0], rgb[n][1], rgb[n][2]), 24, src->pitch);
    blit(src, 0, 0, 3, 2, dst, 0, 0, SDL_MapRGB(dst->format, 255, 255, 255));
    for (int n = 0; n < 6; n++) {
        int x = 2 - n % 3, y = n / 3;
        EXPECT_EQ(pixel(dst, x, y), SDL_MapRGB(dst->format, rgb[n][0], rgb[n][1], rgb[n][2])) << n;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// Every format pair, fast path or not, gives what the pixel-by-pixel form gives, at
// places that cross every edge of the destination and with blocks larger than the source.
struct pair_case {
    format_case src, dst;
};

const pair_case pairs[] = {
    {BGR24, XRGB32},   // the game's pictures onto its screen
    {BGR24, XBGR32},   // another channel order on the screen
    {BGR24, ARGB32},   // a screen with alpha bits
    {RGB24, XRGB32},
    {XRGB32, XRGB32},  // same layout, 32-bit
    {BGR24, BGR24},    // same layout, 24-bit
    {RGB24, BGR24},    // 24-bit, channels swapped
    {ARGB32, XRGB32},  // alpha source: the pixel-by-pixel form
    {XRGB32, XBGR32},
    {RGB565, XRGB32},
    {BGR24, RGB565},
    {RGB24, ARGB32},   // channels move, alpha bits set
    {XRGB32, ARGB32},  // same channels, alpha bits set
    {ARGB32, XBGR32},
    {RGBA32, XRGB32},  // channels in the top three bytes
    {XRGB32, RGBA32},
    {XRGB32, BGR24},   // 32-bit picture onto a 24-bit screen
    {XBGR32, RGB24},
};

const int places[][2] = {
    {5, 5}, {-3, 4}, {4, -2}, {-8, -9}, {17, 3}, {3, 12}, {18, 13}, {-30, 0}, {0, -30}, {40, 40},
};

TEST_F(Blit, EveryFormatPairMatchesThePlainForm)
{
    for (const pair_case& pc : pairs) {
        for (const auto& at : places) {
            for (int n = 0; n < 6; n++) {
                const int block = n % 3, pick = n / 3;
                SDL_Surface* src = make(pc.src, 7, 6);
                fill_noise(src, unsigned(at[0] * 31 + at[1]));
                sprinkle_white(src);
                const int w = block == 0 ? 7 : block == 1 ? 4 : 11;   // whole, part, wider than the picture
                const int h = block == 0 ? 6 : block == 1 ? 3 : 9;
                SDL_Surface* got = make(pc.dst, 21, 15);
                SDL_Surface* want = make(pc.dst, 21, 15);
                fill_noise(got, 77);
                memcpy(want->pixels, got->pixels, size_t(got->h) * got->pitch);
                // White as the game keys, or the raw value of one noisy pixel: a 32-bit
                // pixel's unused byte takes part in the comparison.
                Uint32 key = pick == 0 ? SDL_MapRGB(src->format, 255, 255, 255) : pixel(src, 3, 2);
                if (pick == 1)
                    for (int x = 0; x < 7; x += 2)
                        memcpy(static_cast<Uint8*>(src->pixels) + src->pitch * 4 + x * src->format->BytesPerPixel,
                               static_cast<Uint8*>(src->pixels) + src->pitch * 2 + 3 * src->format->BytesPerPixel,
                               src->format->BytesPerPixel);
                blit(src, 0, 0, w, h, got, at[0], at[1], key);
                reference_blit(src, w, h, want, at[0], at[1], key);
                EXPECT_TRUE(same_pixels(got, want))
                    << pc.src.name << " onto " << pc.dst.name << " at " << at[0] << "," << at[1] << " block " << w << "x" << h << " key " << key;
                SDL_FreeSurface(src);
                SDL_FreeSurface(got);
                SDL_FreeSurface(want);
            }
        }
    }
}

// Memory around both surfaces stays untouched, and nothing outside the source reaches the
// destination, for blocks that hang over every edge. The surfaces sit inside larger
// buffers whose margins and row ends hold a colour no pixel of the source has.
TEST_F(Blit, ClipsToBothSurfaces)
{
    const int sw = 6, sh = 5, dw = 12, dh = 10, pad = 64;
    const int spitch = sw * 3 + 7, dpitch = dw * 4 + 12;
    std::vector<Uint8> smem(size_t(spitch) * sh + 2 * pad, 0x5A);
    std::vector<Uint8> dmem(size_t(dpitch) * dh + 2 * pad, 0xA5);
    SDL_Surface* src = SDL_CreateRGBSurfaceFrom(smem.data() + pad, sw, sh, 24, spitch, BGR24.r, BGR24.g, BGR24.b, 0);
    SDL_Surface* dst = SDL_CreateRGBSurfaceFrom(dmem.data() + pad, dw, dh, 32, dpitch, XRGB32.r, XRGB32.g, XRGB32.b, 0);
    for (int y = 0; y < sh; y++)
        for (int x = 0; x < sw; x++)
            setpixel(src->pixels, x, y, SDL_MapRGB(src->format, Uint8(10 + x), Uint8(20 + y), 30), 24, spitch);
    std::vector<Uint8> dbefore = dmem;

    const int at[][2] = {{-4, 2}, {2, -3}, {9, 2}, {2, 8}, {-5, -4}, {10, 9}, {-20, -20}, {30, 30}, {3, 3}};
    for (const auto& p : at) {
        for (int big : {0, 1}) {
            const int w = big ? sw + 5 : sw, h = big ? sh + 4 : sh;
            blit(src, 0, 0, w, h, dst, p[0], p[1], SDL_MapRGB(src->format, 255, 255, 255));
            for (int i = 0; i < pad; i++) {
                ASSERT_EQ(dmem[i], 0xA5) << "before the screen, at " << p[0] << "," << p[1];
                ASSERT_EQ(dmem[dmem.size() - 1 - i], 0xA5) << "after the screen";
            }
            for (int y = 0; y < dh; y++)
                for (int b = dw * 4; b < dpitch; b++)
                    ASSERT_EQ(dmem[pad + y * dpitch + b], 0xA5) << "row end " << y;
            // Every written pixel is a source colour: blue 30, red 10-15, green 20-24.
            for (int y = 0; y < dh; y++)
                for (int x = 0; x < dw; x++) {
                    Uint32 v = pixel(dst, x, y);
                    if (v == 0xA5A5A5A5)
                        continue;
                    SDL_Color c;
                    SDL_GetRGB(v, dst->format, &c.r, &c.g, &c.b);
                    ASSERT_EQ(c.b, 30) << x << "," << y;
                    ASSERT_TRUE(c.r >= 10 && c.r < 10 + sw && c.g >= 20 && c.g < 20 + sh) << x << "," << y;
                    // Mirrored: destination column x shows source column w - 1 - (x - x0).
                    ASSERT_EQ(c.r - 10, w - 1 - (x - p[0])) << x << "," << y;
                    ASSERT_EQ(c.g - 20, y - p[1]) << x << "," << y;
                }
            memcpy(dmem.data(), dbefore.data(), dmem.size());
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// A destination whose memory lock() cannot give (an unsupported depth) gets nothing, and
// a source that had to be locked is released again.
TEST_F(Blit, LockFailureDrawsNothingAndReleasesBoth)
{
    SDL_Surface* src = make(BGR24, 4, 4);
    fill_noise(src, 9);
    const Uint32 flags = src->flags;
    src->flags |= SDL_ASYNCBLIT;  // SDL's must-lock rule now holds for it
    ASSERT_TRUE(must_lock(src));
    SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 12, 0x0F00, 0x00F0, 0x000F, 0);
    ASSERT_NE(dst, nullptr);
    ASSERT_EQ(dst->format->BitsPerPixel, 12);
    memset(dst->pixels, 0x11, size_t(dst->h) * dst->pitch);
    blit(src, 0, 0, 4, 4, dst, 1, 1, 0xFFFFFF);
    for (int n = 0; n < dst->h * dst->pitch; n++)
        ASSERT_EQ(static_cast<Uint8*>(dst->pixels)[n], 0x11) << n;
    // SDL refuses to blit a surface that is still locked.
    SDL_Surface* probe = make(XRGB32, 4, 4);
    EXPECT_EQ(SDL_BlitSurface(src, nullptr, probe, nullptr), 0) << "source left locked";
    SDL_FreeSurface(probe);
    src->flags = flags;

    // The other way round: a source with no memory to give draws nothing either.
    SDL_Surface* bad = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 12, 0x0F00, 0x00F0, 0x000F, 0);
    SDL_Surface* ok = make(XRGB32, 8, 8);
    blit(bad, 0, 0, 4, 4, ok, 0, 0, 0xFFFFFF);
    SDL_Surface* black = make(XRGB32, 8, 8);
    EXPECT_TRUE(same_pixels(ok, black));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(bad);
    SDL_FreeSurface(ok);
    SDL_FreeSurface(black);
}

// SDL_Colide ------------------------------------------------------------------------------

struct colide_case {
    const char* what;
    SDL_Rect a, b;
    int want;
};

const colide_case colide_cases[] = {
    {"A's columns end at 14", {10, 10, 5, 5}, {15, 10, 5, 5}, 0},
    {"B's right edge reaches 15", {15, 10, 5, 5}, {10, 10, 5, 5}, 1},
    {"A's rows end at 14", {10, 10, 5, 5}, {10, 15, 5, 5}, 0},
    {"B's bottom edge reaches 15", {10, 15, 5, 5}, {10, 10, 5, 5}, 1},
    {"well apart", {10, 10, 5, 5}, {100, 100, 5, 5}, 0},
    {"one corner apart", {10, 10, 5, 5}, {15, 15, 5, 5}, 0},
    {"corner inside", {20, 20, 5, 5}, {15, 15, 5, 5}, 1},
    {"A at column 0", {0, 10, 5, 5}, {0, 10, 5, 5}, 0},
    {"A at row 0", {10, 0, 5, 5}, {10, 0, 5, 5}, 0},
    {"A at negative x", {-3, 10, 10, 5}, {0, 10, 5, 5}, 0},
    {"A reaches column 640", {600, 10, 40, 5}, {600, 10, 40, 5}, 0},
    {"A ends at column 638", {600, 10, 39, 5}, {600, 10, 40, 5}, 1},
    {"A reaches row 480", {10, 440, 5, 40}, {10, 440, 5, 40}, 0},
    {"A ends at row 478", {10, 440, 5, 39}, {10, 440, 5, 40}, 1},
    {"largest scanned, B at its far corner", {1, 1, 638, 478}, {638, 478, 0, 0}, 1},
    {"largest scanned, B just past it", {1, 1, 638, 478}, {639, 10, 5, 5}, 0},
    {"largest scanned, B at the origin", {1, 1, 638, 478}, {0, 0, 0, 0}, 0},
    {"largest scanned, B's edge at 1", {1, 1, 638, 478}, {0, 0, 1, 1}, 1},
    {"A of width 0", {10, 10, 0, 5}, {5, 5, 20, 20}, 0},
    {"A of height 0", {10, 10, 5, 0}, {5, 5, 20, 20}, 0},
    {"B of size 0 inside A", {10, 10, 5, 5}, {12, 12, 0, 0}, 1},
    {"B of size 0 on A's right edge", {10, 10, 5, 5}, {15, 12, 0, 0}, 0},
    {"B off the screen, reaching in", {5, 5, 10, 10}, {-20, -20, 25, 25}, 1},
    {"B off the screen", {5, 5, 10, 10}, {-20, -20, 24, 24}, 0},
    {"B far to the right, wide", {600, 10, 30, 5}, {620, 0, 60000, 60000}, 1},
};

// Every picture layout the loader accepts draws the same facing right (SDL's keyed blit) and
// facing left (the mirrored blit), opaque, with all its white left out, on each screen depth.
TEST_F(Blit, EveryPictureLayoutDrawsTheSameBothWays)
{
    const format_case screens[] = {RGB565, BGR24, XRGB32, ARGB32};
    std::vector<std::string> faults;
    for (const format_case& f : screens) {
        SDL_Surface* screen = make(f, 16, 16);
        ASSERT_NE(screen, nullptr);
        for (const picture_table::bmp_case& c : picture_table::cases())
            picture_table::check(c, screen, f.name, faults);
        SDL_FreeSurface(screen);
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

TEST(Colide, Table)
{
    for (const colide_case& c : colide_cases) {
        SDL_Rect a = c.a, b = c.b;
        EXPECT_EQ(SDL_Colide(&a, &b), c.want) << c.what;
        EXPECT_EQ(memcmp(&a, &c.a, sizeof a), 0) << c.what;
        EXPECT_EQ(memcmp(&b, &c.b, sizeof b), 0) << c.what;
    }
}

// The comparisons against the pixel scan they stand for, over small rectangles near each other.
TEST(Colide, AgreesWithTheScan)
{
    for (int ax = 1; ax < 6; ax++)
        for (int aw = 0; aw < 4; aw++)
            for (int bx = 0; bx < 8; bx++)
                for (int bw = 0; bw < 3; bw++) {
                    SDL_Rect a = {Sint16(ax), Sint16(ax), Uint16(aw), Uint16(aw)};
                    SDL_Rect b = {Sint16(bx), Sint16(bx + 1), Uint16(bw), Uint16(bw)};
                    int scan = 0;
                    for (int i = a.x; i < a.x + a.w && !scan; i++)
                        for (int j = a.y; j < a.y + a.h && !scan; j++)
                            scan = b.x <= i && i <= b.x + b.w && b.y <= j && j <= b.y + b.h;
                    ASSERT_EQ(SDL_Colide(&a, &b), scan) << ax << " " << aw << " " << bx << " " << bw;
                }
}

}  // namespace

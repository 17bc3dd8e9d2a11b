// Pixel access on real SDL surfaces of every depth.
#include <gtest/gtest.h>

#include <cstring>

#include "SDL_mxf.h"

namespace {

// Checks must_lock, lock, unlock, setpixel and getpixel on small software surfaces and plain
// buffers. The usual path is to lock a surface, write a pixel, read it back and compare value and
// colour with SDL's own SDL_MapRGB and SDL_GetRGB. Other tests set surface flags by hand to see
// when SDL's lock is taken, or pass depth codes that must be refused. Surfaces come from this
// helper, which gives 24-bit ones red, green and blue masks unless the caller names its own, and
// leaves the masks of other depths to SDL.
SDL_Surface* make(int bpp, Uint32 r = 0, Uint32 g = 0, Uint32 b = 0)
{
    if (bpp == 24 && !r)
        r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 4, bpp, r, g, b, 0);
}

TEST(Pixel, LockWithoutMustLockReturnsPixelsForEveryDepth)
{
    for (int bpp : {8, 15, 16, 24, 32}) {
        SDL_Surface* s = make(bpp);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(must_lock(s), 0);
        EXPECT_EQ(lock(s), s->pixels) << bpp;
        unlock(s);
        SDL_FreeSurface(s);
    }
}

TEST(Pixel, MustLockFollowsFlagsAndOffset)
{
    // The rule is that of SDL 1.2's SDL_MUSTLOCK: a nonzero offset or any one of three flag bits.
    // Each is tried alone, with the others put back first.
    SDL_Surface* s = make(32);
    const Uint32 flags = s->flags;
    for (Uint32 bit : {0x1u, 0x4u, 0x4000u}) {
        s->flags = flags | bit;
        EXPECT_EQ(must_lock(s), 1) << bit;
    }
    s->flags = flags | 0x2;
    EXPECT_EQ(must_lock(s), 0);
    s->flags = flags;
    s->offset = 4;
    EXPECT_EQ(must_lock(s), 1);
    // The offset was only pretended, so it goes back to 0 before SDL frees the surface.
    s->offset = 0;
    SDL_FreeSurface(s);
}

// Whether SDL holds a lock on s: SDL refuses to blit a locked surface.
bool sdl_locked(SDL_Surface* s)
{
    // The probe is new and unlocked, so a negative result points to a lock on s.
    SDL_Surface* probe = make(32);
    const bool locked = SDL_BlitSurface(s, nullptr, probe, nullptr) < 0;
    SDL_FreeSurface(probe);
    return locked;
}

TEST(Pixel, LockTakesSdlsLockOnlyWhenTheRuleHolds)
{
    SDL_Surface* s = make(32);
    ASSERT_FALSE(sdl_locked(s));
    EXPECT_EQ(lock(s), s->pixels);
    EXPECT_FALSE(sdl_locked(s)) << "a surface that needs no lock is used as it is";
    // lock took nothing from SDL here, so unlock has nothing to give back and must leave the
    // surface as it is.
    unlock(s);
    EXPECT_FALSE(sdl_locked(s));

    const Uint32 flags = s->flags;
    for (Uint32 bit : {Uint32(SDL_HWSURFACE), Uint32(SDL_ASYNCBLIT)}) {
        // The bit stays set until after unlock, because the rule that made lock take SDL's lock
        // must still hold for it to be given back.
        s->flags = flags | bit;
        EXPECT_EQ(lock(s), s->pixels) << bit;
        EXPECT_TRUE(sdl_locked(s)) << bit;
        unlock(s);
        EXPECT_FALSE(sdl_locked(s)) << bit;
    }
    s->flags = flags;
    SDL_FreeSurface(s);
}

// A 12-bit RGB444 surface: 2-byte pixels at a depth that no code names.
SDL_Surface* twelve_bit(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 12, 0x0F00, 0x00F0, 0x000F, 0);
    if (s) {
        // Makes sure SDL kept the odd depth; rounded to 16, the surface would no longer test a
        // refusal.
        EXPECT_EQ(s->format->BitsPerPixel, 12);
    }
    return s;
}

TEST(Pixel, RefusedDepthKeepsTheLockForItsUnlock)
{
    SDL_Surface* s = twelve_bit(4, 4);
    ASSERT_NE(s, nullptr);
    // With this flag lock takes SDL's lock before it turns the depth down. A null result therefore
    // still needs its unlock, or the surface stays locked.
    s->flags |= SDL_ASYNCBLIT;
    EXPECT_EQ(lock(s), nullptr);
    EXPECT_TRUE(sdl_locked(s));
    unlock(s);
    EXPECT_FALSE(sdl_locked(s));
    s->flags &= ~Uint32(SDL_ASYNCBLIT);
    SDL_FreeSurface(s);
}

TEST(Pixel, TwelveBitSurfaceIsRefused)
{
    SDL_Surface* s = twelve_bit(4, 4);
    ASSERT_NE(s, nullptr);
    // The same refusal without the flag: no lock is held, and unlock after the null must still be
    // harmless.
    EXPECT_EQ(lock(s), nullptr);
    unlock(s);
    SDL_FreeSurface(s);
}

// X1R5G5B5, the usual 16-bit BMP, loads as a 15-bit surface of 2-byte pixels: each pixel is
// one word, and the word beside it is left alone.
TEST(Pixel, FifteenBitSurfaceTakesTheTwoBytePath)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 15, 0x7C00, 0x03E0, 0x001F, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BitsPerPixel, 15);
    void* px = lock(s);
    ASSERT_EQ(px, s->pixels);
    memset(px, 0, size_t(s->pitch) * s->h);
    // Five bits are kept of each colour: 0xF8 gives 31, 0x80 gives 16 and 0x08 gives 1, so v is
    // 0x7C00 + 0x0200 + 0x0001 = 0x7E01.
    const Uint32 v = SDL_MapRGB(s->format, 0xF8, 0x80, 0x08);
    setpixel(px, 2, 1, v, 15, s->pitch);
    // pitch counts bytes, so the step to row 1 is made on a byte pointer before the row is read as
    // words.
    const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(px) + s->pitch);
    EXPECT_EQ(row[2], v);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[3], 0);
    SDL_Color c = {0, 0, 0, 0};
    EXPECT_EQ(getpixel(s, 2, 1, 15, s->pitch, &c), v);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.b, 0x08);
    unlock(s);
    SDL_FreeSurface(s);
}

TEST(Pixel, SetpixelWritesEachDepthCodeAtItsAddress)
{
    // A code may be given in bytes or in bits, so 3 and 24 must write alike, and 15 takes two
    // bytes like 16.
    const struct { Uint8 code; int size; } cases[] = {
        {1, 1}, {8, 1}, {2, 2}, {15, 2}, {16, 2}, {3, 3}, {24, 3}, {4, 4}, {32, 4},
    };
    for (auto c : cases) {
        Uint8 buf[64];
        memset(buf, 0xAA, sizeof buf);
        setpixel(buf, 2, 1, 0x44332211, c.code, 20);
        // Pixel (2, 1) with a pitch of 20 starts at 20 + 2 * size: byte 26 for three-byte pixels,
        // which then hold 0x11, 0x22 and 0x33, lowest byte first. The 0xAA on both sides shows a
        // write that is too wide.
        const Uint8* p = buf + 20 + 2 * c.size;
        const Uint8 want[4] = {0x11, 0x22, 0x33, 0x44};
        for (int i = 0; i < c.size; i++)
            EXPECT_EQ(p[i], want[i]) << int(c.code) << " byte " << i;
        EXPECT_EQ(p[c.size], 0xAA) << "nothing past the pixel";
        EXPECT_EQ(p[-1], 0xAA) << "nothing before the pixel";
    }
}

TEST(Pixel, SetpixelKeepsOnlyTheLowBitsAndIgnoresUnknownCodes)
{
    Uint8 buf[8] = {};
    // 0x1FF needs nine bits: the one-byte write keeps 0xFF and must not spill the ninth into the
    // next byte, while the two-byte write below keeps it all.
    setpixel(buf, 0, 0, 0x1FF, 8, 8);
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0);
    Uint16 word = 0;
    setpixel(&word, 0, 0, 0x1FF, 16, 8);
    EXPECT_EQ(word, 0x1FF);
    for (Uint8 code : {0, 5, 12, 33}) {
        Uint8 z[8] = {};
        setpixel(z, 0, 0, 0xFFFFFFFF, code, 8);
        for (Uint8 v : z)
            EXPECT_EQ(v, 0) << int(code);
    }
}

TEST(Pixel, GetpixelReadsValueAndColourAtEveryDepth)
{
    // bpp makes the surface and writes the pixel; code is what getpixel is told, once in bits and
    // once in bytes.
    const struct { int bpp; Uint8 code; } cases[] = {
        {15, 15}, {15, 2},  // X1R5G5B5
        {16, 16}, {16, 2},  // a 16-bit surface read by bits and by bytes
        {24, 24}, {24, 3},  // 24-bit
        {32, 32}, {32, 4},  // 32-bit
    };
    for (auto k : cases) {
        const int bpp = k.bpp;
        SDL_Surface* s = make(bpp);
        Uint32 v = SDL_MapRGB(s->format, 0xF8, 0x80, 0x08);
        void* px = lock(s);
        setpixel(px, 3, 2, v, bpp, s->pitch);
        SDL_Color c = {0, 0, 0, 0};
        EXPECT_EQ(getpixel(s, 3, 2, k.code, s->pitch, &c), v) << bpp << " code " << int(k.code);
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);  // what the format can hold of the colour
        EXPECT_EQ(c.r, r) << bpp;
        EXPECT_EQ(c.g, g) << bpp;
        EXPECT_EQ(c.b, b) << bpp;
        // Above 16 bits each colour has a full byte and comes back exact. At 15 and 16 bits red
        // has five bits, so only SDL's own reading is a fair measure.
        if (bpp > 16) {
            EXPECT_EQ(c.r, 0xF8) << bpp;
        }
        unlock(s);
        SDL_FreeSurface(s);
    }
}

TEST(Pixel, GetpixelOnEightBitGivesIndexAndPaletteColour)
{
    SDL_Surface* s = make(8);
    SDL_Color pal[2] = {{0, 0, 0, 0}, {10, 20, 30, 0}};
    SDL_SetColors(s, pal, 0, 2);
    void* px = lock(s);
    // The pixel holds palette index 1, so getpixel must return 1 but fill the colour from that
    // entry: 10, 20, 30.
    setpixel(px, 1, 1, 1, 8, s->pitch);
    SDL_Color c = {0, 0, 0, 0};
    EXPECT_EQ(getpixel(s, 1, 1, 1, s->pitch, &c), 1u);
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.g, 20);
    EXPECT_EQ(c.b, 30);
    unlock(s);
    SDL_FreeSurface(s);
}

TEST(Pixel, ThreeBytePixelsFollowTheFormatShifts)
{
    // Bytes 0x33 0x22 0x11 at (1, 1): each colour is the byte its shift names.
    const struct { const char* name; Uint32 rmask, gmask, bmask; Uint8 r, g, b; } cases[] = {
        {"Rshift 16: red is the byte at 2", 0xFF0000, 0x00FF00, 0x0000FF, 0x11, 0x22, 0x33},
        {"Rshift 0: red is the byte at 0", 0x0000FF, 0x00FF00, 0xFF0000, 0x33, 0x22, 0x11},
    };
    for (auto k : cases) {
        SDL_Surface* s = make(24, k.rmask, k.gmask, k.bmask);
        // One row down and three bytes along is pixel (1, 1).
        Uint8* p = static_cast<Uint8*>(lock(s)) + s->pitch + 3;
        p[0] = 0x33;
        p[1] = 0x22;
        p[2] = 0x11;
        SDL_Color c = {0, 0, 0, 0x5A};
        Uint32 v = getpixel(s, 1, 1, 24, s->pitch, &c);
        EXPECT_EQ(c.r, k.r) << k.name;
        EXPECT_EQ(c.g, k.g) << k.name;
        EXPECT_EQ(c.b, k.b) << k.name;
        EXPECT_EQ(c.unused, 0x5A) << "the fourth byte is never written";
        // Both cases give 0x112233: the bytes in memory are the same, and only the colour each one
        // stands for changes with the masks.
        EXPECT_EQ(v, SDL_MapRGB(s->format, k.r, k.g, k.b)) << k.name;
        unlock(s);
        SDL_FreeSurface(s);
    }
}

TEST(Pixel, UnsupportedCodeReadsZeroAndLeavesColourAlone)
{
    SDL_Surface* s = make(32);
    // Every byte is set, so a pixel read by mistake would not come out as 0. The code passed in
    // decides, not the surface's real depth of 32.
    memset(lock(s), 0xFF, size_t(s->pitch) * s->h);
    SDL_Color c = {1, 2, 3, 4};
    EXPECT_EQ(getpixel(s, 0, 0, 12, s->pitch, &c), 0u);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 2);
    EXPECT_EQ(c.b, 3);
    unlock(s);
    SDL_FreeSurface(s);
}

}  // namespace

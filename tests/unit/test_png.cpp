// test_png.cpp: the tools' PNG output, read back with stb_image.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cstring>
#include <string>

#include "png.h"

// Writes surf, reads the file back, and checks each pixel against SDL's own reading of surf.
static void expect_round_trip(SDL_Surface* surf, const char* name)
{
    // The ASSERT checks here end only this helper, so the calling test carries on after a failure.
    std::string path = std::string(BD_TMP) + "/" + name;
    ASSERT_EQ(png_write_surface(path.c_str(), surf), 1);
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels makes stb_image return packed RGB whatever the file holds, so pixel
    // (x, y) starts at byte 3 * (y * w + x).
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << name;
    ASSERT_EQ(w, surf->w);
    ASSERT_EQ(h, surf->h);
    ASSERT_EQ(SDL_LockSurface(surf), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Rows are stepped by pitch because SDL may pad them: five 24-bit pixels take 15
            // bytes, but the row takes 16.
            const Uint8* p = static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + x * surf->format->BytesPerPixel;
            // Zeroed first, since the copy fills only 1 to 4 of its bytes.
            Uint32 v = 0;
            memcpy(&v, p, surf->format->BytesPerPixel);  // little-endian test machines
            Uint8 r, g, b;
            // Expected colours come from the stored pixel, not the drawn one, because 16 bits
            // cannot hold every 8-bit channel value exactly.
            SDL_GetRGB(v, surf->format, &r, &g, &b);
            const unsigned char* q = px + 3 * (y * w + x);
            EXPECT_EQ(q[0], r) << name << " at " << x << "," << y;
            EXPECT_EQ(q[1], g) << name << " at " << x << "," << y;
            EXPECT_EQ(q[2], b) << name << " at " << x << "," << y;
        }
    SDL_UnlockSurface(surf);
    stbi_image_free(px);
}

TEST(Png, SurfacesOfEveryDepthKeepTheirColoursAndKeyPixels)
{
    const int depths[] = {8, 16, 24, 32};
    for (int bpp : depths) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, bpp, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr);
        if (bpp == 8) {
            // These match cols below, so SDL_MapRGB finds an exact entry for each at 8 bits.
            SDL_Color pal[4] = {{255, 255, 255, 0}, {200, 30, 10, 0}, {0, 0, 0, 0}, {10, 120, 250, 0}};
            SDL_SetColors(s, pal, 0, 4);
        }
        const Uint8 cols[][3] = {{255, 255, 255}, {200, 30, 10}, {0, 0, 0}, {10, 120, 250}};
        // Fills the 5 by 3 surface row by row while cycling four colours: i = 7 puts colour 3 at
        // (2, 1).
        for (int i = 0; i < 15; i++) {
            SDL_Rect r = {Sint16(i % 5), Sint16(i / 5), 1, 1};
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, cols[i % 4][0], cols[i % 4][1], cols[i % 4][2]));
        }
        // A keyed sprite still writes its white: the PNG shows the picture, not the blit.
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 255, 255));
        std::string name = "png_" + std::to_string(bpp) + ".png";
        expect_round_trip(s, name.c_str());
        EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY) << "the key is given back";
        SDL_FreeSurface(s);
    }
}

TEST(Png, AnAlphaChannelIsWrittenAsIs)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 32, 0xff0000, 0x00ff00, 0x0000ff, 0xff000000);
    ASSERT_NE(s, nullptr);
    // The first pixel is fully transparent yet coloured, so blending or dropping its colour would
    // show.
    static_cast<Uint32*>(s->pixels)[0] = SDL_MapRGBA(s->format, 10, 20, 30, 0);
    static_cast<Uint32*>(s->pixels)[1] = SDL_MapRGBA(s->format, 200, 100, 50, 255);
    std::string path = std::string(BD_TMP) + "/png_alpha.png";
    ASSERT_EQ(png_write_surface(path.c_str(), s), 1);
    EXPECT_TRUE(s->flags & SDL_SRCALPHA) << "the blend flag is given back";
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // n is the channel count stored in the file, not the 4 requested, so an opaque alpha filled in
    // by the loader cannot pass.
    EXPECT_EQ(n, 4);
    const unsigned char want[8] = {10, 20, 30, 0, 200, 100, 50, 255};
    EXPECT_EQ(memcmp(px, want, sizeof want), 0);
    stbi_image_free(px);
    SDL_FreeSurface(s);
}

TEST(Png, AnUnwritablePathFails)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 24, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    // Both a missing folder and a null surface must be reported as 0.
    EXPECT_EQ(png_write_surface("/nonexistent-folder/x.png", s), 0);
    EXPECT_EQ(png_write_surface("x.png", nullptr), 0);
    SDL_FreeSurface(s);
}

// picture_table.h: a table of small BMP files in the layouts whose white and alpha went
// wrong (32-bit with a fourth byte that is not 0, bit fields with alpha, alpha 0 on white, a
// palette holding white twice), each loaded the game's way and drawn keyed (facing right) and
// mirrored (facing left) onto a screen: both must show every colour opaque and leave every
// white pixel out. Shared by the unit tests (16-, 24- and 32-bit screens) and the browser's
// check (tests/web/pictures_main.cpp), so the two platforms run the same cases.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SDL_mxf.h"
#include "files.h"
#include "game.h"

namespace picture_table {

struct rgb {
    Uint8 r, g, b;
};

constexpr int W = 5, H = 3;
constexpr rgb WHITE = {255, 255, 255};
constexpr rgb BACKGROUND = {10, 20, 30};

// The picture every case holds: colours, white in several places, top row first.
inline const rgb (&pixels())[H][W]
{
    static const rgb p[H][W] = {
        {{0, 0, 255}, WHITE, {200, 10, 10}, WHITE, {10, 200, 10}},
        {WHITE, {128, 128, 128}, WHITE, {0, 0, 255}, {250, 250, 250}},
        {{10, 200, 10}, {0, 0, 255}, WHITE, {200, 10, 10}, WHITE},
    };
    return p;
}

inline bool is_white(rgb c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

struct bmp_case {
    std::string name;
    std::vector<Uint8> bytes;
};

inline void put16(std::vector<Uint8>& b, size_t at, Uint32 v)
{
    b[at] = Uint8(v);
    b[at + 1] = Uint8(v >> 8);
}

inline void put32(std::vector<Uint8>& b, size_t at, Uint32 v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = Uint8(v >> (8 * i));
}

// A bottom-up BMP: the file and info headers (info bytes long), then the palette or masks
// that follow a 40-byte header, then rows made by row(y, out), each padded to 4 bytes.
template <typename Row>
std::vector<Uint8> bmp(Uint32 info, int bits, Uint32 compression, const std::vector<Uint8>& after_info,
                       const Uint32* masks, int colours, Row row)
{
    const size_t stride = size_t((W * bits + 31) / 32 * 4);
    const size_t start = 14 + info + after_info.size();
    std::vector<Uint8> b(start + stride * H, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, Uint32(b.size()));
    put32(b, 10, Uint32(start));
    put32(b, 14, info);
    put32(b, 18, W);
    put32(b, 22, H);
    put16(b, 26, 1);
    put16(b, 28, Uint32(bits));
    put32(b, 30, compression);
    put32(b, 34, Uint32(stride * H));
    put32(b, 46, Uint32(colours));
    if (masks && info >= 56)
        for (int i = 0; i < 4; i++)
            put32(b, 14 + 40 + 4 * size_t(i), masks[i]);
    if (info >= 108)
        put32(b, 14 + 56, 0x73524742);  // 'sRGB'
    std::copy(after_info.begin(), after_info.end(), b.begin() + 14 + info);
    for (int y = 0; y < H; y++)
        row(H - 1 - y, &b[start + size_t(y) * stride]);
    return b;
}

// A 32-bit picture whose pixel is masks-placed r, g, b and the fourth value fourth(x, y, c).
template <typename Fourth>
std::vector<Uint8> bmp32(Uint32 info, Uint32 compression, const Uint32 masks[4], Fourth fourth)
{
    auto place = [](Uint32 mask, Uint8 v) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            shift++;
        }
        return Uint32(v) << shift;
    };
    std::vector<Uint8> extra;
    if (compression == 3 && info == 40)
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < 4; k++)
                extra.push_back(Uint8(masks[i] >> (8 * k)));
    return bmp(info, 32, compression, extra, masks, 0, [&](int y, Uint8* out) {
        for (int x = 0; x < W; x++) {
            const rgb c = pixels()[y][x];
            const Uint32 v = place(masks[0], c.r) | place(masks[1], c.g) | place(masks[2], c.b) |
                             place(masks[3], fourth(x, y, c));
            for (int k = 0; k < 4; k++)
                out[4 * x + k] = Uint8(v >> (8 * k));
        }
    });
}

// A palettized picture whose palette holds white at two entries, the pixels using both.
inline std::vector<Uint8> bmp_palette(int bits)
{
    const rgb palette[] = {{0, 0, 0},      WHITE,        {0, 0, 255},  {200, 10, 10},
                           {10, 200, 10},  {128, 128, 128}, WHITE,      {250, 250, 250}};
    const int n = 8;
    std::vector<Uint8> pal;
    for (const rgb& c : palette) {
        pal.push_back(c.b);
        pal.push_back(c.g);
        pal.push_back(c.r);
        pal.push_back(0);
    }
    auto index = [&](int x, int y) {
        const rgb c = pixels()[y][x];
        if (is_white(c))
            return (x + y) % 2 ? 1 : 6;  // both whites, in turn
        for (int i = 0; i < n; i++)
            if (i != 1 && i != 6 && palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b)
                return i;
        return 0;
    };
    return bmp(40, bits, 0, pal, nullptr, n, [&](int y, Uint8* out) {
        for (int x = 0; x < W; x++) {
            if (bits == 8)
                out[x] = Uint8(index(x, y));
            else
                out[x / 2] = Uint8(out[x / 2] | (x % 2 ? index(x, y) : index(x, y) << 4));
        }
    });
}

inline std::vector<bmp_case> cases()
{
    static const Uint32 XRGB[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    static const Uint32 ABGR[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    static const Uint32 BGRA[4] = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
    std::vector<bmp_case> t;
    t.push_back({"32-bit plain, fourth byte 0x12",
                 bmp32(40, 0, XRGB, [](int, int, rgb) { return Uint8(0x12); })});
    t.push_back({"32-bit plain, fourth byte mixed, 0 on white",
                 bmp32(40, 0, XRGB, [](int x, int y, rgb c) { return is_white(c) ? Uint8(0) : Uint8(0x40 * ((x + y) % 4) + 0x3F); })});
    t.push_back({"32-bit bit fields with alpha, alpha 0 on white",
                 bmp32(124, 3, XRGB, [](int x, int, rgb c) { return is_white(c) ? Uint8(0) : Uint8(x % 2 ? 0xFF : 0x80); })});
    t.push_back({"32-bit bit fields with alpha, alpha 0 everywhere",
                 bmp32(108, 3, XRGB, [](int, int, rgb) { return Uint8(0); })});
    t.push_back({"32-bit bit fields, red in the low byte",
                 bmp32(108, 3, ABGR, [](int, int, rgb c) { return is_white(c) ? Uint8(0) : Uint8(0xFF); })});
    t.push_back({"32-bit bit fields, alpha in the low byte",
                 bmp32(124, 3, BGRA, [](int, int, rgb) { return Uint8(0x33); })});
    t.push_back({"8-bit palette, white twice", bmp_palette(8)});
    t.push_back({"4-bit palette, white twice", bmp_palette(4)});
    t.push_back({"24-bit", bmp(40, 24, 0, {}, nullptr, 0, [](int y, Uint8* out) {
        for (int x = 0; x < W; x++) {
            const rgb c = pixels()[y][x];
            out[3 * x] = c.b;
            out[3 * x + 1] = c.g;
            out[3 * x + 2] = c.r;
        }
    })});
    return t;
}

inline Uint32 read_pixel(SDL_Surface* s, int x, int y)
{
    SDL_Color c;
    return getpixel(s, x, y, s->format->BitsPerPixel, s->pitch, &c);
}

// Loads c the game's way and draws it keyed at (1, 1) and mirrored at (1, 5) of screen; each
// pixel drawn must be the screen's value of the picture's colour, and each white one must
// leave the background. What differs goes to faults, named by case and screen.
inline void check(const bmp_case& c, SDL_Surface* screen, const std::string& screen_name,
                  std::vector<std::string>& faults)
{
    const std::string where = c.name + " on " + screen_name;
    SDL_Surface* pic = load_picture_mem(c.bytes.data(), c.bytes.size());
    if (!pic) {
        faults.push_back(where + ": not loaded: " + SDL_GetError());
        return;
    }
    if (pic->w != W || pic->h != H) {
        faults.push_back(where + ": the wrong size");
        SDL_FreeSurface(pic);
        return;
    }
    const Uint32 background = SDL_MapRGB(screen->format, BACKGROUND.r, BACKGROUND.g, BACKGROUND.b);
    SDL_FillRect(screen, nullptr, background);
    key_white(pic);
    SDL_Rect at = {1, 1, 0, 0};
    SDL_UpperBlit(pic, nullptr, screen, &at);
    Uint32 key;
    white_key(pic, &key);
    SDL_Rect src = {0, 0, Uint16(W), Uint16(H)};
    SDL_Rect mirrored = {1, 5, 0, 0};
    SDL_ReverseBlt(pic, &src, screen, &mirrored, key);
    lock(screen);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const rgb p = pixels()[y][x];
            const Uint32 want = is_white(p) ? background : SDL_MapRGB(screen->format, p.r, p.g, p.b);
            const Uint32 keyed = read_pixel(screen, 1 + x, 1 + y);
            const Uint32 mirror = read_pixel(screen, 1 + (W - 1 - x), 5 + y);
            char line[200];
            if (keyed != want) {
                snprintf(line, sizeof line, ": keyed pixel %d,%d is 0x%08X, not 0x%08X", x, y, unsigned(keyed),
                         unsigned(want));
                faults.push_back(where + line);
            }
            if (mirror != want) {
                snprintf(line, sizeof line, ": mirrored pixel %d,%d is 0x%08X, not 0x%08X", x, y,
                         unsigned(mirror), unsigned(want));
                faults.push_back(where + line);
            }
        }
    }
    unlock(screen);
    SDL_FreeSurface(pic);
}

}  // namespace picture_table

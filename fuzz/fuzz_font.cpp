// fuzz_font: a font file with a text and a scale. The input is x and y (signed bytes), the
// scaled cell's width and height, the text's length and the text, then the font file's
// bytes. The font is loaded with SDL_InitFont and the text drawn plain and scaled onto
// surfaces of every depth the pixel code knows and one it refuses, in pixel memory of
// exactly their size, so a write past the last row shows; column 0 and row 0 must stay blank.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SDL_mxf.h"

namespace {

constexpr int HEADER = 5;          // x, y, width, height, text length
constexpr int MAX_TEXT = 64;       // longer texts only repeat the same glyphs
constexpr int MAX_SCALE = 32;      // cell sides are taken modulo this
const int depths[] = {8, 15, 16, 24, 32};
// A small surface where text wraps and reaches the bottom, and a wide one.
const struct {
    int w, h;
} sizes[] = {{37, 23}, {301, 41}};

char path[64];

// Draws onto a w x h surface of `bits` whose rows lie back to back in memory of their own.
void draw_on(SDL_Font* font, int bits, int w, int h, int x, int y, int sw, int sh, const char* text)
{
    const int bytes = (bits + 7) / 8;
    std::vector<Uint8> mem(size_t(w) * h * bytes);
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(mem.data(), w, h, bits, w * bytes, 0, 0, 0, 0);
    if (!s)
        return;
    SDL_PrintText(s, font, x, y, 0xFFFFFFFF, text);
    SDL_PrintTextScaled(s, font, x, y, sw, sh, 0xFFFFFFFF, text);
    SDL_PrintText(s, font, x + 1, y + 2, 0xFFFFFFFF, text);
    SDL_FreeSurface(s);
    const size_t row = size_t(w) * bytes;
    for (size_t i = 0; i < row; i++)
        if (mem[i])
            __builtin_trap();  // ink on row 0
    for (int r = 0; r < h; r++)
        for (int b = 0; b < bytes; b++)
            if (mem[r * row + b])
                __builtin_trap();  // ink in column 0
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_font_%d.mxf", int(getpid()));
    if (size < HEADER)
        return 0;
    const int x = int8_t(data[0]), y = int8_t(data[1]);
    const int sw = data[2] % MAX_SCALE, sh = data[3] % MAX_SCALE;
    size_t n = data[4];
    if (n > size - HEADER)
        n = size - HEADER;
    char text[MAX_TEXT + 1];
    const size_t kept = n < MAX_TEXT ? n : MAX_TEXT;
    memcpy(text, data + HEADER, kept);
    text[kept] = 0;

    FILE* f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data + HEADER + n, 1, size - HEADER - n, f);
    fclose(f);
    SDL_Font* font = SDL_InitFont(path);
    remove(path);
    for (int bits : depths)
        for (const auto& sz : sizes)
            draw_on(font, bits, sz.w, sz.h, x, y, sw, sh, text);
    SDL_FreeFont(font);
    return 0;
}

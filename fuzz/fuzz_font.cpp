// fuzz_font: SDL_InitFont on arbitrary bytes, then a short text drawn with the font, plain
// and scaled, onto a small screen.
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "SDL_mxf.h"

// Text with a newline, a space, a byte above 127 and enough glyphs to wrap on the surface.
static const char* const TEXT = "Ab 1\n\xe9~Zq.|W";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char path[64];
    static SDL_Surface* screen;
    if (!path[0]) {
        snprintf(path, sizeof path, "/tmp/fuzz_font_%d.mxf", static_cast<int>(getpid()));
        screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 24, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    }
    FILE* f = fopen(path, "wb");
    if (!f || !screen) {
        if (f)
            fclose(f);
        return 0;
    }
    fwrite(data, 1, size, f);
    fclose(f);
    SDL_Font* font = SDL_InitFont(path);
    SDL_PrintText(screen, font, 1, 1, 0xFFFFFF, TEXT);
    SDL_PrintText(screen, font, -5, 9, 0xFFFFFF, TEXT);
    SDL_PrintTextScaled(screen, font, 2, -3, 7, 5, 0xFFFFFF, TEXT);
    SDL_FreeFont(font);
    return 0;
}

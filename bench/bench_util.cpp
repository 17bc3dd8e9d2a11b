// bench_util.cpp: the benchmark surfaces.
#include "bench_util.h"

#include "SDL_mxf.h"

SDL_Surface* bench_screen()
{
    // Made on the first call and shared by later ones, so callers must not free it, and pixels
    // drawn by one benchmark stay for the next.
    static SDL_Surface* screen =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    return screen;
}

static SDL_Surface* make24(int w, int h)
{
    // The channel order a Windows BMP loads with.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

SDL_Surface* bench_picture24(int w, int h)
{
    SDL_Surface* s = make24(w, h);
    void* px = lock(s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            setpixel(px, x, y, SDL_MapRGB(s->format, Uint8(x * 7), Uint8(y * 5), Uint8(x ^ y)), 24, s->pitch);
    unlock(s);
    return s;
}

SDL_Surface* bench_sprite24(int w, int h)
{
    SDL_Surface* s = bench_picture24(w, h);
    void* px = lock(s);
    Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    // Only columns 4 to w - 5 keep the pattern, broken by a white pixel wherever x + y divides by
    // 5; a sprite 8 pixels wide or less comes out all white.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x < 4 || x >= w - 4 || ((x + y) % 5) == 0)
                setpixel(px, x, y, white, 24, s->pitch);
    unlock(s);
    return s;
}

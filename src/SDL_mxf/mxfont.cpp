// mxfont.cpp: MXF font files, and text drawn with them pixel by pixel.
#include "SDL_mxf.h"

#include <cstdio>
#include <cstdlib>

SDL_Font* SDL_InitFont(const char* src)
{
    (void)src;
    return nullptr;
}

int InitFont(SDL_Font* m, int width, int height, int color)
{
    (void)m; (void)width; (void)height; (void)color;
    return 0;
}

void SDL_FreeFont(SDL_Font* m)
{
    free(m);
}

int SDL_PrintText(SDL_Surface* surf, SDL_Font* fnt, int x, int y, Uint32 color, const char* src)
{
    (void)surf; (void)fnt; (void)x; (void)y; (void)color; (void)src;
    return 0;
}

void SDL_PrintTextScaled(SDL_Surface* surf, SDL_Font* fnt, int x, int y, int w, int h, Uint32 color,
                         const char* src)
{
    (void)surf; (void)fnt; (void)x; (void)y; (void)w; (void)h; (void)color; (void)src;
}

int SDL_GetFX(SDL_Font* m, int x, int nw)
{
    return int(double(x) * m->mx / nw);
}

int SDL_GetFZ(SDL_Font* m, int y, int nh)
{
    return int(double(y) * m->my / nh);
}

// blank.h: the 1 × 1 screen the fuzzers draw the frames they do not look at on. The game's
// state is set back between inputs by game_reset, as at the program's start.
#pragma once

#include <SDL.h>

// A 1 × 1 surface in screen's format. A frame drawn on it runs all its rules, and SDL and the
// game's own drawing clip nearly all of its pixels away; null when SDL has no memory.
static inline SDL_Surface* make_blank(const SDL_Surface* screen)
{
    const SDL_PixelFormat* f = screen->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                f->Amask);
}

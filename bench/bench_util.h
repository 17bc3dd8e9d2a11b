// bench_util.h: surfaces shaped like the game's: a 32-bit screen and 24-bit pictures as BMP files load.
#pragma once

#include <SDL.h>

// A 640 × 480 32-bit software screen, made once.
SDL_Surface* bench_screen();
// A 24-bit picture of w × h filled with a busy pattern.
SDL_Surface* bench_picture24(int w, int h);
// A 24-bit sprite with a white (transparent) border around a figure.
SDL_Surface* bench_sprite24(int w, int h);

// scenes.h: the game's screens in fixed states, each drawn by the game's own render() as
// one pass of the main loop draws it, for the frame dumps of the desktop and the browser.
#pragma once

#include <SDL.h>

// Receives one frame: its name and the screen surface it was drawn on.
typedef void (*frame_sink)(const char* name, SDL_Surface* screen);

// Loads the game from the working directory with init() (front must be set), then draws
// every scene, seeding rand() with seed before each frame, and hands each to sink. 0 when
// a picture or the first level is missing.
int draw_scenes(unsigned seed, frame_sink sink);

// The whole dump: SDL started, a screen of depth bits as front, data_dir as the working
// directory, draw_scenes, SDL shut. 0 when every scene was drawn; 1, the reason on stderr,
// when SDL, the folder, a picture or the first level fails. (What sink meets is its own.)
int dump_scenes(const char* data_dir, int depth, unsigned seed, frame_sink sink);

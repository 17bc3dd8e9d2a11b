// slots.h: the asset slots, the fonts and the file names they load from, init and rls.
#pragma once

#include <SDL.h>

#include "SDL_mxf.h"

constexpr int EVIL_SETS = 4;
constexpr int ITEM_IMAGES = 8;      // slots of collect; play draws kind t with collect[t]
extern SDL_Surface* gfx[16];        // map tiles; 14 is the exit
extern SDL_Surface* hgfx[12];       // hero frames: 0-3 walk, 4 jump, 5-8 shot
extern SDL_Surface* particles[4];   // 0: the bullet
extern SDL_Surface* bg[8];          // 0: the background picture
extern SDL_Surface* collect[ITEM_IMAGES];  // item images by kind
extern SDL_Surface* crest;          // the intro screen's emblem
extern SDL_Surface* logo;           // the title picture
extern SDL_Surface* evil_gfx[44];   // enemy frames, 4 sets of 11
extern const char* const img_str[]; // tile file names, ended by ""
extern const char* const hstr[];    // hero file names, ended by ""
extern const char* const ev[];      // enemy set folders, ended by ""
extern SDL_Font* font;              // the large font
extern SDL_Font* cfont;             // the small font

// Copies file into one static buffer and returns it; dir is not applied, so every
// path stays relative to the working directory.
char* get_path(const char* dir, const char* file);
// Loads fonts and images with progress messages and prepares the first game.
void init();
// Releases images, fonts and the level.
void rls();
// A loading message alone on a black screen at 25, 25, shown at once.
void loading_message(const char* text, SDL_Font* f, Uint8 r, Uint8 g, Uint8 b);

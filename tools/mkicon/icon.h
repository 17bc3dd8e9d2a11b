// icon.h: a desktop icon made from a picture of the data tree: cropped to its figure and
// enlarged by whole pixels onto a clear square.
#pragma once

#include <SDL.h>

constexpr int MAX_ICON = 1024;  // the largest icon side made

// The size x size icon of picture (any depth, pure white see-through) as a new 32-bit
// surface with alpha, clear around the figure; null, with *why saying what is wrong, when the picture has no figure or memory
// runs out. size must be 1 to MAX_ICON.
SDL_Surface* make_icon(SDL_Surface* picture, int size, const char** why);

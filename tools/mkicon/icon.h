// icon.h: a desktop icon made from a picture of the data tree: cropped to its figure and
// enlarged by whole pixels onto a clear square.
#pragma once

#include <SDL.h>

constexpr int MAX_ICON = 1024;  // the largest icon side made

// A maskable icon (an app's, which a launcher cuts to its own shape): the figure inside the
// centred circle of MASK_SAFE_PERMILLE of the side that every shape keeps, on an opaque
// background of the page's colour.
constexpr int MASK_SAFE_PERMILLE = 800;
constexpr int MASK_BACK_R = 0x11, MASK_BACK_G = 0x11, MASK_BACK_B = 0x11;

// The size x size icon of picture (any depth, pure white see-through) as a new 32-bit
// surface with alpha, clear around the figure; null, with *why saying what is wrong, when the picture has no figure or memory
// runs out. size must be 1 to MAX_ICON.
SDL_Surface* make_icon(SDL_Surface* picture, int size, const char** why);
// The same figure as a maskable icon: opaque all over, the figure inside the safe circle.
SDL_Surface* make_maskable_icon(SDL_Surface* picture, int size, const char** why);

// blit.h: the drawing primitives the sprites and collisions use: the white key, the
// mirrored blit and the rectangle overlap.
#pragma once

#include <SDL.h>

// Pure white in pic's own format, the colour every sprite shows as see-through: 1, with its
// value in *key; 0 when pic cannot hold pure white (a palette without it), and then *key is
// a value no pixel of pic has, so a blit keyed with it leaves nothing out.
int white_key(const SDL_Surface* pic, Uint32* key);
// Gives pic its own pure white as source colour key; nothing when it has that key already
// (setting it again makes SDL rebuild pic's blit mapping) or cannot hold white.
void key_white(SDL_Surface* pic);

// Copies the w × h block at the top-left of src to (dstrect->x, dstrect->y) of dst,
// mirrored left to right, leaving out source pixels equal to key; clipped to both.
void SDL_ReverseBlt(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect, Uint32 key);
// 1 when rectangle a (which must keep clear of the screen's border) overlaps b, whose
// right and bottom edges count as inside.
int SDL_Colide(SDL_Rect* a, SDL_Rect* b);


// SDL_mxf.h: direct pixel access to SDL surfaces, and the MXF bitmap fonts drawn with it.
//
// Pixel access takes a depth code that may be either bytes or bits per pixel (1/8, 2/15/16,
// 3/24, 4/32); anything else is refused. Callers lock a surface once per drawing
// operation, never per pixel. Fonts are 128 glyphs of mx columns by my rows; a cell
// inks when it differs from tcolor, which is 0 for every loaded font.
#pragma once

#include <SDL.h>
#include <cstddef>

// Pixel access -------------------------------------------------------------------

// Locks surf when SDL says it must be locked; returns its pixel memory, or null when the
// lock fails or the depth is not one we can address. Pair every call with unlock().
void* lock(SDL_Surface* surf);
// Releases a lock taken by lock(); harmless when none was taken.
void unlock(SDL_Surface* surf);
// Writes one pixel at (x, y) of buff; no bounds are tested.
void setpixel(void* buff, Uint32 x, Uint32 y, Uint32 color, Uint8 type, Uint16 pitch);
// Reads one pixel of a locked surface and its red, green and blue into col.
Uint32 getpixel(SDL_Surface* surf, Sint32 x, Sint32 y, Uint8 type, Uint16 pitch, SDL_Color* col);
// Whether SDL requires surf to be locked before its pixels are touched.
int must_lock(const SDL_Surface* surf);

// Fonts ----------------------------------------------------------------------------

constexpr Sint32 MXF_MAGIC = -100;
constexpr int MXF_GLYPHS = 128;
constexpr int MXF_MAX_SIZE = 250;

// The 16-byte header of an MXF file, all little-endian signed 32-bit.
struct mxf_header {
    Sint32 magic;        // always MXF_MAGIC
    Sint32 width;        // glyph columns, 0 to 250
    Sint32 height;       // glyph rows, at most 250
    Sint32 transparent;  // value of cells the file does not supply
};
static_assert(sizeof(mxf_header) == 16, "MXF header is 16 bytes");
static_assert(offsetof(mxf_header, width) == 4 && offsetof(mxf_header, height) == 8 &&
              offsetof(mxf_header, transparent) == 12, "MXF header field offsets");

// One glyph: fnt_ptr[column][row], columns and rows from 0.
struct letter {
    Sint32** fnt_ptr;
};

// A loaded font: 128 glyphs of mx × my cells.
struct SDL_Font {
    Sint32 mx;
    Sint32 my;
    Sint32 tcolor;
    letter letters[MXF_GLYPHS];
};

// Loads an MXF file; null when it cannot be opened, is no regular file, is not MXF, or is
// out of range.
SDL_Font* SDL_InitFont(const char* src);
// Makes m a blank font of width × height cells of value color; 1 on success, 0 when
// memory ran out (then m holds no tables).
int InitFont(SDL_Font* m, int width, int height, int color);
// Releases a font made by SDL_InitFont; null is ignored.
void SDL_FreeFont(SDL_Font* m);

// Draws src at (x, y); 1 when it stopped at the surface's bottom, else 0. A null font, or a
// surface lock() cannot address, draws nothing; bytes above 127 step like a space.
int SDL_PrintText(SDL_Surface* surf, SDL_Font* fnt, int x, int y, Uint32 color, const char* src);
// Draws src with every glyph stretched to w × h pixels.
void SDL_PrintTextScaled(SDL_Surface* surf, SDL_Font* fnt, int x, int y, int w, int h, Uint32 color,
                         const char* src);
// The glyph column shown by column x of a cell nw wide, and the row for row y of nh.
int SDL_GetFX(SDL_Font* m, int x, int nw);
int SDL_GetFZ(SDL_Font* m, int y, int nh);

// files.h: how the game opens its data files. Only regular files are opened, and never in
// a way that can wait: a pipe, a directory, a device or a socket where a level, a font or a
// picture should be is a missing file. A picture's BMP header is checked against the file's
// size before SDL decodes it, so no picture costs more memory than its pixels need.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdio>

constexpr int PICTURE_MAX_SIDE = 4096;  // pictures wider or taller than this are refused
constexpr int BMP_HEAD_BYTES = 54;      // what the header check reads: file and info header

// Opens path for reading in binary mode when it names a regular file (a link to one too);
// null, without waiting, for anything else and for a file that cannot be opened.
FILE* open_regular(const char* path);

// Why the first n bytes of a BMP file of size bytes describe no picture the game should
// decode (not a BMP, a side of 0 or above PICTURE_MAX_SIDE, a depth or compression SDL
// does not read, pixels that run past the file's end...); null when the header is sound.
const char* bmp_header_fault(const Uint8* head, size_t n, long long size);

// Decodes the BMP of size bytes that rw reads from its start, after the header check; null
// when it is refused or SDL cannot decode it (SDL_GetError says why). Always closes rw.
SDL_Surface* load_picture_rw(SDL_RWops* rw, long long size);
// What the game makes of a picture SDL has just decoded (null passes through): no alpha
// channel but in the browser, the bits of no channel cleared, each white pixel the one
// white its format maps. s is freed or returned; null when memory runs out.
SDL_Surface* settle_picture(SDL_Surface* s);
// The same on a BMP held in memory.
SDL_Surface* load_picture_mem(const void* data, size_t size);
// A picture file through open_regular and the header check: the game's one way to load a
// picture, in the file's own pixel format; null for a missing, irregular or refused file.
SDL_Surface* load_picture(const char* path);

// png.h: PNG output for the tools (icons, level maps), through Debian's stb_image_write.
#pragma once

#include <SDL.h>

// Writes an RGB picture of w x h pixels, 3 bytes a pixel, stride bytes a row, to path, encoded
// in memory and written whole with io_write (an old file survives a failed write).
// Returns 1 when the file was written, 0 (with a line on stderr naming path and why) when not.
int png_write_rgb(const char* path, int w, int h, const unsigned char* rgb, int stride);
// Writes any SDL surface, of any depth, as a PNG: RGB, or RGBA when the surface has an alpha
// channel (a colour key is not alpha: keyed pixels are written as they are). 1 on success.
int png_write_surface(const char* path, SDL_Surface* surf);

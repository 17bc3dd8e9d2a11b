// png.cpp: PNG output for the tools, a thin layer over stb_image_write.
#include "png.h"

#include <stb_image_write.h>

#include <cstdio>

int png_write_rgb(const char* path, int w, int h, const unsigned char* rgb, int stride)
{
    if (w <= 0 || h <= 0 || !rgb || !stbi_write_png(path, w, h, 3, rgb, stride)) {
        fprintf(stderr, "%s: cannot write the PNG file\n", path);
        return 0;
    }
    return 1;
}

int png_write_surface(const char* path, SDL_Surface* surf)
{
    if (!surf) {
        fprintf(stderr, "%s: no picture to write\n", path);
        return 0;
    }
    // SDL does the depth conversion: into a 24-bit surface whose bytes are R, G, B in
    // memory order on either byte order, which is what the PNG rows hold.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint32 rmask = 0x0000ff, gmask = 0x00ff00, bmask = 0xff0000;
#else
    const Uint32 rmask = 0xff0000, gmask = 0x00ff00, bmask = 0x0000ff;
#endif
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, surf->w, surf->h, 24, rmask, gmask, bmask, 0);
    if (!rgb) {
        fprintf(stderr, "%s: out of memory for a %d x %d picture\n", path, surf->w, surf->h);
        return 0;
    }
    // A keyed source would leave its key pixels out of the copy; the PNG shows them as they are.
    Uint32 flags = surf->flags & SDL_SRCCOLORKEY;
    Uint32 key = surf->format->colorkey;
    SDL_SetColorKey(surf, 0, 0);
    SDL_BlitSurface(surf, nullptr, rgb, nullptr);
    if (flags)
        SDL_SetColorKey(surf, flags, key);
    int ok = 0;
    if (SDL_LockSurface(rgb) == 0) {
        ok = png_write_rgb(path, rgb->w, rgb->h, static_cast<const unsigned char*>(rgb->pixels), rgb->pitch);
        SDL_UnlockSurface(rgb);
    }
    SDL_FreeSurface(rgb);
    return ok;
}

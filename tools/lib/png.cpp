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
    // SDL does the depth conversion: into a surface whose bytes are R, G, B (and A, when the
    // source has an alpha channel) in memory order on either byte order, as the PNG rows are.
    const int channels = surf->format->Amask ? 4 : 3;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint32 rmask = 0x000000ff, gmask = 0x0000ff00, bmask = 0x00ff0000, amask = 0xff000000;
#else
    const Uint32 rmask = 0xffu << (8 * channels - 8), gmask = rmask >> 8, bmask = rmask >> 16, amask = 0x000000ff;
#endif
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, surf->w, surf->h, 8 * channels, rmask, gmask,
                                            bmask, channels == 4 ? amask : 0);
    if (!out) {
        fprintf(stderr, "%s: out of memory for a %d x %d picture\n", path, surf->w, surf->h);
        return 0;
    }
    // A keyed source would leave its key pixels out of the copy, and a blended one would mix
    // its alpha away; the PNG holds the picture's own pixels.
    const Uint32 keyed = surf->flags & SDL_SRCCOLORKEY, key = surf->format->colorkey;
    const Uint32 blended = surf->flags & SDL_SRCALPHA;
    const Uint8 alpha = surf->format->alpha;
    SDL_SetColorKey(surf, 0, 0);
    SDL_SetAlpha(surf, 0, 0);
    SDL_BlitSurface(surf, nullptr, out, nullptr);
    if (keyed)
        SDL_SetColorKey(surf, keyed, key);
    if (blended)
        SDL_SetAlpha(surf, blended, alpha);
    int ok = 0;
    if (SDL_LockSurface(out) == 0) {
        const unsigned char* px = static_cast<const unsigned char*>(out->pixels);
        if (channels == 3)
            ok = png_write_rgb(path, out->w, out->h, px, out->pitch);
        else if (stbi_write_png(path, out->w, out->h, 4, px, out->pitch))
            ok = 1;
        else
            fprintf(stderr, "%s: cannot write the PNG file\n", path);
        SDL_UnlockSurface(out);
    }
    SDL_FreeSurface(out);
    return ok;
}

// png.cpp: PNG output for the tools, a thin layer over stb_image_write.
#include "png.h"

#include <stb_image_write.h>

#include <cstdio>
#include <string>

#include "io.h"

namespace {

// stb_image_write's sink: the encoded bytes gather in memory, for one checked write.
void gather(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

// Encodes the rows as a PNG of channels bytes a pixel and writes it with io_write.
int encode_and_write(const char* path, int w, int h, int channels, const unsigned char* px, int stride)
{
    std::string png;
    if (w <= 0 || h <= 0 || !px || !stbi_write_png_to_func(gather, &png, w, h, channels, px, stride)) {
        fprintf(stderr, "%s: cannot encode the PNG file\n", path);
        return 0;
    }
    std::string why;
    if (!io_write(path, png.data(), png.size(), &why)) {
        fprintf(stderr, "%s\n", why.c_str());
        return 0;
    }
    return 1;
}

}  // namespace

int png_write_rgb(const char* path, int w, int h, const unsigned char* rgb, int stride)
{
    return encode_and_write(path, w, h, 3, rgb, stride);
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
        ok = encode_and_write(path, out->w, out->h, channels, px, out->pitch);
        SDL_UnlockSurface(out);
    }
    SDL_FreeSurface(out);
    return ok;
}

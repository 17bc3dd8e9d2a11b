// pixelbuffer.cpp: lock, unlock and single-pixel reads and writes on SDL surfaces.
#include "SDL_mxf.h"

// 15 is SDL's depth for X1R5G5B5 pictures, the usual 16-bit BMP: 2-byte pixels like 16.
static int pixel_size(Uint8 type)
{
    switch (type) {
    case 1: case 8: return 1;
    case 2: case 15: case 16: return 2;
    case 3: case 24: return 3;
    case 4: case 32: return 4;
    default: return 0;
    }
}

// SDL 1.2's own rule: an offset, or SDL_HWSURFACE, SDL_ASYNCBLIT or SDL_RLEACCEL (0x4005)
// among the flags. The browser's SDL always asks for the lock.
int must_lock(const SDL_Surface* surf)
{
    (void)surf;  // the browser's SDL_MUSTLOCK does not look at it
    return SDL_MUSTLOCK(surf) ? 1 : 0;
}

void* lock(SDL_Surface* surf)
{
    if (must_lock(surf) && SDL_LockSurface(surf) < 0)
        return nullptr;
    if (pixel_size(surf->format->BitsPerPixel) == 0)
        return nullptr;
    return surf->pixels;
}

void unlock(SDL_Surface* surf)
{
    if (must_lock(surf))
        SDL_UnlockSurface(surf);
}

void setpixel(void* buff, Uint32 x, Uint32 y, Uint32 color, Uint8 type, Uint16 pitch)
{
    Uint8* row = static_cast<Uint8*>(buff) + size_t(y) * pitch;
    switch (pixel_size(type)) {
    case 1:
        row[x] = Uint8(color);
        break;
    case 2:
        reinterpret_cast<Uint16*>(row)[x] = Uint16(color);
        break;
    case 3: {
        // Little-endian byte order of the value, whatever the format's shifts say.
        Uint8* p = row + size_t(x) * 3;
        p[0] = Uint8(color);
        p[1] = Uint8(color >> 8);
        p[2] = Uint8(color >> 16);
        break;
    }
    case 4:
        reinterpret_cast<Uint32*>(row)[x] = color;
        break;
    default:
        break;
    }
}

Uint32 getpixel(SDL_Surface* surf, Sint32 x, Sint32 y, Uint8 type, Uint16 pitch, SDL_Color* col)
{
    const Uint8* row = static_cast<const Uint8*>(surf->pixels) + ptrdiff_t(y) * pitch;
    Uint32 value;
    switch (pixel_size(type)) {
    case 1:
        value = row[x];
        break;
    case 2:
        value = reinterpret_cast<const Uint16*>(row)[x];
        break;
    case 3: {
        const Uint8* p = row + ptrdiff_t(x) * 3;
        const SDL_PixelFormat* f = surf->format;
        col->r = p[f->Rshift / 8];
        col->g = p[f->Gshift / 8];
        col->b = p[f->Bshift / 8];
        return SDL_MapRGB(surf->format, col->r, col->g, col->b);
    }
    case 4:
        value = reinterpret_cast<const Uint32*>(row)[x];
        break;
    default:
        return 0;
    }
    SDL_GetRGB(value, surf->format, &col->r, &col->g, &col->b);
    return value;
}

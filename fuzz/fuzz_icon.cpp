// Fuzzes the icon maker: the input bytes as a BMP file read as mkicon reads its picture (the
// game's header check, then SDL's reader) and, when that refuses them, as a small picture
// (width, height and icon size from the first bytes, then RGB pixels).
#include "../tools/mkicon/icon.cpp"

#include "files.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

SDL_Surface* raw_picture(const uint8_t* data, size_t size)
{
    if (size < 3)
        return nullptr;
    const int w = data[0] % 64 + 1, h = data[1] % 64 + 1;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    if (!s)
        return nullptr;
    SDL_LockSurface(s);
    const uint8_t* px = data + 3;
    const size_t n = size - 3;
    for (int y = 0; y < h; y++) {
        Uint8* line = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < 3 * w; i++) {
            const size_t at = size_t(y) * 3 * w + i;
            line[i] = at < n ? px[at] : 255;
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

void check(SDL_Surface* picture, int size)
{
    for (auto make : {make_icon, make_maskable_icon}) {
        const char* why = nullptr;
        SDL_Surface* icon = make(picture, size, &why);
        if (!icon && !why)
            __builtin_trap();
        if (icon && (icon->w != size || icon->h != size))
            __builtin_trap();
        SDL_FreeSurface(icon);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int icon_size = size ? data[size - 1] % MAX_ICON / 4 + 1 : 1;
    SDL_Surface* bmp = load_picture_mem(data, size);
    if (bmp) {
        check(bmp, icon_size);
        SDL_FreeSurface(bmp);
    } else if (SDL_Surface* raw = raw_picture(data, size)) {
        check(raw, data[2] % 96 + 1);
        SDL_FreeSurface(raw);
    }
    return 0;
}

// bmpfile.cpp: 24-bit BMP writing through SDL_SaveBMP, BMP reading through the game's
// picture loader, and pictures back to .art text.
#include "artc.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "io.h"

namespace {

// Characters handed out to colours when a picture is turned back into text: white is always
// '.', and the rest are in an order that keeps the first colours easy to read apart.
const char ART_CHARS[] =
    "#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "@$%&*+=-:;,'`\"!?/\\|_~^<>()[]{}";

// pic as a 24-bit surface whose bytes are blue, green, red in memory, the order of a BMP's
// pixels, so SDL_SaveBMP writes them without a conversion.
SDL_Surface* bgr_surface(const ArtPicture& pic)
{
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Uint32 rmask = 0xFF0000, gmask = 0x00FF00, bmask = 0x0000FF;
#else
    const Uint32 rmask = 0x0000FF, gmask = 0x00FF00, bmask = 0xFF0000;
#endif
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, pic.w, pic.h, 24, rmask, gmask, bmask, 0);
    if (!s)
        return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < pic.h; y++) {
        const uint8_t* from = &pic.rgb[(size_t)y * pic.w * 3];
        uint8_t* to = (uint8_t*)s->pixels + (size_t)y * s->pitch;
        for (int x = 0; x < pic.w; x++, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

}  // namespace

int bmp_write(const char* path, const ArtPicture& pic, std::string* err)
{
    SDL_Surface* s = bgr_surface(pic);
    if (!s) {
        *err = std::string("cannot write ") + path + ": out of memory";
        return 0;
    }
    const int saved = io_save_bmp(path, s, err);
    SDL_FreeSurface(s);
    return saved;
}

int bmp_read(const char* path, ArtPicture* pic, std::string* err)
{
    SDL_Surface* s = io_load_picture(path, err);
    if (!s)
        return 0;
    if (s->w > ART_MAX_SIDE || s->h > ART_MAX_SIDE) {
        *err = std::string(path) + ": " + std::to_string(s->w) + " x " + std::to_string(s->h) +
               " pixels: a source holds at most " + std::to_string(ART_MAX_SIDE) + " a side";
        SDL_FreeSurface(s);
        return 0;
    }
    // Converting to a known 24-bit layout spares us every depth and palette case.
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, 24, 0x0000FF, 0x00FF00,
                                            0xFF0000, 0);
    if (!rgb) {
        SDL_FreeSurface(s);
        *err = std::string(path) + ": out of memory";
        return 0;
    }
    SDL_Surface* conv = SDL_ConvertSurface(s, rgb->format, SDL_SWSURFACE);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
    if (!conv) {
        *err = std::string(path) + ": cannot convert";
        return 0;
    }
    pic->w = conv->w;
    pic->h = conv->h;
    pic->rgb.assign((size_t)conv->w * conv->h * 3, 0);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; y++) {
        const uint8_t* row = (const uint8_t*)conv->pixels + (size_t)y * conv->pitch;
        memcpy(&pic->rgb[(size_t)y * conv->w * 3], row, (size_t)conv->w * 3);
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return 1;
}

int art_from_picture(const ArtPicture& pic, std::string* text, std::string* err)
{
    std::vector<uint32_t> colours;
    std::vector<char> chars;
    std::string rows;
    const size_t limit = sizeof ART_CHARS - 1;
    for (int i = 0; i < pic.w * pic.h; i++) {
        const uint8_t* px = &pic.rgb[(size_t)i * 3];
        uint32_t c = (uint32_t)px[0] << 16 | (uint32_t)px[1] << 8 | px[2];
        size_t k = 0;
        while (k < colours.size() && colours[k] != c)
            k++;
        if (k == colours.size()) {
            size_t others = 0;
            for (uint32_t seen : colours)
                others += seen != 0xFFFFFF;
            if (c != 0xFFFFFF && others >= limit) {
                char buf[128];
                snprintf(buf, sizeof buf, "more than %d colours: too many to write as text",
                         (int)limit + 1);
                *err = buf;
                return 0;
            }
            colours.push_back(c);
            chars.push_back(c == 0xFFFFFF ? '.' : ART_CHARS[others]);
        }
        rows += chars[k];
        if (i % pic.w == pic.w - 1)
            rows += '\n';
    }
    char line[64];
    *text = "# written back from a BMP by artc\n";
    for (size_t k = 0; k < colours.size(); k++) {
        snprintf(line, sizeof line, "colour %c %06X\n", chars[k], (unsigned)colours[k]);
        *text += line;
    }
    snprintf(line, sizeof line, "size %d %d\npixels\n", pic.w, pic.h);
    *text += line;
    *text += rows;
    return 1;
}

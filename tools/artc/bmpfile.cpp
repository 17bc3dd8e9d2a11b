// bmpfile.cpp: 24-bit BMP writing, BMP reading through SDL, and pictures back to .art text.
#include "artc.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int FILE_HEADER_BYTES = 14;
constexpr int INFO_HEADER_BYTES = 40;
constexpr int BITS_PER_PIXEL = 24;
// 72 dpi, as most paint programs write it; SDL ignores it.
constexpr uint32_t PIXELS_PER_METRE = 2835;

void put16(std::vector<uint8_t>* b, uint32_t v)
{
    b->push_back((uint8_t)(v & 0xFF));
    b->push_back((uint8_t)((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>* b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Characters handed out to colours when a picture is turned back into text: white is always
// '.', and the rest are in an order that keeps the first colours easy to read apart.
const char ART_CHARS[] =
    "#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "@$%&*+=-:;,'`\"!?/\\|_~^<>()[]{}";

}  // namespace

void bmp_encode(const ArtPicture& pic, std::vector<uint8_t>* bytes)
{
    const uint32_t row_bytes = ((uint32_t)pic.w * 3 + 3) & ~3u;
    const uint32_t data_bytes = row_bytes * (uint32_t)pic.h;
    const uint32_t offset = FILE_HEADER_BYTES + INFO_HEADER_BYTES;
    bytes->clear();
    bytes->reserve(offset + data_bytes);
    bytes->push_back('B');
    bytes->push_back('M');
    put32(bytes, offset + data_bytes);
    put32(bytes, 0);
    put32(bytes, offset);
    put32(bytes, INFO_HEADER_BYTES);
    put32(bytes, (uint32_t)pic.w);
    put32(bytes, (uint32_t)pic.h);  // positive height: rows stored bottom-up
    put16(bytes, 1);
    put16(bytes, BITS_PER_PIXEL);
    put32(bytes, 0);  // BI_RGB, no compression
    put32(bytes, data_bytes);
    put32(bytes, PIXELS_PER_METRE);
    put32(bytes, PIXELS_PER_METRE);
    put32(bytes, 0);
    put32(bytes, 0);
    for (int y = pic.h - 1; y >= 0; y--) {
        const uint8_t* px = &pic.rgb[(size_t)y * pic.w * 3];
        for (int x = 0; x < pic.w; x++, px += 3) {
            bytes->push_back(px[2]);
            bytes->push_back(px[1]);
            bytes->push_back(px[0]);
        }
        for (uint32_t pad = (uint32_t)pic.w * 3; pad < row_bytes; pad++)
            bytes->push_back(0);
    }
}

int bmp_write(const char* path, const ArtPicture& pic, std::string* err)
{
    std::vector<uint8_t> bytes;
    bmp_encode(pic, &bytes);
    FILE* f = fopen(path, "wb");
    if (!f) {
        *err = std::string(path) + ": cannot write";
        return 0;
    }
    size_t put = fwrite(bytes.data(), 1, bytes.size(), f);
    if (fclose(f) != 0 || put != bytes.size()) {
        *err = std::string(path) + ": cannot write";
        return 0;
    }
    return 1;
}

int bmp_read(const char* path, ArtPicture* pic, std::string* err)
{
    SDL_Surface* s = SDL_LoadBMP(path);
    if (!s) {
        *err = std::string(path) + ": not a BMP that SDL reads";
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

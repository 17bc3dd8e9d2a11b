// test_util.cpp: the helpers of test_util.h that need no POSIX call (whole files in and
// out, the level path limit, pictures in each pixel format), which the unit tests built for
// Windows link too; test_util_posix.cpp holds the rest.
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files.h"
#include "game.h"

namespace test_util {

std::string read_rest(FILE* f)
{
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

// fopen of a UTF-8 path: on Windows fopen takes the system's code page, which cannot say
// every letter of a build path.
static FILE* open_path(const std::string& path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + strlen(mode));
    return _wfopen(std::filesystem::u8path(path).c_str(), wide_mode.c_str());
#else
    return fopen(path.c_str(), mode);
#endif
}

std::string read_file(const std::string& path)
{
    FILE* f = open_path(path, "rb");
    return f ? read_rest(f) : std::string();
}

bool write_file(const std::string& path, const void* data, size_t n)
{
    FILE* f = open_path(path, "wb");
    if (!f) {
        ADD_FAILURE() << "cannot write " << path;
        return false;
    }
    const bool whole = n == 0 || fwrite(data, 1, n, f) == n;
    if (fclose(f) != 0 || !whole) {
        ADD_FAILURE() << "short write to " << path;
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::string& data)
{
    return write_file(path, data.data(), data.size());
}

std::string level_path_too_long(const std::string& path)
{
    if (path.size() < PATH_SIZE)
        return std::string();
    return path + ": " + std::to_string(path.size()) + " bytes, over the game's " +
           std::to_string(PATH_SIZE - 1) + "-byte level path (the build path is too long)";
}

// The size is repeated in the header, so a new format changes both.
const picture_format_name picture_formats[6] = {
    {PIC_RGB24, "24-bit"},
    {PIC_ARGB32, "32-bit with alpha"},
    {PIC_RGB565, "16-bit 565"},
    {PIC_XRGB1555, "15-bit 555"},
    {PIC_PAL8, "8-bit palettized"},
    {PIC_PAL8_NO_WHITE, "8-bit palettized without white"},
};

SDL_Surface* picture_as(picture_format format, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = nullptr;
    switch (format) {
    case PIC_RGB24: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0xFF00, 0xFF, 0); break;
    case PIC_ARGB32:
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        break;
    case PIC_RGB565: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case PIC_XRGB1555: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 15, 0x7C00, 0x03E0, 0x001F, 0); break;
    case PIC_PAL8:
    case PIC_PAL8_NO_WHITE: {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
        // Every entry is set: SDL starts a palette all white.
        const Uint8 light = format == PIC_PAL8 ? 255 : 250;
        // The 250 entries not listed are zero, thus black; entry 5 gives SDL_MapRGB an exact match
        // for the colour asked for.
        SDL_Color colours[256] = {
            {0, 0, 0, 0}, {light, light, light, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {r, g, b, 0},
        };
        // Asking for white must not bring it back into the palette without it: entry 5 then
        // becomes 250, 250, 250 as well.
        if (r == 255 && g == 255 && b == 255)
            colours[5] = colours[1];
        if (s)
            SDL_SetColors(s, colours, 0, 256);
        break;
    }
    }
    EXPECT_NE(s, nullptr) << SDL_GetError();
    if (s)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

SDL_Surface* loaded_picture_as(picture_format format, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = settle_picture(picture_as(format, w, h, r, g, b));
    EXPECT_TRUE(s && !s->format->Amask) << "the picture as loaded: " << SDL_GetError();
    return s;
}

}  // namespace test_util

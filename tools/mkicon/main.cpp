// main.cpp: mkicon, the desktop icons: a picture of the data tree cropped to its figure,
// enlarged by whole pixels onto a clear square and written as an RGBA PNG.
//   mkicon [--maskable] PICTURE.bmp SIZE OUT.png
// --maskable: an app icon a launcher may cut to any shape (opaque, the figure kept inside).
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <string>

#include "icon.h"
#include "io.h"
#include "png.h"

namespace {

int parse_size(const char* text, int* size)
{
    char* end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno || end == text || *end || v < 1 || v > MAX_ICON)
        return 0;
    *size = int(v);
    return 1;
}

int write_icon(const char* in, int size, int maskable, const char* out)
{
    // Read as the game reads its pictures: a regular file, its header checked first.
    std::string err;
    SDL_Surface* picture = io_load_picture(in, &err);
    if (!picture) {
        fprintf(stderr, "mkicon: cannot read the picture %s\n", err.c_str());
        return 1;
    }
    const char* why = "";
    SDL_Surface* icon = maskable ? make_maskable_icon(picture, size, &why) : make_icon(picture, size, &why);
    if (!icon)
        fprintf(stderr, "%s: %s\n", in, why);
    const int ok = icon && png_write_surface(out, icon);
    SDL_FreeSurface(icon);
    SDL_FreeSurface(picture);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int size = 0;
    const int maskable = argc > 1 && std::string(argv[1]) == "--maskable";
    argc -= maskable;
    argv += maskable;
    if (argc != 4) {
        fprintf(stderr, "usage: mkicon [--maskable] PICTURE.bmp SIZE OUT.png\n");
        return 2;
    }
    if (!parse_size(argv[2], &size)) {
        fprintf(stderr, "mkicon: the icon size '%s' is not a whole number from 1 to %d\n", argv[2], MAX_ICON);
        return 2;
    }
    return write_icon(argv[1], size, maskable, argv[3]);
}

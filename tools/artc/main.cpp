// main.cpp: the art builder's command line: build, check, paint and text.
#include "artc.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "io.h"

namespace {

// Writes to stderr, which leaves stdout to the picture text that run_text sends there. main
// returns 2 after it.
void usage()
{
    fprintf(stderr,
            "usage: artc build SRC.art OUT.bmp   picture source to 24-bit BMP\n"
            "       artc check SRC.art           only report errors in the source\n"
            "       artc paint NAME OUT.bmp      paint logo, bg or crest\n"
            "       artc text IN.bmp             print a BMP as .art text\n");
}

// Returns 1 with pic filled, or 0 once the reason is on stderr; pic is of use after a 1 alone. The
// source's path goes to art_parse along with its text.
int load_source(const char* path, ArtPicture* pic)
{
    std::string text, err;
    if (!io_read(path, ART_SOURCE_MAX, 0, &text, &err)) {
        fprintf(stderr, "%s\n", err.c_str());
        return 0;
    }
    if (!art_parse(path, text, pic, &err)) {
        fprintf(stderr, "%s\n", err.c_str());
        return 0;
    }
    return 1;
}

int write_picture(const char* path, const ArtPicture& pic)
{
    std::string err;
    if (!bmp_write(path, pic, &err)) {
        fprintf(stderr, "artc: %s\n", err.c_str());
        return 0;
    }
    return 1;
}

int run_text(const char* path)
{
    ArtPicture pic;
    std::string text, err;
    if (!bmp_read(path, &pic, &err)) {
        fprintf(stderr, "%s\n", err.c_str());  // the reason names the file
        return 0;
    }
    if (!art_from_picture(pic, &text, &err)) {
        // art_from_picture is given the picture without its file, so the path is put before its
        // reason here.
        fprintf(stderr, "%s: %s\n", path, err.c_str());
        return 0;
    }
    if (!io_write_stdout(text.data(), text.size(), &err)) {
        fprintf(stderr, "artc: %s\n", err.c_str());
        return 0;
    }
    return 1;
}

}  // namespace

// Exit codes: 0 for done, 1 for work that failed, 2 for a command line not understood. A known
// command with the wrong number of arguments falls through to the usage text too.
int main(int argc, char** argv)
{
    ArtPicture pic;
    const char* cmd = argc > 1 ? argv[1] : "";
    // The && stops at a failed load, so a source with an error leaves OUT.bmp untouched.
    if (!strcmp(cmd, "build") && argc == 4)
        return load_source(argv[2], &pic) && write_picture(argv[3], pic) ? 0 : 1;
    if (!strcmp(cmd, "check") && argc == 3)
        return load_source(argv[2], &pic) ? 0 : 1;
    if (!strcmp(cmd, "paint") && argc == 4) {
        const int painted = paint_picture(argv[2], &pic);
        if (painted == 0) {
            fprintf(stderr, "artc: no painter named %s (logo, bg, crest)\n", argv[2]);
            return 1;
        }
        // Below 0 the picture was painted but its title lacks strokes, so it is not written.
        if (painted < 0) {
            fprintf(stderr, "artc: paint %s: more strokes than the painter's table holds\n", argv[2]);
            return 1;
        }
        return write_picture(argv[3], pic) ? 0 : 1;
    }
    if (!strcmp(cmd, "text") && argc == 3)
        return run_text(argv[2]) ? 0 : 1;
    usage();
    return 2;
}

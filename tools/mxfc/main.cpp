// main.cpp: the font compiler mxfc: turns a text glyph sheet into an MXF font file, and back.
//
//   mxfc SHEET OUT.mxf      compile a sheet
//   mxfc -d IN.mxf OUT      write an MXF font back out as a sheet
//
// Errors go to stderr as "file:line: what", and then no file is written; the output is
// written whole through a temporary file, so a failed write leaves the old file as it was.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SDL_mxf.h"
#include "io.h"
#include "sheet.h"

namespace {

// The largest sheet read: 128 glyphs of the largest cell, 250 rows of 250 marks, need 8 MB.
constexpr size_t SHEET_MAX = 16u << 20;

// Writes the output whole through a temporary file, or says why not; 0 on success.
int write_output(const char* path, const void* data, size_t size)
{
    std::string why;
    if (!io_write(path, data, size, &why)) {
        fprintf(stderr, "mxfc: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

int compile(const char* in, const char* out)
{
    std::string text, why;
    if (!io_read(in, SHEET_MAX, 0, &text, &why)) {
        fprintf(stderr, "mxfc: cannot read %s\n", why.c_str());
        return 1;
    }
    FontSheet sh;
    std::string err;
    if (!sheet_parse(in, text, &sh, &err)) {
        fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    std::vector<Uint8> bytes;
    sheet_to_mxf(sh, &bytes);
    return write_output(out, bytes.data(), bytes.size());
}

int decompile(const char* in, const char* out)
{
    // The game's loader reads the font, bounded by its header; it gives no reason of its
    // own for a file it cannot open, so that is asked first.
    std::string why;
    if (!io_readable(in, &why)) {
        fprintf(stderr, "mxfc: cannot read %s\n", why.c_str());
        return 1;
    }
    SDL_Font* m = SDL_InitFont(in);
    if (!m) {
        fprintf(stderr, "mxfc: %s is not a font file\n", in);
        return 1;
    }
    int rc = 1;
    if (m->my < 0) {
        fprintf(stderr, "mxfc: %s has no rows; a sheet cannot hold it\n", in);
    } else {
        std::string text;
        sheet_from_font(m, &text);
        rc = write_output(out, text.data(), text.size());
    }
    SDL_FreeFont(m);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "-d") == 0)
        return decompile(argv[2], argv[3]);
    if (argc != 3) {
        fprintf(stderr, "usage: mxfc SHEET OUT.mxf\n       mxfc -d IN.mxf OUT.sheet\n");
        return 2;
    }
    return compile(argv[1], argv[2]);
}

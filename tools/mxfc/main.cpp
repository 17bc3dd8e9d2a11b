// main.cpp: the font compiler mxfc: turns a text glyph sheet into an MXF font file, and back.
//
//   mxfc SHEET OUT.mxf      compile a sheet
//   mxfc -d IN.mxf OUT      write an MXF font back out as a sheet
//
// Errors go to stderr as "file:line: what", and then no file is written.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SDL_mxf.h"
#include "sheet.h"

namespace {

bool read_all(const char* path, std::string* text)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        text->append(buf, got);
    fclose(f);
    return true;
}

int write_bytes(const char* path, const void* data, size_t size)
{
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(data, 1, size, f) != size) {
        fprintf(stderr, "mxfc: cannot write %s\n", path);
        if (f)
            fclose(f);
        return 1;
    }
    return fclose(f) == 0 ? 0 : 1;
}

// A short sheet write shows only in the exit status, as the close reports it.
int write_text(const char* path, const std::string& text)
{
    FILE* f = fopen(path, "wb");
    if (!f) {
        fprintf(stderr, "mxfc: cannot write %s\n", path);
        return 1;
    }
    const bool whole = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && whole ? 0 : 1;
}

int compile(const char* in, const char* out)
{
    std::string text;
    if (!read_all(in, &text)) {
        fprintf(stderr, "%s:0: cannot open the sheet\n", in);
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
    return write_bytes(out, bytes.data(), bytes.size());
}

int decompile(const char* in, const char* out)
{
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
        rc = write_text(out, text);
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

// artc.h: the art builder's shared records and functions: .art sources, BMP files, painters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest picture a source may declare; the painted pictures are 640 x 480.
constexpr int ART_MAX_SIDE = 1024;
// The largest .art source read: the largest picture's rows with CRLF ends, many times over.
constexpr size_t ART_SOURCE_MAX = 8u << 20;
// The largest .pal palette read: 94 colour lines need under 1 KB, the rest is comments.
constexpr size_t ART_PALETTE_MAX = 1u << 20;

// One picture in memory: rows top to bottom, three bytes (red, green, blue) a pixel.
struct ArtPicture {
    int w;
    int h;
    std::vector<uint8_t> rgb;
};

// Source files -------------------------------------------------------------------

// Parses the .art text; path names the file in messages and anchors the palette search.
// Returns 1 with the picture in out, or 0 with "file:line:column: what" in err.
int art_parse(const char* path, const std::string& text, ArtPicture* out, std::string* err);

// BMP files ----------------------------------------------------------------------

// Writes pic as a 24-bit BMP (SDL_SaveBMP's), through a temporary file renamed into place;
// 0 with "cannot write PATH: reason" in err on failure, the old file left as it was.
int bmp_write(const char* path, const ArtPicture& pic, std::string* err);
// Loads a BMP as the game loads a picture (the header check first) into pic; 0 with
// "PATH: what" in err when it cannot be read, is refused, or is larger than a source holds.
int bmp_read(const char* path, ArtPicture* pic, std::string* err);
// Writes pic back as .art text, one character a colour ('.' for white); 0 with a message
// in err when it has more colours than there are palette characters.
int art_from_picture(const ArtPicture& pic, std::string* text, std::string* err);

// Painted pictures ---------------------------------------------------------------

// Paints the named large picture (logo, bg or crest) into pic; 0 for an unknown name, -1
// when the title's strokes overflow the painter's table (the picture would miss letters).
int paint_picture(const char* name, ArtPicture* pic);

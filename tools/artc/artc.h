// artc.h: the art builder's shared records and functions: .art sources, BMP files, painters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest picture a source may declare; the painted pictures are 640 x 480.
constexpr int ART_MAX_SIDE = 1024;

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
// Reads a whole file into text; 0 when it cannot be read.
int read_text(const char* path, std::string* text);

// BMP files ----------------------------------------------------------------------

// Writes pic as a 24-bit uncompressed bottom-up BMP; 0 with a message in err on failure.
int bmp_write(const char* path, const ArtPicture& pic, std::string* err);
// Encodes pic as the bytes of a 24-bit BMP file.
void bmp_encode(const ArtPicture& pic, std::vector<uint8_t>* bytes);
// Loads any BMP that SDL reads into pic; 0 with a message in err on failure.
int bmp_read(const char* path, ArtPicture* pic, std::string* err);
// Writes pic back as .art text, one character a colour ('.' for white); 0 with a message
// in err when it has more colours than there are palette characters.
int art_from_picture(const ArtPicture& pic, std::string* text, std::string* err);

// Painted pictures ---------------------------------------------------------------

// Paints the named large picture (logo, bg or crest) into pic; 0 for an unknown name.
int paint_picture(const char* name, ArtPicture* pic);

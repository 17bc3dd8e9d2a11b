// sheet.h: the font compiler's glyph sheets: reading one, writing a font back as one, MXF bytes.
#pragma once

#include <string>
#include <vector>

#include "SDL_mxf.h"

// A parsed sheet: glyphs not given in it are blank.
struct FontSheet {
    int width = -1;             // glyph columns, from the "size" line
    int height = -1;            // glyph rows
    std::vector<Sint32> cells;  // glyph, column, row: the MXF file order; 1 ink, 0 blank
    bool seen[MXF_GLYPHS] = {};  // which glyphs the sheet gave
};

// Parses the sheet text; path names the file in messages. Returns 1 with the glyphs in out
// (which must be fresh), or 0 with "path:line: what" in err.
int sheet_parse(const char* path, const std::string& text, FontSheet* out, std::string* err);
// The bytes of the MXF file for sh: the header, then every cell.
void sheet_to_mxf(const FontSheet& sh, std::vector<Uint8>* bytes);
// Writes a font as sheet text: only the glyphs with ink, in code order, by character or by
// three-digit code; the font must have at least 0 rows.
void sheet_from_font(const SDL_Font* m, std::string* text);

// level_text.h: the text form of a level file: parsing it into a level record, writing any
// record back as text, and the record's exact little-endian byte image.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "level.h"

// Parses a whole level text into l (cleared first). On bad input returns false and puts
// "LINE:COL: message" in err; "LINE:COL: warning: message" lines go to warnings, if given.
bool parse_level_text(const std::string& text, _Level* l, std::string* err,
                      std::vector<std::string>* warnings = nullptr);
// Writes l as level text; parsing that text gives back exactly l whenever l's hero start
// lies in the first view.
std::string write_level_text(const _Level* l);
// Writes the LEVEL_BYTES bytes of the level file for l into out.
void level_to_bytes(const _Level* l, unsigned char* out);
// Reads a level file's bytes into l as the game does: the first LEVEL_BYTES count, and
// whatever a short file lacks is zero.
void level_from_bytes(const unsigned char* in, size_t n, _Level* l);

// text.h: the small text rules several tools share: bytes shown safely in messages, and a
// level's title written and read with \\ and \xHH escapes (the level text and Tiled maps).
#pragma once

#include <cstddef>
#include <string>

// Text as a message shows it: printable ASCII as it is, every other byte (escape sequences,
// NUL, bytes above 126) as \xHH, so that no message can drive the terminal or be cut short.
std::string text_visible(const std::string& text);

// The value of a hexadecimal digit, or -1 for any other character.
int hex_digit(char c);

// A title of up to size bytes (trailing NULs dropped) as escaped text: \\ for a backslash,
// \xHH for a byte outside printable ASCII and for a space at either end; read back by
// title_unescape to the same bytes.
std::string title_escape(const char* title, int size);

// The first character of escaped title text s, from s[from] on, that the game's fonts do not
// draw (they have printable ASCII alone; escapes are skipped, since they give bytes on
// purpose): its index in s, or npos. shown gets it as a message shows it: a UTF-8 letter
// below U+2000 in quotes with its code point ('ä' (U+00E4)), any other UTF-8 character as its
// bytes with its code point (\xE2\x80\xAE (U+202E)), any other byte as \xHH.
size_t title_undrawn(const std::string& s, size_t from, std::string* shown);

enum { TITLE_OK, TITLE_BAD_BACKSLASH, TITLE_TOO_LONG };
// Reads escaped text from s[from] on into out, at most limit bytes. TITLE_OK, or the fault
// with *at the index in s where it lies.
int title_unescape(const std::string& s, size_t from, size_t limit, std::string* out, size_t* at);

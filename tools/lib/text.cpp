// text.cpp: bytes shown safely in messages, and escaped level titles.
#include "text.h"

#include <cstdio>

// Turns raw bytes into printable ASCII and, for titles, back again. text_visible leaves a
// backslash as it is, so its output is for reading only; title_escape doubles it, which lets
// title_unescape tell an escape from plain text. The decoder takes hex digits of either case
// through hex_digit.
std::string text_visible(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= ' ' && c <= '~') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string title_escape(const char* title, int size)
{
    // Only NULs at the end go: one inside the title becomes \x00, and an all-NUL title gives an
    // empty string.
    int len = size;
    while (len > 0 && title[len - 1] == 0)
        len--;
    std::string out;
    for (int i = 0; i < len; i++) {
        const unsigned char c = static_cast<unsigned char>(title[i]);
        // A space at either end would be lost to a reader that trims the line.
        const bool edge_space = c == ' ' && (i == 0 || i == len - 1);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < ' ' || c > '~' || edge_space) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int title_unescape(const std::string& s, size_t from, size_t limit, std::string* out, size_t* at)
{
    out->clear();
    for (size_t i = from; i < s.size(); i++) {
        *at = i;
        char c = s[i];
        if (c == '\\') {
            if (i + 1 < s.size() && s[i + 1] == '\\') {
                i++;
            } else if (i + 3 < s.size() && s[i + 1] == 'x' && hex_digit(s[i + 2]) >= 0 &&
                       hex_digit(s[i + 3]) >= 0) {
                // \x41 gives 4 * 16 + 1 = 65, an 'A'; i then rests on the last digit, as the loop
                // adds one more.
                c = static_cast<char>(hex_digit(s[i + 2]) * 16 + hex_digit(s[i + 3]));
                i += 3;
            } else {
                return TITLE_BAD_BACKSLASH;
            }
        }
        // Tested before the append, so exactly limit bytes fit; *at still marks the start of the
        // character or escape that does not.
        if (out->size() == limit)
            return TITLE_TOO_LONG;
        *out += c;
    }
    return TITLE_OK;
}

// text.cpp: bytes shown safely in messages, and escaped level titles.
#include "text.h"

#include <cstdint>
#include <cstdio>

// A backslash passes unchanged, so the result is for reading only and cannot be turned back into
// the bytes; title_escape is the reversible form.
std::string text_visible(const std::string& text)
{
    std::string out;
    // Unsigned, so that a byte above 127 compares as large and prints as two digits instead of a
    // sign-extended negative number.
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
    // Only the NULs at the end go; one between other characters stays and comes out as \x00.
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

// On a fault, out keeps what was read before it. *at is written as each character starts, so it
// stays unset when from is at or past the end.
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
                c = static_cast<char>(hex_digit(s[i + 2]) * 16 + hex_digit(s[i + 3]));
                i += 3;
            } else {
                return TITLE_BAD_BACKSLASH;
            }
        }
        // Tested before the append, so exactly limit bytes still pass. An escape counts as one
        // byte, and *at still points to its backslash.
        if (out->size() == limit)
            return TITLE_TOO_LONG;
        *out += c;
    }
    return TITLE_OK;
}

size_t title_undrawn(const std::string& s, size_t from, std::string* shown)
{
    for (size_t i = from; i < s.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            // The loop's own i++ adds the last step: 3 + 1 passes \x41, 1 + 1 passes a doubled
            // backslash. The digits are not checked here.
            i += i + 1 < s.size() && s[i + 1] == 'x' ? 3 : 1;
            continue;
        }
        if (c >= ' ' && c <= '~')
            continue;
        *shown = text_visible(s.substr(i, 1));
        // The lead byte gives the length; a stray continuation byte or one from 0xF8 up counts as
        // 1 and keeps the \xHH form.
        const size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
        if (len > 1 && i + len <= s.size()) {
            // The mask keeps the lead byte's payload bits: for C3 A4, 0xC3 & 0x1F is 3, and 3 << 6
            // | 0x24 gives U+00E4.
            uint32_t cp = c & (0x3F >> (len - 1));
            bool good = true;
            for (size_t k = 1; k < len; k++) {
                const unsigned char b = static_cast<unsigned char>(s[i + k]);
                good = good && (b & 0xC0) == 0x80;
                cp = cp << 6 | (b & 0x3F);
            }
            // Shown as itself only in the alphabets below U+2000, where no character turns a
            // terminal's text around (the bidirectional marks lie above, but for two); any
            // other as its bytes.
            if (good) {
                char code[16];
                snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
                // The lower bound keeps out the control characters U+0080 to U+009F, and overlong
                // forms of ASCII such as C0 80.
                const bool plain = cp >= 0xA0 && cp < 0x2000 && cp != 0x061C && cp != 0x180E;
                *shown = (plain ? "'" + s.substr(i, len) + "'" : text_visible(s.substr(i, len))) + " (" + code + ")";
            }
        }
        return i;
    }
    return std::string::npos;
}

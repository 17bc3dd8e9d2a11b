// hexbin.cpp: hexbin, binary test files from text: a hex text becomes the bytes it spells.
//   hexbin IN.hex OUT
// The text is pairs of hex digits, spaced as you like; '#' starts a comment to the line's
// end, so each field of a file's header can be written on a line of its own and named.
#include <cstdio>
#include <string>

#include "io.h"
#include "text.h"

namespace {

constexpr size_t HEX_TEXT_MAX = 1u << 20;  // far above any fixture written by hand

// Turns text into bytes; on a fault, why is "line:column: what".
int spell(const std::string& text, std::string* bytes, std::string* why)
{
    int line = 1, column = 0, half = -1, half_line = 0, half_column = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        column++;
        if (c == '\n') {
            line++;
            column = 0;
            continue;
        }
        if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n')
                i++;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        const int d = hex_digit(c);
        if (d < 0) {
            *why = std::to_string(line) + ":" + std::to_string(column) + ": '" +
                   text_visible(std::string(1, c)) + "' is not a hex digit";
            return 0;
        }
        if (half < 0) {
            half = d;
            half_line = line;
            half_column = column;
        } else {
            *bytes += static_cast<char>(half * 16 + d);
            half = -1;
        }
    }
    if (half >= 0) {
        *why = std::to_string(half_line) + ":" + std::to_string(half_column) +
               ": a lone hex digit: a byte takes two";
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: hexbin IN.hex OUT\n");
        return 2;
    }
    std::string text, bytes, why;
    if (!io_read(argv[1], HEX_TEXT_MAX, 0, &text, &why)) {
        fprintf(stderr, "hexbin: cannot read %s\n", why.c_str());
        return 1;
    }
    if (!spell(text, &bytes, &why)) {
        fprintf(stderr, "%s:%s\n", argv[1], why.c_str());
        return 1;
    }
    if (!io_write(argv[2], bytes.data(), bytes.size(), &why)) {
        fprintf(stderr, "hexbin: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

// artsource.cpp: reads .art pixel-art sources and .pal palettes into pictures.
#include "artc.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io.h"
#include "text.h"

namespace {

constexpr int CHAR_SLOTS = 256;
constexpr int HEX_DIGITS = 6;
constexpr int MAX_PALETTE_NAME = 64;
constexpr int MAX_FOLDER_DEPTH = 256;  // folders climbed looking for palettes/

// One palette: a colour for each character that has been given one.
struct Palette {
    int defined[CHAR_SLOTS];
    uint8_t rgb[CHAR_SLOTS][3];
};

// Where the reader stands, for messages.
struct Place {
    const char* path;
    int line;
};

// A palette character is any printable ASCII character but the space.
int is_palette_char(unsigned char c)
{
    return c > ' ' && c < 0x7F;
}

void fail(std::string* err, const Place& at, int column, const char* what)
{
    *err = std::string(at.path) + ":" + std::to_string(at.line) + ":" + std::to_string(column) +
           ": " + what;
}

// Splits text into lines; a CR before the LF is dropped so files checked out on Windows read
// the same, and a last line without LF still counts.
void split_lines(const std::string& text, std::vector<std::string>* lines)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            stop--;
        lines->push_back(text.substr(start, stop - start));
        start = end + 1;
    }
}

int is_blank(const std::string& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return 0;
    return 1;
}

// Reads "C RRGGBB" starting at column col (0-based) of line into pal.
int parse_entry(const std::string& line, size_t col, Palette* pal, const Place& at, std::string* err)
{
    if (col >= line.size()) {
        fail(err, at, (int)col + 1, "expected a palette character and a colour RRGGBB");
        return 0;
    }
    unsigned char c = (unsigned char)line[col];
    if (!is_palette_char(c)) {
        fail(err, at, (int)col + 1, "a palette character must be printable and not a space");
        return 0;
    }
    if (col + 1 >= line.size() || line[col + 1] != ' ') {
        fail(err, at, (int)col + 2, "expected one space after the palette character");
        return 0;
    }
    size_t hex = col + 2;
    int value[HEX_DIGITS];
    for (int i = 0; i < HEX_DIGITS; i++) {
        if (hex + i >= line.size() || hex_digit(line[hex + i]) < 0) {
            fail(err, at, (int)(hex + i) + 1, "expected six hex digits RRGGBB");
            return 0;
        }
        value[i] = hex_digit(line[hex + i]);
    }
    if (hex + HEX_DIGITS != line.size()) {
        fail(err, at, (int)(hex + HEX_DIGITS) + 1, "unexpected text after the colour");
        return 0;
    }
    pal->defined[c] = 1;
    for (int k = 0; k < 3; k++)
        pal->rgb[c][k] = (uint8_t)(value[2 * k] * 16 + value[2 * k + 1]);
    return 1;
}

int valid_palette_name(const std::string& name)
{
    if (name.empty() || name.size() > MAX_PALETTE_NAME)
        return 0;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return 0;
    return 1;
}

// The folder a path names, resolved through links and "..", or "" when it does not exist.
std::string real_folder(const std::string& dir)
{
    char buf[PATH_MAX];
    return realpath(dir.c_str(), buf) ? std::string(buf) : std::string();
}

// The folder above dir, written as short as it can be: the path with its last part taken
// off, or dir/.. when that would not be the same folder (a link, "..", or nothing left).
std::string folder_above(const std::string& dir)
{
    std::string physical = dir == "." ? std::string("..") : dir + "/..";
    size_t slash = dir.find_last_of('/');
    std::string last = slash == std::string::npos ? dir : dir.substr(slash + 1);
    if (last == "." || last == "..")
        return physical;
    std::string lexical = slash == std::string::npos ? std::string(".")
                          : slash == 0                ? std::string("/")
                                                      : dir.substr(0, slash);
    return real_folder(lexical) == real_folder(physical) ? lexical : physical;
}

// Palettes live in a palettes/ folder beside the source or in any real folder above it,
// nearest first, so assets/art/img/hero/x.art finds assets/art/palettes/ from whatever
// folder artc runs in.
int find_palette(const char* src_path, const std::string& name, std::string* found)
{
    std::string dir = src_path;
    size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash == 0 ? 1 : slash);
    for (int depth = 0; depth < MAX_FOLDER_DEPTH; depth++) {
        std::string candidate = (dir == "/" ? std::string() : dir) + "/palettes/" + name + ".pal";
        // Whatever is there is the palette, to be read or refused with its reason: opening
        // it to look would wait on a FIFO, and skipping a folder would hide a mistake.
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0) {
            *found = candidate;
            return 1;
        }
        std::string real = real_folder(dir);
        if (real.empty() || real == "/")
            return 0;
        dir = folder_above(dir);
    }
    return 0;
}

// Reads the palette at pal_path, named on the source's line at; a palette that cannot be
// read is told at that line, with the palette's path and the reason.
int load_palette(const std::string& pal_path, const Place& from, Palette* pal, std::string* err)
{
    std::string text, why;
    if (!io_read(pal_path.c_str(), ART_PALETTE_MAX, 0, &text, &why)) {
        fail(err, from, 9, ("cannot read the palette " + why).c_str());
        return 0;
    }
    std::vector<std::string> lines;
    split_lines(text, &lines);
    Place at = {pal_path.c_str(), 0};
    for (const std::string& line : lines) {
        at.line++;
        if (is_blank(line) || line[0] == '#')
            continue;
        if (!parse_entry(line, 0, pal, at, err))
            return 0;
    }
    return 1;
}

int parse_size(const std::string& line, int* w, int* h, const Place& at, std::string* err)
{
    int a = 0, b = 0, used = 0;
    char tail = 0;
    if (sscanf(line.c_str(), "size %d %d%n%c", &a, &b, &used, &tail) < 2 ||
        (size_t)used != line.size()) {
        fail(err, at, 1, "expected size W H");
        return 0;
    }
    if (a < 1 || b < 1 || a > ART_MAX_SIDE || b > ART_MAX_SIDE) {
        char what[96];
        snprintf(what, sizeof what, "size must be 1 to %d on each side", ART_MAX_SIDE);
        fail(err, at, 6, what);
        return 0;
    }
    *w = a;
    *h = b;
    return 1;
}

// Reads one pixel row; the picture's rows are already sized.
int parse_row(const std::string& line, int row, const Palette& pal, ArtPicture* out,
              const Place& at, std::string* err)
{
    char what[96];
    for (size_t i = 0; i < line.size() && i < (size_t)out->w; i++) {
        unsigned char c = (unsigned char)line[i];
        if (c == ' ') {
            fail(err, at, (int)i + 1, "a space is never a palette character");
            return 0;
        }
        if (!is_palette_char(c) || !pal.defined[c]) {
            if (is_palette_char(c))
                snprintf(what, sizeof what, "unknown palette character '%c'", c);
            else
                snprintf(what, sizeof what, "unknown palette character (byte 0x%02X)", c);
            fail(err, at, (int)i + 1, what);
            return 0;
        }
        uint8_t* px = &out->rgb[((size_t)row * out->w + i) * 3];
        memcpy(px, pal.rgb[c], 3);
    }
    if (line.size() < (size_t)out->w) {
        snprintf(what, sizeof what, "short row: %d of %d pixels", (int)line.size(), out->w);
        fail(err, at, (int)line.size() + 1, what);
        return 0;
    }
    if (line.size() > (size_t)out->w && line[out->w] == ' ') {
        fail(err, at, out->w + 1, "trailing space after the row");
        return 0;
    }
    if (line.size() > (size_t)out->w) {
        snprintf(what, sizeof what, "long row: more than %d pixels", out->w);
        fail(err, at, out->w + 1, what);
        return 0;
    }
    return 1;
}

// The word a directive line starts with.
std::string first_word(const std::string& line)
{
    size_t end = line.find(' ');
    return line.substr(0, end);
}

}  // namespace

int art_parse(const char* path, const std::string& text, ArtPicture* out, std::string* err)
{
    static Palette pal;
    memset(&pal, 0, sizeof pal);
    std::vector<std::string> lines;
    split_lines(text, &lines);
    Place at = {path, 0};
    int w = 0, h = 0;
    size_t n = 0;
    for (; n < lines.size(); n++) {
        const std::string& line = lines[n];
        at.line = (int)n + 1;
        if (is_blank(line) || line[0] == '#')
            continue;
        std::string word = first_word(line);
        if (word == "palette") {
            std::string name = line.size() > 8 ? line.substr(8) : std::string();
            std::string found;
            if (!valid_palette_name(name)) {
                fail(err, at, 9, "expected palette NAME (letters, digits, _ and -)");
                return 0;
            }
            if (!find_palette(path, name, &found)) {
                fail(err, at, 9, ("palette not found: " + name + ".pal").c_str());
                return 0;
            }
            if (!load_palette(found, at, &pal, err))
                return 0;
        } else if (word == "colour") {
            if (!parse_entry(line, 7, &pal, at, err))
                return 0;
        } else if (word == "size") {
            if (w) {
                fail(err, at, 1, "size given twice");
                return 0;
            }
            if (!parse_size(line, &w, &h, at, err))
                return 0;
        } else if (word == "pixels") {
            if (line != "pixels") {
                fail(err, at, 7, "unexpected text after pixels");
                return 0;
            }
            if (!w) {
                fail(err, at, 1, "pixels before size");
                return 0;
            }
            break;
        } else {
            fail(err, at, 1, ("unknown directive: " + text_visible(word)).c_str());
            return 0;
        }
    }
    if (n == lines.size()) {
        at.line = (int)lines.size();
        fail(err, at, 1, w ? "missing pixels" : "missing size");
        return 0;
    }
    out->w = w;
    out->h = h;
    out->rgb.assign((size_t)w * h * 3, 0);
    for (int row = 0; row < h; row++) {
        n++;
        at.line = (int)n + 1;
        if (n >= lines.size()) {
            char what[96];
            snprintf(what, sizeof what, "missing rows: %d of %d", row, h);
            at.line = (int)lines.size() + 1;
            fail(err, at, 1, what);
            return 0;
        }
        if (!parse_row(lines[n], row, pal, out, at, err))
            return 0;
    }
    // Only comments and blank lines may follow the picture.
    for (n++; n < lines.size(); n++) {
        at.line = (int)n + 1;
        if (!is_blank(lines[n]) && lines[n][0] != '#') {
            fail(err, at, 1, "text after the last pixel row");
            return 0;
        }
    }
    return 1;
}

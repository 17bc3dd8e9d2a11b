// sheet.cpp: the font compiler's glyph sheets: the reader, the writer and the MXF bytes.
//
// The sheet format is described at the top of assets/fonts/system.sheet and in docs/art.md:
// "size W H" once, then glyph blocks each headed "[c]" (or "[NNN]", three digits, by code)
// with exactly H rows of W cells, '#' ink and '.' blank; lines starting with ';' and blank
// lines are skipped.
#include "sheet.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int INK = 1;
constexpr int FIRST_PRINTABLE = 32;  // the others are written by code: "[010]"
constexpr int LAST_PRINTABLE = 126;

struct parse_state {
    const char* path;
    std::string* err;
    int line_no = 0;
    int glyph = -1;  // the glyph whose rows are being read, or -1
    int rows = 0;    // its rows read so far
    int head_line = 0;
};

// Records "path:line: message"; returns 0 so that a parser can `return fail(...)`.
int fail(const parse_state& ps, const char* message)
{
    char where[32];
    snprintf(where, sizeof where, ":%d: ", ps.line_no);
    *ps.err = std::string(ps.path) + where + message;
    return 0;
}

size_t cell_index(const FontSheet& sh, int glyph, int col, int row)
{
    return (size_t(glyph) * sh.width + col) * sh.height + row;
}

void strip_end(std::string& s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
}

// "[A]" names a glyph by its character, "[065]" by its code: a lone digit is the digit itself.
// Returns the code, or -1 after fail().
int header_code(const parse_state& ps, const std::string& s)
{
    if (s.size() < 3 || s.back() != ']')
        return fail(ps, "a glyph header is [c] or [code]") - 1;
    const std::string inner = s.substr(1, s.size() - 2);
    // A byte above 127 (one of a UTF-8 character's, say) names no glyph: a font has 128.
    if (inner.size() == 1 && (unsigned char)inner[0] >= MXF_GLYPHS)
        return fail(ps, "a glyph character has a code from 0 to 127") - 1;
    if (inner.size() == 1)
        return (unsigned char)inner[0];
    char* end = nullptr;
    const long code = strtol(inner.c_str(), &end, 10);
    if (*end != '\0' || code < 0 || code >= MXF_GLYPHS)
        return fail(ps, "a glyph code is a number from 0 to 127") - 1;
    return int(code);
}

int finish_glyph(parse_state& ps, const FontSheet& sh)
{
    if (ps.glyph >= 0 && ps.rows != sh.height) {
        char msg[128];
        snprintf(msg, sizeof msg, "glyph begun on line %d has %d rows, expected %d", ps.head_line,
                 ps.rows, sh.height);
        return fail(ps, msg);
    }
    ps.glyph = -1;
    return 1;
}

int parse_size(parse_state& ps, FontSheet& sh, const std::string& s)
{
    if (sh.width >= 0)
        return fail(ps, "size given twice");
    int w = 0, h = 0;
    char extra = 0;
    if (sscanf(s.c_str(), "size %d %d %c", &w, &h, &extra) != 2)
        return fail(ps, "expected \"size WIDTH HEIGHT\"");
    if (w < 0 || w > MXF_MAX_SIZE || h < 0 || h > MXF_MAX_SIZE)
        return fail(ps, "width and height are 0 to 250");
    sh.width = w;
    sh.height = h;
    sh.cells.assign(size_t(MXF_GLYPHS) * w * h, 0);
    return 1;
}

int parse_header(parse_state& ps, FontSheet& sh, const std::string& s)
{
    if (sh.width < 0)
        return fail(ps, "a glyph before the \"size\" line");
    if (!finish_glyph(ps, sh))
        return 0;
    const int code = header_code(ps, s);
    if (code < 0)
        return 0;
    if (sh.seen[code])
        return fail(ps, "this glyph is given twice");
    sh.seen[code] = true;
    ps.glyph = code;
    ps.rows = 0;
    ps.head_line = ps.line_no;
    return 1;
}

int parse_row(parse_state& ps, FontSheet& sh, const std::string& s)
{
    if (ps.glyph < 0 || ps.rows >= sh.height)
        return fail(ps, "a row outside a glyph (each glyph has exactly HEIGHT rows)");
    if (int(s.size()) != sh.width) {
        char msg[96];
        snprintf(msg, sizeof msg, "row has %d cells, expected %d", int(s.size()), sh.width);
        return fail(ps, msg);
    }
    for (int i = 0; i < sh.width; i++) {
        if (s[i] != '#' && s[i] != '.')
            return fail(ps, "a row holds only '#' (ink) and '.' (blank)");
        sh.cells[cell_index(sh, ps.glyph, i, ps.rows)] = s[i] == '#' ? INK : 0;
    }
    ps.rows++;
    return 1;
}

int parse_line(parse_state& ps, FontSheet& sh, std::string& line)
{
    strip_end(line);
    if (line.empty() || line[0] == ';')
        return 1;
    if (line[0] == '[')
        return parse_header(ps, sh, line);
    if (line.compare(0, 4, "size") == 0)
        return parse_size(ps, sh, line);
    return parse_row(ps, sh, line);
}

void put_le32(std::vector<Uint8>& out, Sint32 v)
{
    const Uint32 u = Uint32(v);
    for (int k = 0; k < 4; k++)
        out.push_back(Uint8(u >> (8 * k)));
}

bool has_ink(const SDL_Font* m, int p)
{
    for (int i = 0; i < m->mx; i++)
        for (int z = 0; z < m->my; z++)
            if (m->letters[p].fnt_ptr[i][z] != m->tcolor)
                return true;
    return false;
}

}  // namespace

int sheet_parse(const char* path, const std::string& text, FontSheet* out, std::string* err)
{
    parse_state ps;
    ps.path = path;
    ps.err = err;
    size_t start = 0;
    // A last line without its newline still counts; nothing follows a final newline.
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        ps.line_no++;
        if (!parse_line(ps, *out, line))
            return 0;
    }
    ps.line_no++;
    if (out->width < 0)
        return fail(ps, "no \"size\" line");
    return finish_glyph(ps, *out);
}

void sheet_to_mxf(const FontSheet& sh, std::vector<Uint8>* bytes)
{
    std::vector<Uint8>& out = *bytes;
    out.clear();
    out.reserve(16 + sh.cells.size() * 4);
    put_le32(out, MXF_MAGIC);
    put_le32(out, sh.width);
    put_le32(out, sh.height);
    put_le32(out, 0);
    for (Sint32 c : sh.cells)
        put_le32(out, c);
}

void sheet_from_font(const SDL_Font* m, std::string* text)
{
    std::string& out = *text;
    char buf[32];
    snprintf(buf, sizeof buf, "size %d %d\n", m->mx, m->my);
    out = buf;
    for (int p = 0; p < MXF_GLYPHS; p++) {
        if (!has_ink(m, p))
            continue;
        if (p >= FIRST_PRINTABLE && p <= LAST_PRINTABLE)
            snprintf(buf, sizeof buf, "\n[%c]\n", p);
        else
            snprintf(buf, sizeof buf, "\n[%03d]\n", p);
        out += buf;
        for (int z = 0; z < m->my; z++) {
            for (int i = 0; i < m->mx; i++)
                out += m->letters[p].fnt_ptr[i][z] != m->tcolor ? '#' : '.';
            out += '\n';
        }
    }
}

// mxfc.cpp: the font compiler: turns a text glyph sheet into an MXF font file, and back.
//
//   mxfc SHEET OUT.mxf      compile a sheet
//   mxfc -d IN.mxf OUT      write an MXF font back out as a sheet
//
// The sheet format is described at the top of assets/fonts/system.sheet and in HACKING.md:
// "size W H" once, then glyph blocks each headed "[c]" (or "[NNN]", three digits, by code)
// with exactly H rows of W cells, '#' ink and '.' blank; lines starting with ';' and blank
// lines are skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SDL_mxf.h"

namespace {

constexpr int INK = 1;
constexpr int FIRST_PRINTABLE = 32;  // the others are written by code: "[010]"
constexpr int LAST_PRINTABLE = 126;

struct sheet {
    int width = -1;
    int height = -1;
    std::vector<Sint32> cells;  // glyph, column, row: the MXF file order
    bool seen[MXF_GLYPHS] = {};
};

struct parse_state {
    const char* path;
    int line_no = 0;
    int glyph = -1;  // the glyph whose rows are being read, or -1
    int rows = 0;    // its rows read so far
    int head_line = 0;
};

void fail(const parse_state& ps, const char* message)
{
    fprintf(stderr, "%s:%d: %s\n", ps.path, ps.line_no, message);
    exit(1);
}

size_t cell_index(const sheet& sh, int glyph, int col, int row)
{
    return (size_t(glyph) * sh.width + col) * sh.height + row;
}

void strip_end(std::string& s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
}

// "[A]" names a glyph by its character, "[065]" by its code: a lone digit is the digit itself.
int header_code(const parse_state& ps, const std::string& s)
{
    if (s.size() < 3 || s.back() != ']')
        fail(ps, "a glyph header is [c] or [code]");
    const std::string inner = s.substr(1, s.size() - 2);
    if (inner.size() == 1)
        return (unsigned char)inner[0];
    char* end = nullptr;
    const long code = strtol(inner.c_str(), &end, 10);
    if (*end != '\0' || code < 0 || code >= MXF_GLYPHS)
        fail(ps, "a glyph code is a number from 0 to 127");
    return int(code);
}

void finish_glyph(parse_state& ps, const sheet& sh)
{
    if (ps.glyph >= 0 && ps.rows != sh.height) {
        char msg[128];
        snprintf(msg, sizeof msg, "glyph begun on line %d has %d rows, expected %d", ps.head_line,
                 ps.rows, sh.height);
        fail(ps, msg);
    }
    ps.glyph = -1;
}

void parse_size(parse_state& ps, sheet& sh, const std::string& s)
{
    if (sh.width >= 0)
        fail(ps, "size given twice");
    int w = 0, h = 0;
    char extra = 0;
    if (sscanf(s.c_str(), "size %d %d %c", &w, &h, &extra) != 2)
        fail(ps, "expected \"size WIDTH HEIGHT\"");
    if (w < 0 || w > MXF_MAX_SIZE || h < 0 || h > MXF_MAX_SIZE)
        fail(ps, "width and height are 0 to 250");
    sh.width = w;
    sh.height = h;
    sh.cells.assign(size_t(MXF_GLYPHS) * w * h, 0);
}

void parse_header(parse_state& ps, sheet& sh, const std::string& s)
{
    if (sh.width < 0)
        fail(ps, "a glyph before the \"size\" line");
    finish_glyph(ps, sh);
    const int code = header_code(ps, s);
    if (sh.seen[code])
        fail(ps, "this glyph is given twice");
    sh.seen[code] = true;
    ps.glyph = code;
    ps.rows = 0;
    ps.head_line = ps.line_no;
}

void parse_row(parse_state& ps, sheet& sh, const std::string& s)
{
    if (ps.glyph < 0 || ps.rows >= sh.height)
        fail(ps, "a row outside a glyph (each glyph has exactly HEIGHT rows)");
    if (int(s.size()) != sh.width) {
        char msg[96];
        snprintf(msg, sizeof msg, "row has %d cells, expected %d", int(s.size()), sh.width);
        fail(ps, msg);
    }
    for (int i = 0; i < sh.width; i++) {
        if (s[i] != '#' && s[i] != '.')
            fail(ps, "a row holds only '#' (ink) and '.' (blank)");
        sh.cells[cell_index(sh, ps.glyph, i, ps.rows)] = s[i] == '#' ? INK : 0;
    }
    ps.rows++;
}

void parse_sheet(const char* path, sheet& sh)
{
    FILE* f = fopen(path, "rb");
    parse_state ps;
    ps.path = path;
    if (!f)
        fail(ps, "cannot open the sheet");
    char buf[1024];
    std::string line;
    while (fgets(buf, sizeof buf, f)) {
        line += buf;
        if (line.back() != '\n' && !feof(f))
            continue;
        ps.line_no++;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        strip_end(line);
        if (line.empty() || line[0] == ';') {
        } else if (line[0] == '[') {
            parse_header(ps, sh, line);
        } else if (line.compare(0, 4, "size") == 0) {
            parse_size(ps, sh, line);
        } else {
            parse_row(ps, sh, line);
        }
        line.clear();
    }
    fclose(f);
    ps.line_no++;
    if (sh.width < 0)
        fail(ps, "no \"size\" line");
    finish_glyph(ps, sh);
}

void put_le32(std::vector<Uint8>& out, Sint32 v)
{
    const Uint32 u = Uint32(v);
    for (int k = 0; k < 4; k++)
        out.push_back(Uint8(u >> (8 * k)));
}

int write_mxf(const sheet& sh, const char* path)
{
    std::vector<Uint8> out;
    put_le32(out, MXF_MAGIC);
    put_le32(out, sh.width);
    put_le32(out, sh.height);
    put_le32(out, 0);
    for (Sint32 c : sh.cells)
        put_le32(out, c);
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size()) {
        fprintf(stderr, "mxfc: cannot write %s\n", path);
        if (f)
            fclose(f);
        return 1;
    }
    return fclose(f) == 0 ? 0 : 1;
}

bool has_ink(const SDL_Font* m, int p)
{
    for (int i = 0; i < m->mx; i++)
        for (int z = 0; z < m->my; z++)
            if (m->letters[p].fnt_ptr[i][z] != m->tcolor)
                return true;
    return false;
}

// Writes the glyphs that have ink, in code order; blank glyphs are the sheet's default.
int write_sheet(const SDL_Font* m, const char* path)
{
    FILE* f = fopen(path, "wb");
    if (!f) {
        fprintf(stderr, "mxfc: cannot write %s\n", path);
        return 1;
    }
    fprintf(f, "size %d %d\n", m->mx, m->my);
    for (int p = 0; p < MXF_GLYPHS; p++) {
        if (!has_ink(m, p))
            continue;
        if (p >= FIRST_PRINTABLE && p <= LAST_PRINTABLE)
            fprintf(f, "\n[%c]\n", p);
        else
            fprintf(f, "\n[%03d]\n", p);
        for (int z = 0; z < m->my; z++) {
            std::string row;
            for (int i = 0; i < m->mx; i++)
                row += m->letters[p].fnt_ptr[i][z] != m->tcolor ? '#' : '.';
            fprintf(f, "%s\n", row.c_str());
        }
    }
    return fclose(f) == 0 ? 0 : 1;
}

int decompile(const char* in, const char* out)
{
    SDL_Font* m = SDL_InitFont(in);
    if (!m) {
        fprintf(stderr, "mxfc: %s is not a font file\n", in);
        return 1;
    }
    int rc = 1;
    if (m->my < 0)
        fprintf(stderr, "mxfc: %s has no rows; a sheet cannot hold it\n", in);
    else
        rc = write_sheet(m, out);
    SDL_FreeFont(m);
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "-d") == 0)
        return decompile(argv[2], argv[3]);
    if (argc != 3) {
        fprintf(stderr, "usage: mxfc SHEET OUT.mxf\n       mxfc -d IN.mxf OUT.sheet\n");
        return 2;
    }
    sheet sh;
    parse_sheet(argv[1], sh);
    return write_mxf(sh, argv[2]);
}

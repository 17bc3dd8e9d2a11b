// mxfont.cpp: MXF font files, and text drawn with them pixel by pixel.
#include "SDL_mxf.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "files.h"

static constexpr int CELL_BYTES = 4;
static constexpr int HEADER_BYTES = 16;
static constexpr int TEXT_ADVANCE = 3;    // blank columns plus one after the rightmost ink
static constexpr int SCALED_ADVANCE = 2;  // the scaled form sets glyphs one column tighter
static constexpr unsigned char NEWLINE = 10;

// Counts below zero (a height of -1 is a valid file) mean no entries at all.
static size_t entries(int n)
{
    return n > 0 ? size_t(n) : 0;
}

// Frees the columns and the column table of one glyph; the table is zeroed when made, so a
// glyph left half-built by a failed allocation frees cleanly.
static void free_glyph(letter* g, int columns)
{
    if (!g->fnt_ptr)
        return;
    for (size_t i = 0; i < entries(columns); i++)
        free(g->fnt_ptr[i]);
    free(g->fnt_ptr);
    g->fnt_ptr = nullptr;
}

static void free_glyphs(SDL_Font* m)
{
    for (int p = 0; p < MXF_GLYPHS; p++)
        free_glyph(&m->letters[p], m->mx);
}

// One glyph of blank cells. Every table gets at least one entry so that a null pointer
// always means the memory ran out, never an empty glyph.
static int make_glyph(letter* g, int width, int height, int color)
{
    g->fnt_ptr = static_cast<Sint32**>(calloc(entries(width) + 1, sizeof(Sint32*)));
    if (!g->fnt_ptr)
        return 0;
    for (size_t i = 0; i < entries(width); i++) {
        Sint32* col = static_cast<Sint32*>(malloc((entries(height) + 1) * sizeof(Sint32)));
        if (!col)
            return 0;
        for (size_t z = 0; z < entries(height); z++)
            col[z] = color;
        g->fnt_ptr[i] = col;
    }
    return 1;
}

int InitFont(SDL_Font* m, int width, int height, int color)
{
    m->mx = width;
    m->my = height;
    m->tcolor = 0;
    for (int p = 0; p < MXF_GLYPHS; p++)
        m->letters[p].fnt_ptr = nullptr;
    for (int p = 0; p < MXF_GLYPHS; p++) {
        if (!make_glyph(&m->letters[p], width, height, color)) {
            free_glyphs(m);
            return 0;
        }
    }
    return 1;
}

void SDL_FreeFont(SDL_Font* m)
{
    if (!m)
        return;
    free_glyphs(m);
    free(m);
}

static Sint32 read_le32(const Uint8* b)
{
    return Sint32(Uint32(b[0]) | Uint32(b[1]) << 8 | Uint32(b[2]) << 16 | Uint32(b[3]) << 24);
}

// Fills one column from the file; 0 once the file has ended. Only whole cells are taken,
// so a cell the file cuts in half keeps the header's transparent value.
static int read_column(FILE* f, Sint32* col, int height)
{
    Uint8 buf[MXF_MAX_SIZE * CELL_BYTES];
    const size_t want = entries(height) * CELL_BYTES;
    const size_t got = fread(buf, 1, want, f);
    for (size_t z = 0; z < got / CELL_BYTES; z++)
        col[z] = read_le32(buf + z * CELL_BYTES);
    return got == want;
}

static void read_cells(FILE* f, SDL_Font* m)
{
    for (int p = 0; p < MXF_GLYPHS; p++)
        for (int i = 0; i < m->mx; i++)
            if (!read_column(f, m->letters[p].fnt_ptr[i], m->my))
                return;
}

SDL_Font* SDL_InitFont(const char* src)
{
    FILE* f = open_regular(src);
    if (!f)
        return nullptr;
    SDL_Font* m = static_cast<SDL_Font*>(malloc(sizeof(SDL_Font)));
    if (!m) {
        fclose(f);
        return nullptr;
    }
    // A field the file does not supply in full counts as 0.
    Uint8 head[HEADER_BYTES] = {};
    const size_t got = fread(head, 1, sizeof head, f);
    mxf_header h = {0, 0, 0, 0};
    Sint32* fields[] = {&h.magic, &h.width, &h.height, &h.transparent};
    for (size_t k = 0; k < got / CELL_BYTES; k++)
        *fields[k] = read_le32(head + k * CELL_BYTES);

    if (h.magic != MXF_MAGIC) {
        fclose(f);
        free(m);
        return nullptr;
    }
    if (h.width < 0 || h.width > MXF_MAX_SIZE || h.height > MXF_MAX_SIZE) {
        fprintf(stderr, "Error invalid font file format!\n");
        fclose(f);
        free(m);
        return nullptr;
    }
    // Out of memory: InitFont has already freed its tables; the load fails like a bad file,
    // without a message, since the game goes on without the font either way.
    if (!InitFont(m, h.width, h.height, h.transparent)) {
        fclose(f);
        free(m);
        return nullptr;
    }
    read_cells(f, m);
    fclose(f);
    return m;
}

// The drawing state of one call; the pen is kept wide so that no text, however long or
// however placed, can overflow it.
struct pen_state {
    Sint64 x, y;        // the pen: top-left of the next glyph's cell
    Sint32 width;       // rightmost inked column of the last glyph with ink
    Sint32 height;      // lowest inked row met so far
};

struct target {
    void* pixels;
    Sint64 w, h;
    Uint8 type;
    Uint16 pitch;
    Uint32 color;
};

// Ink never lands on column 0 or row 0 of the surface, nor outside it.
static int inside(const target* t, Sint64 px, Sint64 py)
{
    return px > 0 && px < t->w && py > 0 && py < t->h;
}

// Bytes above 127 (text from a level file may hold them) have no glyph; they draw no ink
// and advance like a space.
static const letter* glyph_of(const SDL_Font* fnt, unsigned char c)
{
    if (c >= MXF_GLYPHS || !fnt->letters[c].fnt_ptr)
        return nullptr;
    return &fnt->letters[c];
}

static void draw_glyph(const target* t, const SDL_Font* fnt, const letter* g, pen_state* pen)
{
    for (Sint32 i = 0; i < fnt->mx; i++) {
        const Sint32* col = g->fnt_ptr[i];
        const Sint64 px = pen->x + i;
        const int col_in = px > 0 && px < t->w;
        for (Sint32 z = 0; z < fnt->my; z++) {
            if (col[z] == fnt->tcolor)
                continue;
            const Sint64 py = pen->y + z;
            if (col_in && py > 0 && py < t->h)
                setpixel(t->pixels, Uint32(px), Uint32(py), t->color, t->type, t->pitch);
            pen->width = i;
            if (z > pen->height)
                pen->height = z;
        }
    }
}

static int begin(SDL_Surface* surf, Uint32 color, target* t)
{
    t->pixels = lock(surf);
    t->w = surf->w;
    t->h = surf->h;
    t->type = surf->format->BitsPerPixel;
    t->pitch = surf->pitch;
    t->color = color;
    return t->pixels != nullptr;
}

static void draw_scaled(const target* t, SDL_Font* fnt, const letter* g, int w, int h,
                        pen_state* pen)
{
    // Fonts without cells have nothing to sample.
    if (fnt->mx <= 0 || fnt->my <= 0)
        return;
    for (int i = 0; i < w; i++) {
        int gx = SDL_GetFX(fnt, i, w);
        if (gx >= fnt->mx)
            gx = fnt->mx - 1;
        const Sint32* col = g->fnt_ptr[gx];
        for (int z = 0; z < h; z++) {
            int gz = SDL_GetFZ(fnt, z, h);
            if (gz >= fnt->my)
                gz = fnt->my - 1;
            if (col[gz] == fnt->tcolor)
                continue;
            const Sint64 px = pen->x + i;
            const Sint64 py = pen->y + z;
            if (inside(t, px, py))
                setpixel(t->pixels, Uint32(px), Uint32(py), t->color, t->type, t->pitch);
            pen->width = i;
            if (z > pen->height)
                pen->height = z;
        }
    }
}

// The cell every glyph of scaled text is stretched to.
struct cell_size {
    int w, h;
};

// The walk over the text that both forms share. Plain text (scale null) wraps and stops at
// the surface's bottom; scaled text clips with the same rule, off column 0 and row 0, but
// neither wraps nor stops, and sets its glyphs one column tighter.
static int print(SDL_Surface* surf, SDL_Font* fnt, int x, int y, Uint32 color, const char* src,
                 const cell_size* scale)
{
    if (!surf)
        return 0;
    target t;
    // A failed font load or a surface without memory draws nothing; the lock is still paired.
    if (!begin(surf, color, &t) || !fnt || !src) {
        unlock(surf);
        return 0;
    }
    const int advance = scale ? SCALED_ADVANCE : TEXT_ADVANCE;
    pen_state pen = {x, y, 0, 0};
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(src); *s; s++) {
        if (*s == NEWLINE) {
            pen.y += pen.height;
            pen.x = x;
            continue;
        }
        const letter* g = glyph_of(fnt, *s);
        if (g && scale)
            draw_scaled(&t, fnt, g, scale->w, scale->h, &pen);
        else if (g)
            draw_glyph(&t, fnt, g, &pen);
        pen.x += pen.width + advance;
        if (scale)
            continue;
        if (pen.x + pen.width >= t.w) {
            pen.y += pen.height;
            pen.x = x;
        }
        if (pen.y + pen.height > t.h) {
            unlock(surf);
            return 1;
        }
    }
    unlock(surf);
    return 0;
}

int SDL_PrintText(SDL_Surface* surf, SDL_Font* fnt, int x, int y, Uint32 color, const char* src)
{
    return print(surf, fnt, x, y, color, src, nullptr);
}

void SDL_PrintTextScaled(SDL_Surface* surf, SDL_Font* fnt, int x, int y, int w, int h, Uint32 color,
                         const char* src)
{
    const cell_size scale = {w, h};
    print(surf, fnt, x, y, color, src, &scale);
}

// Samples in floating point so the product cannot overflow; a cell of no size, or a result
// beyond int, samples column or row 0.
static int sample(double at, int size, int cells)
{
    if (cells == 0)
        return 0;
    const double v = at * size / cells;
    if (!(v > double(INT_MIN) && v < double(INT_MAX)))
        return 0;
    return int(v);
}

int SDL_GetFX(SDL_Font* m, int x, int nw)
{
    return sample(x, m->mx, nw);
}

int SDL_GetFZ(SDL_Font* m, int y, int nh)
{
    return sample(y, m->my, nh);
}

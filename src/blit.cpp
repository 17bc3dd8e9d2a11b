// blit.cpp: the white key, the mirrored blit and the rectangle overlap.
#include "blit.h"

#include <cstddef>

#include "SDL_mxf.h"
#include "game.h"

// Only a palette can lack pure white, and a palette's pixels are single bytes: no pixel of
// such a picture reads as this.
static constexpr Uint32 NO_WHITE = 0xFFFFFFFF;

// The key is white as the picture itself maps it: a 16-bit or palettized picture's white is
// not the screen's. A palette without white would map it to its nearest colour, which
// must not vanish. The palette entry is looked at, not SDL_GetRGB's answer: the classic
// SDL 1.2 widens a 5-bit 31 to 248, so a 16-bit white would not read back as white.
int white_key(const SDL_Surface* pic, Uint32* key)
{
    const SDL_PixelFormat* f = pic->format;
    const Uint32 white = SDL_MapRGB(f, 255, 255, 255);
    if (f->palette) {
        const SDL_Palette* p = f->palette;
        if (white >= Uint32(p->ncolors) || p->colors[white].r != 255 || p->colors[white].g != 255 ||
            p->colors[white].b != 255) {
            *key = NO_WHITE;
            return 0;
        }
    }
    *key = white;
    return 1;
}

void key_white(SDL_Surface* pic)
{
    // This is the only place the game keys a picture, always with the picture's own white,
    // so a picture that has a key has this one, and every frame after the first stops here.
    // (The browser's SDL keeps no colorkey field to compare with.)
    if (pic->flags & SDL_SRCCOLORKEY)
        return;
    Uint32 key;
    if (white_key(pic, &key))
        SDL_SetColorKey(pic, SDL_SRCCOLORKEY, key);
}

// Mirrored blit and rectangle overlap ------------------------------------------------------

// The part of a w x h mirrored block at (x0, y0) that both surfaces hold: block columns
// k0 <= k < k1 (source column w - 1 - k, destination column x0 + k) and rows j0 <= j < j1.
// Sprites in the lowest rows of the view reach below the screen, and a block may be wider
// or taller than its picture: whatever lies outside either surface is left out.
struct blit_span {
    int k0, k1, j0, j1;
};

static int clip_block(const SDL_Surface* src, const SDL_Surface* dst, int w, int h, int x0, int y0,
                      blit_span* s)
{
    s->k0 = w - src->w;
    if (s->k0 < -x0)
        s->k0 = -x0;
    if (s->k0 < 0)
        s->k0 = 0;
    s->k1 = dst->w - x0;
    if (s->k1 > w)
        s->k1 = w;
    s->j0 = -y0 > 0 ? -y0 : 0;
    s->j1 = h;
    if (s->j1 > src->h)
        s->j1 = src->h;
    if (s->j1 > dst->h - y0)
        s->j1 = dst->h - y0;
    return s->k0 < s->k1 && s->j0 < s->j1;
}

// The fast paths serve pictures and screens whose red, green and blue each fill one whole
// byte of a 3- or 4-byte pixel; SDL_MapRGB and SDL_GetRGB then only move bytes about, so
// a plan of shifts made once per call gives every pixel's value. Every other format goes
// through getpixel, SDL_MapRGB and setpixel one pixel at a time.
struct blit_plan {
    int sbytes, dbytes;   // bytes per pixel of source and destination
    int same;             // each channel sits at the same shift in both
    int rs, gs, bs;       // source channel shifts
    int drs, dgs, dbs;    // destination channel shifts
    Uint32 keep;          // the source's channel bits
    Uint32 extra;         // the destination's alpha bits, which SDL_MapRGB always sets
};

static constexpr Uint32 CHANNEL = 0xFF;
static constexpr int BYTE_BITS = 8;

// Red, green and blue each a whole byte at distinct places of a pixel of the format's own
// size, with no palette.
static int byte_channels(const SDL_PixelFormat* f)
{
    const int bits = f->BytesPerPixel * BYTE_BITS;
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift;
    return !f->palette && (f->BytesPerPixel == 3 || f->BytesPerPixel == 4) &&
           f->BitsPerPixel == bits && f->Rmask == CHANNEL << rs && f->Gmask == CHANNEL << gs &&
           f->Bmask == CHANNEL << bs && rs % BYTE_BITS == 0 && gs % BYTE_BITS == 0 &&
           bs % BYTE_BITS == 0 && rs < bits && gs < bits && bs < bits && rs != gs && gs != bs &&
           rs != bs;
}

// A 3-byte pixel's value, its bytes in little-endian order. When the three channels take
// the three bytes and there is no alpha, that is exactly what getpixel's SDL_MapRGB of
// the bytes gives, so the key can be compared with it directly.
static inline Uint32 load24(const Uint8* p)
{
    return Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16;
}

static int make_plan(const SDL_PixelFormat* sf, const SDL_PixelFormat* df, blit_plan* pl)
{
    // Three whole-byte channels fill a 3-byte pixel, which leaves no room for alpha bits
    // in getpixel's value or in what setpixel writes.
    if (!byte_channels(sf) || !byte_channels(df))
        return 0;
    pl->sbytes = sf->BytesPerPixel;
    pl->dbytes = df->BytesPerPixel;
    pl->rs = sf->Rshift;
    pl->gs = sf->Gshift;
    pl->bs = sf->Bshift;
    pl->drs = df->Rshift;
    pl->dgs = df->Gshift;
    pl->dbs = df->Bshift;
    pl->same = pl->rs == pl->drs && pl->gs == pl->dgs && pl->bs == pl->dbs;
    pl->keep = sf->Rmask | sf->Gmask | sf->Bmask;
    pl->extra = df->Amask;
    return 1;
}

// What SDL_MapRGB makes in the destination of the channels of source value v.
static inline Uint32 move_channels(Uint32 v, const blit_plan* pl)
{
    return (v >> pl->rs & CHANNEL) << pl->drs | (v >> pl->gs & CHANNEL) << pl->dgs |
           (v >> pl->bs & CHANNEL) << pl->dbs | pl->extra;
}

// Each row function draws n pixels: the source read right to left from in (the block's
// rightmost pixel first), the destination written left to right from out.

static void row_24to32_same(const Uint8* in, Uint32* out, int n, Uint32 key, Uint32 extra)
{
    for (int i = 0; i < n; i++, in -= 3) {
        const Uint32 v = load24(in);
        if (v != key)
            out[i] = v | extra;
    }
}

static void row_24to32(const Uint8* in, Uint32* out, int n, Uint32 key, const blit_plan* pl)
{
    const blit_plan p = *pl;  // held in registers, not read through the pointer per pixel
    for (int i = 0; i < n; i++, in -= 3) {
        const Uint32 v = load24(in);
        if (v != key)
            out[i] = move_channels(v, &p);
    }
}

static void row_32to32_same(const Uint32* in, Uint32* out, int n, Uint32 key, Uint32 keep, Uint32 extra)
{
    for (int i = 0; i < n; i++) {
        const Uint32 v = in[-i];
        if (v != key)
            out[i] = (v & keep) | extra;
    }
}

static void row_32to32(const Uint32* in, Uint32* out, int n, Uint32 key, const blit_plan* pl)
{
    const blit_plan p = *pl;
    for (int i = 0; i < n; i++) {
        const Uint32 v = in[-i];
        if (v != key)
            out[i] = move_channels(v, &p);
    }
}

// Onto a 3-byte destination setpixel writes the value's low three bytes in order.
static void row_to24(const Uint8* in, Uint8* out, int n, Uint32 key, const blit_plan* pl)
{
    const blit_plan p = *pl;
    const int step = p.sbytes;
    for (int i = 0; i < n; i++, in -= step, out += 3) {
        const Uint32 v = step == 3 ? load24(in) : *reinterpret_cast<const Uint32*>(in);
        if (v == key)
            continue;
        const Uint32 d = move_channels(v, &p);
        out[0] = Uint8(d);
        out[1] = Uint8(d >> BYTE_BITS);
        out[2] = Uint8(d >> 2 * BYTE_BITS);
    }
}

// The clipped block row by row, each row through the plan's row function.
static void mirror_fast(const SDL_Surface* src, const Uint8* sp, const SDL_Surface* dst, Uint8* dp,
                        int w, int x0, int y0, const blit_span* s, Uint32 key, const blit_plan* pl)
{
    const int n = s->k1 - s->k0;
    const size_t first = size_t(w - 1 - s->k0);  // source column of the first pixel drawn
    for (int j = s->j0; j < s->j1; j++) {
        const Uint8* in = sp + size_t(j) * src->pitch + first * pl->sbytes;
        Uint8* out = dp + size_t(y0 + j) * dst->pitch + size_t(x0 + s->k0) * pl->dbytes;
        Uint32* out32 = reinterpret_cast<Uint32*>(out);
        const Uint32* in32 = reinterpret_cast<const Uint32*>(in);
        if (pl->dbytes == 3)
            row_to24(in, out, n, key, pl);
        else if (pl->sbytes == 3 && pl->same)
            row_24to32_same(in, out32, n, key, pl->extra);
        else if (pl->sbytes == 3)
            row_24to32(in, out32, n, key, pl);
        else if (pl->same)
            row_32to32_same(in32, out32, n, key, pl->keep, pl->extra);
        else
            row_32to32(in32, out32, n, key, pl);
    }
}

// Any two formats, one pixel at a time through getpixel, SDL_MapRGB and setpixel.
static void mirror_plain(SDL_Surface* src, SDL_Surface* dst, void* dp, int w, int x0, int y0,
                         const blit_span* s, Uint32 key)
{
    const Uint8 sbpp = src->format->BitsPerPixel, dbpp = dst->format->BitsPerPixel;
    for (int k = s->k0; k < s->k1; k++) {
        for (int j = s->j0; j < s->j1; j++) {
            SDL_Color c;
            if (getpixel(src, w - 1 - k, j, sbpp, src->pitch, &c) == key)
                continue;
            setpixel(dp, Uint32(x0 + k), Uint32(y0 + j), SDL_MapRGB(dst->format, c.r, c.g, c.b), dbpp,
                     dst->pitch);
        }
    }
}

void SDL_ReverseBlt(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect, Uint32 key)
{
    void* sp = lock(src);
    void* dp = lock(dst);
    blit_span s;
    blit_plan pl;
    const int w = srcrect->w, h = srcrect->h, x0 = dstrect->x, y0 = dstrect->y;
    if (sp && dp && clip_block(src, dst, w, h, x0, y0, &s)) {
        if (make_plan(src->format, dst->format, &pl))
            mirror_fast(src, static_cast<const Uint8*>(sp), dst, static_cast<Uint8*>(dp), w, x0, y0, &s,
                        key, &pl);
        else
            mirror_plain(src, dst, dp, w, x0, y0, &s, key);
    }
    unlock(src);
    unlock(dst);
}

// The first rectangle must keep clear of the screen's outermost pixels.
static constexpr int COLIDE_RIGHT = SCREEN_W - 1;
static constexpr int COLIDE_BOTTOM = SCREEN_H - 1;

// A covers A.w x A.h pixels, B one column and one row more (its right and bottom edges
// count): the comparisons answer exactly what scanning every pixel of A would.
int SDL_Colide(SDL_Rect* a, SDL_Rect* b)
{
    const int ax = a->x, ay = a->y, aw = a->w, ah = a->h;
    const int bx = b->x, by = b->y, bw = b->w, bh = b->h;
    if (ax <= 0 || ax + aw > COLIDE_RIGHT || ay <= 0 || ay + ah > COLIDE_BOTTOM)
        return 0;
    if (aw == 0 || ah == 0)
        return 0;
    return ax <= bx + bw && bx <= ax + aw - 1 && ay <= by + bh && by <= ay + ah - 1;
}

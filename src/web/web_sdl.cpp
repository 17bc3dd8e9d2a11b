// web_sdl.cpp: the web layer: what the game asks of SDL 1.2 that emscripten's built-in SDL
// does differently in the browser. There every surface is a canvas in 32-bit RGBA (red in
// the low byte) whose blits are canvas draws: colour keys are ignored, a fill with 0 is
// transparent, and each lock copies the whole canvas. Here the game draws into the
// surfaces' own memory instead, with SDL 1.2's clipping and colour keys, and the screen
// goes to the canvas once a frame; pictures are decoded here with stb_image, streams are
// real records. Events, the key state behind SDL 1.2's key codes, the pad's
// buttons and the surfaces themselves stay emscripten's.
#define BD_WEB_LAYER
#include <SDL.h>

#include "game.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STBI_NO_STDIO
#include <stb_image.h>

// The browser's surfaces --------------------------------------------------------------

static constexpr int PIXEL_BYTES = 4;

static SDL_Surface* screen;

static int addressable(const SDL_Surface* s)
{
    return s && s->pixels && s->format->BytesPerPixel == PIXEL_BYTES;
}

static Uint32* pixel_row(const SDL_Surface* s, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch));
}

static Uint8 mask_shift(Uint32 mask)
{
    Uint8 shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

static Uint8 mask_loss(Uint32 mask)
{
    int bits = 0;
    for (; mask; mask >>= 1)
        bits += mask & 1;
    return Uint8(8 - bits);
}

// The browser's SDL leaves the shift and loss fields as malloc gave them; the game's pixel
// code reads them.
static void fill_format(SDL_PixelFormat* f)
{
    f->Rshift = mask_shift(f->Rmask);
    f->Gshift = mask_shift(f->Gmask);
    f->Bshift = mask_shift(f->Bmask);
    f->Ashift = mask_shift(f->Amask);
    f->Rloss = mask_loss(f->Rmask);
    f->Gloss = mask_loss(f->Gmask);
    f->Bloss = mask_loss(f->Bmask);
    f->Aloss = mask_loss(f->Amask);
}

SDL_Surface* web_set_video_mode(int width, int height, int bpp, Uint32 flags)
{
    (void)bpp;
    (void)flags;  // a page has no full screen of its own to ask for at start
    // The page starts the game again without a reload (Play again); its screen stays, as
    // the browser's SDL would otherwise make another one and never free the last.
    if (screen && screen->w == width && screen->h == height)
        return screen;
    screen = SDL_SetVideoMode(width, height, 32, 0);
    if (!screen)
        return nullptr;
    fill_format(screen->format);
    // With the screen read-only a lock no longer copies the canvas back into memory, so a
    // lock and an unlock are just the push of memory onto the canvas. The first lock makes
    // the canvas's image and copies it once, over pixels nobody has drawn yet.
    EM_ASM(Module.screenIsReadOnly = true;);
    SDL_LockSurface(screen);
    SDL_UnlockSurface(screen);
    return screen;
}

int web_flip(SDL_Surface* s)
{
    // The push makes every pixel opaque: the screen has no alpha, as on the desktop, so
    // black filled with the value 0 shows black.
    if (s && s == screen) {
        SDL_LockSurface(screen);
        SDL_UnlockSurface(screen);
        web_touch_flipped();
    }
    return 0;
}

// The browser's SDL passes the caption to a page function that emscripten's own page has.
EM_JS(void, set_page_title, (const char* title), { document.title = UTF8ToString(title); });

void web_wm_set_caption(const char* title, const char* icon)
{
    (void)icon;
    if (title)
        set_page_title(title);
}

int web_lock_surface(SDL_Surface* surf)
{
    (void)surf;
    return 0;
}

void web_unlock_surface(SDL_Surface* surf)
{
    (void)surf;
}

// Streams -----------------------------------------------------------------------------------

// The browser's SDL stands for a stream with a number its script looks up, so the read,
// seek and close of SDL 1.2's stream record would jump nowhere; these are real records.
// Pictures and levels are read one at a time, so a few suffice.
struct web_stream {
    SDL_RWops ops;   // first: the record SDL's macros call through
    int busy;
    int autoclose;   // a file stream closes its FILE
    FILE* fp;        // null for a memory stream
    const Uint8* base;   // a memory stream's bytes
    long size;           // how many
    long at;             // where the next read starts
};

static constexpr int STREAMS = 4;
static web_stream streams[STREAMS];

static web_stream* stream_of(SDL_RWops* rw)
{
    for (web_stream& s : streams)
        if (rw == &s.ops)
            return &s;
    return nullptr;
}

static long SDLCALL stream_seek(SDL_RWops* rw, long offset, int whence)
{
    web_stream* s = stream_of(rw);
    if (s->fp) {
        if (fseek(s->fp, offset, whence) != 0)
            return -1;
        return ftell(s->fp);
    }
    const long from = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->at : s->size;
    if (from + offset < 0 || from + offset > s->size)
        return -1;
    s->at = from + offset;
    return s->at;
}

static size_t SDLCALL stream_read(SDL_RWops* rw, void* ptr, size_t size, size_t n)
{
    web_stream* s = stream_of(rw);
    if (s->fp)
        return fread(ptr, size, n, s->fp);
    if (size == 0)
        return 0;
    const size_t whole = size_t(s->size - s->at) / size;
    if (n > whole)
        n = whole;
    memcpy(ptr, s->base + s->at, n * size);
    s->at += long(n * size);
    return n;
}

static size_t SDLCALL stream_write(SDL_RWops*, const void*, size_t, size_t)
{
    return 0;  // the game writes no files
}

static int SDLCALL stream_close(SDL_RWops* rw)
{
    web_stream* s = stream_of(rw);
    if (s->fp && s->autoclose)
        fclose(s->fp);
    s->busy = 0;
    return 0;
}

static SDL_RWops* open_stream(FILE* fp, int autoclose, const void* mem, long size)
{
    for (web_stream& s : streams) {
        if (s.busy)
            continue;
        s = web_stream{};
        s.busy = 1;
        s.fp = fp;
        s.autoclose = autoclose;
        s.base = static_cast<const Uint8*>(mem);
        s.size = size;
        s.ops.seek = stream_seek;
        s.ops.read = stream_read;
        s.ops.write = stream_write;
        s.ops.close = stream_close;
        return &s.ops;
    }
    return nullptr;
}

SDL_RWops* web_rw_from_file(const char* file, const char* mode)
{
    FILE* fp = file && mode ? fopen(file, mode) : nullptr;
    if (!fp)
        return nullptr;
    SDL_RWops* rw = open_stream(fp, 1, nullptr, 0);
    if (!rw)
        fclose(fp);
    return rw;
}

SDL_RWops* web_rw_from_fp(FILE* fp, int autoclose)
{
    return fp ? open_stream(fp, autoclose, nullptr, 0) : nullptr;
}

SDL_RWops* web_rw_from_mem(const void* mem, int size)
{
    return mem && size >= 0 ? open_stream(nullptr, 0, mem, size) : nullptr;
}

// A picture in the browser's surface format, red in the low byte as stb_image gives it.
static SDL_Surface* picture_from(const Uint8* bytes, size_t n)
{
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, int(n), &w, &h, &channels, PIXEL_BYTES);
    if (!rgba)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (s && s->pixels) {
        for (int y = 0; y < h; y++)
            memcpy(pixel_row(s, y), rgba + size_t(y) * size_t(w) * PIXEL_BYTES, size_t(w) * PIXEL_BYTES);
        fill_format(s->format);
    }
    stbi_image_free(rgba);
    return s;
}

// The browser's SDL reads only pictures the browser itself decoded while the page loaded,
// by file name; here the rest of the stream is read and decoded with stb_image.
SDL_Surface* web_load_bmp_rw(SDL_RWops* src, int freesrc)
{
    if (!src || !stream_of(src))
        return nullptr;
    SDL_Surface* s = nullptr;
    const long at = src->seek(src, 0, RW_SEEK_CUR);
    const long end = at < 0 ? -1 : src->seek(src, 0, RW_SEEK_END);
    if (at >= 0 && end > at && end - at <= INT32_MAX && src->seek(src, at, RW_SEEK_SET) == at) {
        const size_t n = size_t(end - at);
        if (Uint8* bytes = static_cast<Uint8*>(malloc(n))) {
            if (src->read(src, bytes, 1, n) == n)
                s = picture_from(bytes, n);
            free(bytes);
        }
    }
    if (freesrc)
        src->close(src);
    return s;
}

// Colour keys ---------------------------------------------------------------------------

// The key of every keyed surface; the browser's surface record has no field for it.
struct surface_key {
    SDL_Surface* surf;  // null: a free entry
    Uint32 key;         // compared with a pixel's colour bits
};

static constexpr int KEYED_SURFACES = 128;  // the game keys about thirty pictures
static surface_key keys[KEYED_SURFACES];

static surface_key* key_entry(const SDL_Surface* surf)
{
    for (surface_key& k : keys)
        if (k.surf == surf)
            return &k;
    return nullptr;
}

static Uint32 colour_bits(const SDL_PixelFormat* f)
{
    return f->Rmask | f->Gmask | f->Bmask;
}

int web_set_color_key(SDL_Surface* surf, Uint32 flag, Uint32 key)
{
    if (!surf)
        return -1;
    surface_key* k = key_entry(surf);
    if (!(flag & SDL_SRCCOLORKEY)) {
        if (k)
            k->surf = nullptr;
        surf->flags &= ~Uint32(SDL_SRCCOLORKEY);
        return 0;
    }
    if (!k)
        k = key_entry(nullptr);
    if (!k)
        return -1;  // more keyed surfaces than the table holds
    k->surf = surf;
    k->key = key & colour_bits(surf->format);
    surf->flags |= SDL_SRCCOLORKEY;
    return 0;
}

void web_free_surface(SDL_Surface* surf)
{
    if (!surf)
        return;
    if (surface_key* k = key_entry(surf))
        k->surf = nullptr;
    if (surf == screen)
        return;  // the screen belongs to SDL, as on the desktop
    SDL_FreeSurface(surf);
}

// Blits and fills -------------------------------------------------------------------------

// A source pixel in the destination's format. The pictures are opaque, so SDL's alpha
// blend of them is a plain copy of their colour.
static inline Uint32 convert(Uint32 v, const SDL_PixelFormat* sf, const SDL_PixelFormat* df)
{
    const Uint32 r = (v & sf->Rmask) >> sf->Rshift;
    const Uint32 g = (v & sf->Gmask) >> sf->Gshift;
    const Uint32 b = (v & sf->Bmask) >> sf->Bshift;
    return r << df->Rshift | g << df->Gshift | b << df->Bshift | df->Amask;
}

// One axis of SDL 1.2's clipping: the source span from *s, *len long, to the source's size
// (the destination start *d moves with the source's), then the destination span to the
// destination's size.
static void clip_axis(int* s, int* len, int* d, int src_size, int dst_size)
{
    if (*s < 0) {
        *len += *s;
        *d -= *s;
        *s = 0;
    }
    if (src_size - *s < *len)
        *len = src_size - *s;
    const int before = -*d;
    if (before > 0) {
        *len -= before;
        *d += before;
        *s += before;
    }
    const int after = *d + *len - dst_size;
    if (after > 0)
        *len -= after;
}

// SDL 1.2's blit: clipped as above (the browser's SDL sets every clip rectangle to the
// canvas, so the destination's own size is used); dstrect gets the part drawn.
int web_upper_blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (!src || !dst)
        return -1;
    if (!addressable(src) || !addressable(dst))
        return -1;
    SDL_Rect full = {0, 0, 0, 0};
    if (!dstrect)
        dstrect = &full;
    int sx = 0, sy = 0, w = src->w, h = src->h;
    if (srcrect) {
        sx = srcrect->x;
        sy = srcrect->y;
        w = srcrect->w;
        h = srcrect->h;
    }
    clip_axis(&sx, &w, &dstrect->x, src->w, dst->w);
    clip_axis(&sy, &h, &dstrect->y, src->h, dst->h);
    if (w <= 0 || h <= 0) {
        dstrect->w = dstrect->h = 0;
        return 0;
    }
    dstrect->w = w;
    dstrect->h = h;

    const surface_key* k = (src->flags & SDL_SRCCOLORKEY) ? key_entry(src) : nullptr;
    const Uint32 bits = colour_bits(src->format);
    const int same = src->format->Rmask == dst->format->Rmask && src->format->Gmask == dst->format->Gmask &&
                     src->format->Bmask == dst->format->Bmask && src->format->Amask == dst->format->Amask;
    for (int j = 0; j < h; j++) {
        const Uint32* in = pixel_row(src, sy + j) + sx;
        Uint32* out = pixel_row(dst, dstrect->y + j) + dstrect->x;
        for (int i = 0; i < w; i++) {
            const Uint32 v = in[i];
            if (k && (v & bits) == k->key)
                continue;
            out[i] = same ? v : convert(v, src->format, dst->format);
        }
    }
    return 0;
}

int web_fill_rect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    if (!addressable(dst))
        return -1;
    int x0 = 0, y0 = 0, x1 = dst->w, y1 = dst->h;
    if (rect) {
        x0 = rect->x > 0 ? rect->x : 0;
        y0 = rect->y > 0 ? rect->y : 0;
        x1 = rect->x + rect->w < dst->w ? rect->x + rect->w : dst->w;
        y1 = rect->y + rect->h < dst->h ? rect->y + rect->h : dst->h;
    }
    for (int y = y0; y < y1; y++) {
        Uint32* row = pixel_row(dst, y);
        for (int x = x0; x < x1; x++)
            row[x] = color;
    }
    return 0;
}

// Keys ----------------------------------------------------------------------------------------

// The browser's SDL keeps the key state by its own codes: the characters below 128 as in
// SDL 1.2, the other keys at 1024 + their scan code.
static constexpr int ASCII_KEYS = 128;
static constexpr int SCAN_BASE = 1024;

struct moved_key {
    int classic;  // SDL 1.2's code
    int browser;  // the browser SDL's state index
};

static const moved_key moved_keys[] = {
    {SDLK_UP, SCAN_BASE + 82},
    {SDLK_DOWN, SCAN_BASE + 81},
    {SDLK_RIGHT, SCAN_BASE + 79},
    {SDLK_LEFT, SCAN_BASE + 80},
};

static Uint8 key_state[WEB_SDLK_LAST];

Uint8* web_get_key_state(int* numkeys)
{
    const Uint8* browser = SDL_GetKeyboardState(nullptr);
    memset(key_state, 0, sizeof key_state);
    for (int c = 0; c < ASCII_KEYS; c++)
        key_state[c] = browser[c];
    for (const moved_key& m : moved_keys)
        key_state[m.classic] = browser[m.browser];
    web_touch_merge(key_state);
    if (numkeys)
        *numkeys = WEB_SDLK_LAST;
    return key_state;
}

// The alarm ------------------------------------------------------------------------------

// The alarm is the game's own, kept from SDL_GetTicks between passes exactly as on the
// desktop (alarm.cpp); the browser's timers are not used. The tests and the benchmark read
// how often it fired: only their build of the game exports this (web/web.cmake).
extern "C" int web_timer_fires()
{
    return int(alarm_firings());
}

// The pad ----------------------------------------------------------------------------------

// The browser SDL's handle for pad n is n + 1.
SDL_Joystick* web_joystick_open(int index)
{
    return reinterpret_cast<SDL_Joystick*>(intptr_t(index) + 1);
}

struct dpad_button {
    int button;  // in the browser's standard mapping
    Uint8 bit;   // SDL's hat bit
};

static const dpad_button dpad[] = {
    {12, SDL_HAT_UP},
    {13, SDL_HAT_DOWN},
    {14, SDL_HAT_LEFT},
    {15, SDL_HAT_RIGHT},
};

Uint8 web_joystick_get_hat(SDL_Joystick* stick, int hat)
{
    if (!stick || hat != 0)
        return SDL_HAT_CENTERED;
    Uint8 bits = SDL_HAT_CENTERED;
    for (const dpad_button& b : dpad)
        if (SDL_JoystickGetButton(stick, b.button))
            bits |= b.bit;
    return bits;
}

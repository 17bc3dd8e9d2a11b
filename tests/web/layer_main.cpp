// layer_main.cpp: checks of the web layer itself, run in the browser by its page
// (tests/web/layer.html): the blit and the fill against a plain definition on surfaces
// fenced with guard pixels, colour keys, streams over memory and files, pictures decoded
// from a stream, SDL 1.2's key state, the touch controls' taps, the pause's clock and the
// d-pad read as the hat. Each fault found is one
// line handed to the page; the browser tests fail on any.
#include <emscripten.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>

EM_JS(void, report, (const char* line), { bd.faults.push(UTF8ToString(line)); });
EM_JS(void, report_end, (), { bd.ended = 1; });
EM_JS(void, set_pad_button, (int button, int down), {
    bd.pad.buttons[button] = { pressed: !!down, touched: !!down, value: down };
});

namespace {

char line[256];

#define FAULT(...) (snprintf(line, sizeof line, __VA_ARGS__), report(line))

// A surface of w x h 32-bit pixels in the browser's format, inside a frame of GUARD pixels
// on every side that nothing may write.
constexpr int GUARD = 3;
constexpr Uint32 FENCE = 0xDEADBEEF;
constexpr int MAX_SIDE = 24;

struct fenced {
    SDL_PixelFormat format;
    SDL_Surface surf;
    Uint32 memory[(MAX_SIDE + 2 * GUARD) * (MAX_SIDE + 2 * GUARD)];
    int stride;  // pixels a row of the memory
};

void make_fenced(fenced* f, int w, int h)
{
    memset(f, 0, sizeof *f);
    f->stride = w + 2 * GUARD;
    for (Uint32& m : f->memory)
        m = FENCE;
    f->format.BitsPerPixel = 32;
    f->format.BytesPerPixel = 4;
    f->format.Rmask = 0x000000FF;
    f->format.Gmask = 0x0000FF00;
    f->format.Bmask = 0x00FF0000;
    f->format.Amask = 0xFF000000;
    f->format.Gshift = 8;
    f->format.Bshift = 16;
    f->format.Ashift = 24;
    f->surf.format = &f->format;
    f->surf.w = w;
    f->surf.h = h;
    f->surf.pitch = f->stride * 4;
    f->surf.pixels = &f->memory[GUARD * f->stride + GUARD];
}

Uint32& at(fenced* f, int x, int y)
{
    return f->memory[(y + GUARD) * f->stride + x + GUARD];
}

int fence_broken(fenced* f)
{
    const int rows = f->surf.h + 2 * GUARD;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < f->stride; x++) {
            const int inside = x >= GUARD && x < GUARD + f->surf.w && y >= GUARD && y < GUARD + f->surf.h;
            if (!inside && f->memory[y * f->stride + x] != FENCE)
                return 1;
        }
    return 0;
}

// A blit: the source rectangle (or all of the source), the destination corner.
struct blit_case {
    int use_rect;
    int sx, sy, sw, sh;
    int dx, dy;
};

const blit_case blit_cases[] = {
    {0, 0, 0, 0, 0, 4, 5},        // wholly inside
    {0, 0, 0, 0, 0, -3, -4},      // over the top-left corner
    {0, 0, 0, 0, 0, 10, 12},      // over the bottom-right corner
    {0, 0, 0, 0, 0, 12, -2},      // over the top-right corner
    {0, 0, 0, 0, 0, -5, 11},      // over the bottom-left corner
    {0, 0, 0, 0, 0, 16, 3},       // just right of the destination
    {0, 0, 0, 0, 0, 3, -8},       // just above it
    {0, 0, 0, 0, 0, -100, 200},   // far away
    {1, 2, 1, 4, 5, 6, 6},        // part of the source
    {1, -2, -3, 6, 7, 1, 1},      // a rectangle starting before the source
    {1, 5, 6, 20, 20, 9, 9},      // one reaching past the source's end
    {1, 3, 3, 0, 4, 2, 2},        // no width
    {1, 8, 8, 5, 5, 2, 2},        // wholly past the source
};

constexpr int SRC_W = 8, SRC_H = 8, DST_W = 14, DST_H = 13;
constexpr Uint32 KEY = 0x00FFFFFF;  // white, as the browser's SDL maps it, without alpha

Uint32 source_pixel(int i, int j)
{
    // Every fifth pixel white (with some alpha bits that the key must not look at).
    if ((i + 2 * j) % 5 == 0)
        return KEY | ((i & 1) ? 0xFF000000 : 0x40000000);
    return 0xFF000000 | Uint32(i * 16 + 1) | Uint32(j * 16 + 1) << 8 | 0x5A0000;
}

void check_blits()
{
    static fenced src, dst;
    for (int keyed = 0; keyed < 2; keyed++) {
        int n = 0;
        for (const blit_case& c : blit_cases) {
            n++;
            make_fenced(&src, SRC_W, SRC_H);
            make_fenced(&dst, DST_W, DST_H);
            for (int j = 0; j < SRC_H; j++)
                for (int i = 0; i < SRC_W; i++)
                    at(&src, i, j) = source_pixel(i, j);
            for (int j = 0; j < DST_H; j++)
                for (int i = 0; i < DST_W; i++)
                    at(&dst, i, j) = 0xFF000000 | Uint32(j * DST_W + i);
            web_set_color_key(&src.surf, keyed ? SDL_SRCCOLORKEY : 0, KEY);
            SDL_Rect sr = {c.sx, c.sy, c.sw, c.sh};
            SDL_Rect dr = {c.dx, c.dy, 99, 99};
            const int r = web_upper_blit(&src.surf, c.use_rect ? &sr : nullptr, &dst.surf, &dr);

            // The definition: every source pixel inside both the rectangle and the source
            // lands at the corner plus its place in the rectangle, when that is inside the
            // destination; nothing else changes.
            const int x0 = c.use_rect ? c.sx : 0, y0 = c.use_rect ? c.sy : 0;
            const int w = c.use_rect ? c.sw : SRC_W, h = c.use_rect ? c.sh : SRC_H;
            int drawn = 0, minx = 1 << 20, miny = 1 << 20;
            for (int j = 0; j < DST_H; j++)
                for (int i = 0; i < DST_W; i++) {
                    const int si = x0 + i - c.dx, sj = y0 + j - c.dy;
                    Uint32 want = 0xFF000000 | Uint32(j * DST_W + i);
                    const int covered = si >= 0 && si < SRC_W && sj >= 0 && sj < SRC_H && si >= x0 &&
                                        si < x0 + w && sj >= y0 && sj < y0 + h;
                    if (covered) {
                        drawn++;
                        minx = i < minx ? i : minx;
                        miny = j < miny ? j : miny;
                        const Uint32 v = source_pixel(si, sj);
                        if (!(keyed && (v & KEY) == KEY))
                            want = v;
                    }
                    if (at(&dst, i, j) != want) {
                        FAULT("blit %d%s: pixel %d,%d is %08x, not %08x", n, keyed ? " keyed" : "", i, j,
                              at(&dst, i, j), want);
                        goto next;
                    }
                }
            if (r != 0)
                FAULT("blit %d: returned %d", n, r);
            if (fence_broken(&dst) || fence_broken(&src))
                FAULT("blit %d%s: wrote outside a surface", n, keyed ? " keyed" : "");
            // SDL gives back the part drawn.
            if (drawn && (dr.x != minx || dr.y != miny || dr.w * dr.h != drawn))
                FAULT("blit %d: the rectangle drawn is %d,%d %dx%d", n, dr.x, dr.y, dr.w, dr.h);
            if (!drawn && (dr.w != 0 || dr.h != 0))
                FAULT("blit %d: nothing drawn, yet the rectangle is %dx%d", n, dr.w, dr.h);
        next:;
        }
    }
    web_set_color_key(&src.surf, 0, 0);
}

struct fill_case {
    int use_rect;
    int x, y, w, h;
};

const fill_case fill_cases[] = {
    {0, 0, 0, 0, 0},
    {1, 2, 3, 4, 5},
    {1, -4, -4, 8, 9},
    {1, 10, 9, 30, 30},
    {1, 20, 2, 3, 3},
    {1, 3, 3, 0, 5},
};

void check_fills()
{
    static fenced dst;
    int n = 0;
    for (const fill_case& c : fill_cases) {
        n++;
        make_fenced(&dst, DST_W, DST_H);
        for (int j = 0; j < DST_H; j++)
            for (int i = 0; i < DST_W; i++)
                at(&dst, i, j) = 7;
        SDL_Rect r = {c.x, c.y, c.w, c.h};
        web_fill_rect(&dst.surf, c.use_rect ? &r : nullptr, 0);
        for (int j = 0; j < DST_H; j++)
            for (int i = 0; i < DST_W; i++) {
                const int in = !c.use_rect || (i >= c.x && i < c.x + c.w && j >= c.y && j < c.y + c.h);
                if (at(&dst, i, j) != (in ? 0u : 7u)) {
                    FAULT("fill %d: pixel %d,%d is %u", n, i, j, at(&dst, i, j));
                    i = DST_W;
                    j = DST_H;
                }
            }
        if (fence_broken(&dst))
            FAULT("fill %d: wrote outside the surface", n);
    }
}

// A 3 x 2 24-bit BMP: its rows bottom-up, each padded to 12 bytes.
const Uint8 tiny_bmp[] = {
    'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
    40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // the bottom row: blue, green, red pixels as B, G, R bytes
    0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0,
    // the top row: white, black, grey
    0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0,
};

void check_streams()
{
    // Memory: reads stop at the end, seeks stay inside.
    const char text[] = "0123456789";
    SDL_RWops* m = web_rw_from_mem(text, 10);
    char buf[16] = {};
    if (!m || SDL_RWread(m, buf, 4, 2) != 2 || memcmp(buf, "01234567", 8) != 0)
        FAULT("memory stream: the first read");
    if (m && SDL_RWread(m, buf, 4, 2) != 0)
        FAULT("memory stream: a read of whole items past the end");
    if (m && (SDL_RWseek(m, -3, RW_SEEK_END) != 7 || SDL_RWread(m, buf, 1, 9) != 3 || memcmp(buf, "789", 3) != 0))
        FAULT("memory stream: seek from the end, then a short read");
    if (m && (SDL_RWseek(m, 11, RW_SEEK_SET) != -1 || SDL_RWseek(m, -1, RW_SEEK_SET) != -1 ||
              SDL_RWseek(m, 0, RW_SEEK_CUR) != 10))
        FAULT("memory stream: a seek outside moved it");
    if (m)
        SDL_RWclose(m);

    // A file, and a picture decoded from it in the browser's format.
    FILE* out = fopen("/tiny.bmp", "wb");
    if (!out || fwrite(tiny_bmp, 1, sizeof tiny_bmp, out) != sizeof tiny_bmp) {
        FAULT("cannot write /tiny.bmp");
        return;
    }
    fclose(out);
    SDL_Surface* s = web_load_bmp_rw(web_rw_from_file("/tiny.bmp", "rb"), 1);
    const Uint32 want[2][3] = {
        {0xFFFFFFFF, 0xFF000000, 0xFF808080},
        {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
    };
    if (!s || s->w != 3 || s->h != 2) {
        FAULT("the 3 x 2 picture did not load");
    } else {
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++) {
                const Uint32 v = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
                if (v != want[y][x])
                    FAULT("picture pixel %d,%d is %08x, not %08x", x, y, v, want[y][x]);
            }
        const SDL_PixelFormat* f = s->format;
        if (f->Rshift != 0 || f->Gshift != 8 || f->Bshift != 16 || f->Ashift != 24 || f->Rloss != 0)
            FAULT("the picture's format has shifts %d %d %d %d", f->Rshift, f->Gshift, f->Bshift, f->Ashift);
        web_free_surface(s);
    }
    // The rest of a stream from where it stands, and a stream that is not a picture; each
    // closes its stream, so many in a row never run out of them.
    for (int n = 0; n < 20; n++) {
        SDL_RWops* rw = web_rw_from_mem(tiny_bmp, int(sizeof tiny_bmp));
        if (!rw) {
            FAULT("stream %d: none free: a load did not close its stream", n);
            break;
        }
        SDL_RWseek(rw, n % 2 ? 0 : 5, RW_SEEK_SET);
        SDL_Surface* p = web_load_bmp_rw(rw, 1);
        if ((p != nullptr) != (n % 2 == 1))
            FAULT("stream %d: a picture read from byte %d %s", n, n % 2 ? 0 : 5, p ? "loaded" : "did not load");
        web_free_surface(p);
    }
    if (web_load_bmp_rw(web_rw_from_file("/no such picture.bmp", "rb"), 1))
        FAULT("a missing file loaded");
}

void check_keys()
{
    struct moved {
        int classic;
        int browser;
    };
    const moved keys[] = {
        {SDLK_UP, 1024 + 82}, {SDLK_DOWN, 1024 + 81}, {SDLK_RIGHT, 1024 + 79},
        {SDLK_LEFT, 1024 + 80}, {SDLK_a, 'a'}, {SDLK_RETURN, 13}, {SDLK_SPACE, ' '},
    };
    Uint8* browser = SDL_GetKeyboardState(nullptr);
    for (const moved& k : keys) {
        browser[k.browser] = 1;
        int count = 0;
        const Uint8* state = web_get_key_state(&count);
        int down = 0;
        for (int c = 0; c < count; c++)
            down += state[c];
        if (count != WEB_SDLK_LAST || !state[k.classic] || down != 1)
            FAULT("key %d: held in the browser, SDL 1.2's state holds %d keys, %d down", k.classic, count, down);
        browser[k.browser] = 0;
    }
}

// The touch controls' taps: a step list run against the layer, each read's answer noted.
// d/u: a finger on or off the Down control; A/N: a pass begins with or without an alarm
// armed; f: the pass's flip; r: the game reads Down; x: every key let go; p: a pause.
void check_touch()
{
    struct tap_case {
        const char* what;
        const char* steps;
        const char* reads;  // '1' down, '0' up, one a read
    };
    const tap_case cases[] = {
        {"a tap between two polls stays down for the next and only that one", "AduAfrAfr", "10"},
        {"a frame's read while an alarm runs does not use a tap up", "AdurArfrAfr", "1110"},
        {"a frame's read with no alarm uses it", "NdurNr", "10"},
        {"a tap read twice in one poll is down for both", "AdufrrAfr", "110"},
        {"a held control is down at every poll and up once let go", "dAfrAfruAfr", "110"},
        {"a tap the alarm has not read survives passes without reads", "AduAAAfr", "1"},
        {"letting go of every key takes the taps too", "AduxAfr", "0"},
        {"the pause lets go of a held control", "dpAfr", "0"},
    };
    for (const tap_case& c : cases) {
        web_release_keys();
        web_set_paused(0);
        web_touch_pass_begins(1);
        char got[16] = "";
        size_t n = 0;
        for (const char* s = c.steps; *s; s++) {
            switch (*s) {
            case 'd': web_touch_key(SDLK_DOWN, 1); break;
            case 'u': web_touch_key(SDLK_DOWN, 0); break;
            case 'A': web_touch_pass_begins(1); break;
            case 'N': web_touch_pass_begins(0); break;
            case 'f': web_touch_flipped(); break;
            case 'x': web_release_keys(); break;
            case 'p': web_set_paused(1); web_set_paused(0); break;
            case 'r':
                if (n + 1 < sizeof got)
                    got[n++] = web_get_key_state(nullptr)[SDLK_DOWN] ? '1' : '0';
                got[n] = 0;
                break;
            }
        }
        if (strcmp(got, c.reads) != 0)
            FAULT("touch: %s: steps %s read %s, not %s", c.what, c.steps, got, c.reads);
    }
    web_release_keys();
    if (web_touch_pending() != 0)
        FAULT("touch: %d controls still down after letting go of every key", web_touch_pending());
}

// The game's clock stands still while the page is paused and goes on from there.
void check_pause_clock()
{
    web_set_paused(0);
    const Uint32 before = web_get_ticks();
    web_set_paused(1);
    const double until = emscripten_get_now() + 40;
    while (emscripten_get_now() < until) {
    }
    const Uint32 paused = web_get_ticks();
    web_set_paused(0);
    const Uint32 after = web_get_ticks();
    if (paused - before > 2 || after - paused > 2)
        FAULT("pause: the clock went from %u to %u over a 40 ms pause, then %u", unsigned(before), unsigned(paused), unsigned(after));
    const double later = emscripten_get_now() + 20;
    while (emscripten_get_now() < later) {
    }
    if (web_get_ticks() - after < 15)
        FAULT("pause: the clock stood still after the pause (%u, then %u)", unsigned(after), unsigned(web_get_ticks()));
}

void check_hat()
{
    struct press {
        int button;
        Uint8 hat;
    };
    const press presses[] = {
        {12, SDL_HAT_UP}, {13, SDL_HAT_DOWN}, {14, SDL_HAT_LEFT}, {15, SDL_HAT_RIGHT}, {0, 0}, {1, 0},
    };
    SDL_Joystick* stick = web_joystick_open(0);
    for (const press& p : presses) {
        set_pad_button(p.button, 1);
        if (web_joystick_get_hat(stick, 0) != p.hat)
            FAULT("pad button %d gives hat %d, not %d", p.button, web_joystick_get_hat(stick, 0), p.hat);
        set_pad_button(p.button, 0);
    }
    set_pad_button(12, 1);
    set_pad_button(15, 1);
    if (web_joystick_get_hat(stick, 0) != (SDL_HAT_UP | SDL_HAT_RIGHT))
        FAULT("d-pad up and right together give hat %d", web_joystick_get_hat(stick, 0));
    if (web_joystick_get_hat(stick, 1) != SDL_HAT_CENTERED || web_joystick_get_hat(nullptr, 0) != SDL_HAT_CENTERED)
        FAULT("a second hat, or no pad, is not centred");
    set_pad_button(12, 0);
    set_pad_button(15, 0);
}

}  // namespace

int main()
{
    SDL_Init(SDL_INIT_JOYSTICK);
    check_blits();
    check_fills();
    check_streams();
    check_keys();
    check_touch();
    check_pause_clock();
    check_hat();
    report_end();
    return 0;
}

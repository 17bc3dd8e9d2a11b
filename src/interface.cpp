// interface.cpp: the start menu, the level intro screen and the credits screen.
//
// The menu's keys are read by the menu alarm (check_start_in), which keeps running while the
// credits show, so Up, Down and Space act on the hidden menu there; the intro and the credits
// read their keys every frame. Every text, place and colour of a screen is one row of its
// table (main_page, set_page, intro_page, credits_page); the tests replay the random colours'
// rand() calls with srand. The credits mix is defined per pixel (below, with one rand() a
// pixel, columns outer); its fast form keeps that output bit for bit, and formats it does not
// know take the plain form (test_screens.cpp holds both to the definition at every weight).
#include "interface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SDL_mxf.h"
#include "game.h"
#include "level.h"

int shown_logo;
int menu_level;
int cl_pos;
int cl2_pos;
char sbuf[256];
char lifebuf[256];

static constexpr Uint8 HAT_UP = 1;
static constexpr Uint8 HAT_DOWN = 4;
static constexpr int PAD_SELECT = 2;  // the menu's select button
static constexpr int PAD_START = 1;   // starts a level, leaves the credits

static constexpr int RANDOM_RANGE = 255;  // rand() % 255: no random channel reaches 255

static constexpr int MAIN_PAGE = 0;
static constexpr int SET_PAGE = 1;
static constexpr int ROW_PLAY = 0;
static constexpr int ROW_CREDITS = 1;
static constexpr int ROW_EXIT = 2;
static constexpr int LAST_MAIN_ROW = 2;
static constexpr int LAST_SET_ROW = 1;

// The black panel over the title and background pictures.
static constexpr int PANEL_MARGIN = 50;
static constexpr int CURSOR_X = 100;
static constexpr int CURSOR_Y = 175;
static constexpr int ROW_STEP = 50;
static constexpr int MENU_HERO_X = 125;
static constexpr int MENU_HERO_LIFT = 100;  // the hero's bottom edge stays this far above the screen's

static constexpr int INTRO_HERO_X = 100;
static constexpr int INTRO_HERO_Y = 100;

static constexpr int CREDITS_PANEL_X = 100;
static constexpr int CREDITS_PANEL_Y = 300;
static constexpr int CREDITS_PANEL_W = 440;
static constexpr int CREDITS_PANEL_H = 100;
static constexpr int CREDITS_HERO_X = 125;
static constexpr int CREDITS_SPRITE_Y = 315;
static constexpr int CREDITS_ENEMY_END = 520;  // the mirrored enemy ends just left of this column
static constexpr float ALPHA_STEP = 0.1f;
static constexpr float ALPHA_TOP = 8.0f;

// How a text is coloured.
static constexpr int INK_FIXED = 0;    // r, g, b as given
static constexpr int INK_RANDOM = 1;   // three rand() calls: blue, green, red
static constexpr int INK_FLICKER = 2;  // red and green as given, one rand() for blue

struct screen_text {
    const char* text;
    SDL_Font* const* fnt;  // the slot, read when drawn: fonts load after these tables exist
    int x;
    int y;
    int ink;
    Uint8 r, g, b;
};

static const screen_text main_page[] = {
    {"Brambledash", &font, 75, 75, INK_RANDOM, 0, 0, 0},            // title
    {"Single Player ", &font, 125, 175, INK_FIXED, 255, 255, 255},  // row 0
    {"Credits", &font, 125, 225, INK_FIXED, 255, 0, 0},             // row 1
    {"Exit", &font, 125, 275, INK_FIXED, 255, 255, 0},              // row 2
};

static const screen_text set_page[] = {
    {"Brambledash Play New Game", &font, 75, 75, INK_RANDOM, 0, 0, 0},      // title
    {"New Brambledash Levels", &cfont, 125, 175, INK_FIXED, 255, 255, 255},  // row 0, set 0
    {" Old Tarnwick Levels", &cfont, 125, 225, INK_FIXED, 255, 0, 0},        // row 1, set 1
};

static const screen_text cursor_text =
    {"=)>", &font, CURSOR_X, CURSOR_Y, INK_RANDOM, 0, 0, 0};  // moved down by row

static const screen_text intro_page[] = {
    {sbuf, &font, 150, 100, INK_FLICKER, 255, 255, 0},                         // level name
    {lifebuf, &cfont, 150, 175, INK_FIXED, 255, 255, 255},                     // lives
    {"Press Start to Play Level", &font, 150, 200, INK_RANDOM, 0, 0, 0},       // prompt
};

static const screen_text credits_page[] = {
    {"Brambledash  - Quillfern", &font, 170, 360, INK_FIXED, 255, 255, 255},     // name
    {"\"Open Source, Open Mind\"", &cfont, 170, 380, INK_RANDOM, 0, 0, 0},       // motto
};

// Drawing helpers ----------------------------------------------------------------------

static Uint32 random_colour()
{
    // Three statements keep the order fixed: blue, then green, then red.
    const int blue = rand() % RANDOM_RANGE;
    const int green = rand() % RANDOM_RANGE;
    const int red = rand() % RANDOM_RANGE;
    return SDL_MapRGB(front->format, Uint8(red), Uint8(green), Uint8(blue));
}

static Uint32 ink_of(const screen_text* t)
{
    if (t->ink == INK_RANDOM)
        return random_colour();
    if (t->ink == INK_FLICKER)
        return SDL_MapRGB(front->format, t->r, t->g, Uint8(rand() % RANDOM_RANGE));
    return SDL_MapRGB(front->format, t->r, t->g, t->b);
}

static void print_at(const screen_text* t, int y)
{
    const Uint32 colour = ink_of(t);
    SDL_PrintText(front, *t->fnt, t->x, y, colour, t->text);
}

static void print_all(const screen_text* table, int count)
{
    for (int n = 0; n < count; n++)
        print_at(&table[n], table[n].y);
}

// A missing picture (its file failed to load) is left out.
static void draw_picture(SDL_Surface* pic, int x, int y)
{
    if (!pic)
        return;
    SDL_Rect at = {Sint16(x), Sint16(y), 0, 0};
    SDL_UpperBlit(pic, nullptr, front, &at);
}

// A sprite, its own white left out.
static void draw_keyed(SDL_Surface* pic, int x, int y)
{
    if (!pic)
        return;
    key_white(pic);
    draw_picture(pic, x, y);
}

static void fill_black(int x, int y, int w, int h)
{
    SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(front, &r, 0);
}

// Start menu ---------------------------------------------------------------------------

Uint32 intro_wait(Uint32 interval)
{
    (void)interval;
    shown_logo = 1;
    set_alarm(MENU_TICK_MS, check_start_in);
    return 0;
}

static void cursor_up()
{
    if (menu_level == MAIN_PAGE) {
        if (cl_pos > 0)
            cl_pos--;
    } else if (cl2_pos > 0) {
        cl2_pos--;
    }
}

static void cursor_down()
{
    if (menu_level == MAIN_PAGE) {
        if (cl_pos <= LAST_MAIN_ROW - 1)
            cl_pos++;
    } else if (cl2_pos <= LAST_SET_ROW - 1) {
        cl2_pos++;
    }
}

// 1 when a level set was chosen and loaded.
static int select_row()
{
    if (menu_level != MAIN_PAGE) {
        cur_levels = cl2_pos;
        cur_level = 0;
        menu_level = MAIN_PAGE;
        reload_level();
        return 1;
    }
    if (cl_pos == ROW_PLAY) {
        menu_level = SET_PAGE;
        cl2_pos = 0;
    } else if (cl_pos == ROW_CREDITS) {
        cur_scr = SCR_CREDITS;
    } else if (cl_pos == ROW_EXIT) {
        active = 0;
    }
    return 0;
}

Uint32 check_start_in(Uint32 interval)
{
    const int hat = pad_hat();
    if (key_down(SDLK_UP) || (hat & HAT_UP))
        cursor_up();
    else if (key_down(SDLK_DOWN) || (hat & HAT_DOWN))
        cursor_down();
    else if (key_down(SDLK_SPACE) || pad_button(PAD_SELECT))
        return select_row() ? 0 : interval;
    return interval;
}

// The hero stands on the panel's lower part, its bottom edge MENU_HERO_LIFT above the screen's.
static void draw_menu_hero()
{
    SDL_Surface* hero_pic = hgfx[0];
    if (hero_pic)
        draw_keyed(hero_pic, MENU_HERO_X, front->h - hero_pic->h - MENU_HERO_LIFT);
}

static void draw_page(const screen_text* table, int count, int row)
{
    print_all(table, count);
    draw_menu_hero();
    print_at(&cursor_text, CURSOR_Y + ROW_STEP * row);
}

void render_start()
{
    draw_picture(logo, 0, 0);
    if (shown_logo != 1)
        return;
    fill_black(PANEL_MARGIN, PANEL_MARGIN, front->w - 2 * PANEL_MARGIN, front->h - 2 * PANEL_MARGIN);
    if (menu_level == MAIN_PAGE)
        draw_page(main_page, int(sizeof main_page / sizeof main_page[0]), cl_pos);
    else if (menu_level == SET_PAGE)
        draw_page(set_page, int(sizeof set_page / sizeof set_page[0]), cl2_pos);
}

// Level intro ----------------------------------------------------------------------------

void render_enter_level()
{
    draw_picture(bg[0], 0, 0);
    fill_black(PANEL_MARGIN, PANEL_MARGIN, SCREEN_W - 2 * PANEL_MARGIN, SCREEN_H - 2 * PANEL_MARGIN);
    draw_keyed(hgfx[0], INTRO_HERO_X, INTRO_HERO_Y);
    // A name too long for sbuf is cut; with no level loaded the name is empty.
    snprintf(sbuf, sizeof sbuf, "Now Entering Level %s", level_name(level));
    snprintf(lifebuf, sizeof lifebuf, "Lives: %d", lives);
    print_all(intro_page, int(sizeof intro_page / sizeof intro_page[0]));
    if (crest)
        draw_picture(crest, 0, SCREEN_H - crest->h);
    check_enter_in();
}

void check_enter_in()
{
    if (key_down(SDLK_RETURN) || pad_button(PAD_START)) {
        cur_scr = SCR_GAME;
        set_alarm(PLAY_TICK_MS, proccess_game);
    }
}

// Credits ------------------------------------------------------------------------------------

void credits_in()
{
    if (key_down(SDLK_RETURN) || pad_button(PAD_START))
        cur_scr = SCR_MENU;
}

// The mix. Per channel, with X1 from the title and X2 from the background:
//   P = trunc(X1 * alpha) mod 256, channel = trunc(P + (1 - alpha) * X2) mod 256,
// in double with alpha at its float value. Both steps depend on alpha only through
// per-frame tables: p_of[X1] holds P, and (1 - alpha) * X2 is split into its floor
// base_of[X2] and whether it has a fraction (frac_of[X2]), so that
//   trunc(P + q) = P + floor(q), plus 1 when that sum is negative and q not whole.
// The mapped colour then takes its three channels from tables of SDL_MapRGB, which is a
// plain OR of shifted channels for every format without a palette.
struct mix_tables {
    int p_of[256];
    int base_of[256];
    int frac_of[256];
    int cos_part;  // trunc(cosf(alpha))
    int sin_part;  // trunc(sinf(alpha))
};

static void make_mix_tables(mix_tables* t, float alpha)
{
    const double a = alpha;
    for (int x = 0; x < 256; x++) {
        t->p_of[x] = int(double(x) * a) & 0xFF;
        const double q = (1.0 - a) * double(x);
        const double fq = std::floor(q);
        t->base_of[x] = int(fq);
        t->frac_of[x] = q != fq;
    }
    t->cos_part = int(cosf(alpha));
    t->sin_part = int(sinf(alpha));
}

static inline int mix_channel(const mix_tables* t, int x1, int x2)
{
    const int n = t->p_of[x1] + t->base_of[x2];
    return (n + ((n >> 31) & t->frac_of[x2])) & 0xFF;
}

// The change a rand() draw makes to a mapped value; it wraps like the 32-bit value it is.
// It falls on the channel in the value's low bytes: blue on the desktop's screens, red in the
// browser's RGBA, so there the nudged frames differ by definition (in pixels drawn from rand()).
static inline Uint32 nudge(const mix_tables* t, Uint32 value, int odd, int b1, int r1, int g2)
{
    if (odd) {
        if (t->cos_part)
            value -= Uint32(t->cos_part * b1 / (r1 + 1));
    } else if (t->sin_part) {
        value += Uint32(t->sin_part * r1 / (g2 + 1));
    }
    return value;
}

// One source picture as the mix reads it; a missing or unreadable one is 0 × 0.
struct mix_source {
    SDL_Surface* surf;
    const Uint8* pixels;
    int w, h, pitch;
    int size;              // bytes a pixel
    int r_at, g_at, b_at;  // byte offsets of the channels within a pixel, fast path only
    int fast;              // 1 when the channels are whole bytes that can be read directly
};

static int byte_at(Uint8 shift)
{
    return SDL_BYTEORDER == SDL_LIL_ENDIAN ? shift / 8 : 3 - shift / 8;
}

static int whole_bytes(const SDL_PixelFormat* f)
{
    return f->Rmask == (0xFFu << f->Rshift) && f->Gmask == (0xFFu << f->Gshift) &&
           f->Bmask == (0xFFu << f->Bshift) && f->Rshift % 8 == 0 && f->Gshift % 8 == 0 &&
           f->Bshift % 8 == 0;
}

static void open_source(mix_source* s, SDL_Surface* surf)
{
    *s = mix_source{};
    if (!surf)
        return;
    s->surf = surf;
    s->pixels = static_cast<const Uint8*>(lock(surf));
    if (!s->pixels)
        return;
    const SDL_PixelFormat* f = surf->format;
    s->w = surf->w;
    s->h = surf->h;
    s->pitch = surf->pitch;
    s->size = f->BytesPerPixel;
    if (f->BitsPerPixel == 24) {
        // Exactly the bytes getpixel reads for a 3-byte pixel.
        s->r_at = f->Rshift / 8;
        s->g_at = f->Gshift / 8;
        s->b_at = f->Bshift / 8;
        s->fast = 1;
    } else if (f->BitsPerPixel == 32 && whole_bytes(f)) {
        s->r_at = byte_at(f->Rshift);
        s->g_at = byte_at(f->Gshift);
        s->b_at = byte_at(f->Bshift);
        s->fast = 1;
    }
}

static void close_source(mix_source* s)
{
    if (s->surf)
        unlock(s->surf);
}

// Any formats: getpixel, SDL_MapRGB and setpixel for every pixel.
static void mix_plain(SDL_Surface* dst, void* dp, const mix_source* s1, const mix_source* s2,
                      const mix_tables* t)
{
    const Uint8 dbpp = dst->format->BitsPerPixel;
    for (int i = 0; i < dst->w; i++) {
        for (int j = 0; j < dst->h; j++) {
            SDL_Color c1 = {0, 0, 0, 0};
            SDL_Color c2 = {0, 0, 0, 0};
            if (i < s1->w && j < s1->h)
                getpixel(s1->surf, i, j, s1->surf->format->BitsPerPixel, Uint16(s1->pitch), &c1);
            if (i < s2->w && j < s2->h)
                getpixel(s2->surf, i, j, s2->surf->format->BitsPerPixel, Uint16(s2->pitch), &c2);
            Uint32 value = SDL_MapRGB(dst->format, Uint8(mix_channel(t, c1.r, c2.r)),
                                      Uint8(mix_channel(t, c1.g, c2.g)), Uint8(mix_channel(t, c1.b, c2.b)));
            value = nudge(t, value, rand() & 1, c1.b, c1.r, c2.g);
            setpixel(dp, Uint32(i), Uint32(j), value, dbpp, dst->pitch);
        }
    }
}

// The low bit of each pixel's rand() draw, kept by screen position for the frames whose
// draws change the picture; sized for the game's screen.
static constexpr int DRAW_BITS = SCREEN_W * SCREEN_H;
static Uint8 draw_bit[DRAW_BITS];

// Makes the frame's rand() draws in the mix's own order (columns outer, rows inner) and,
// when they matter, keeps their low bits in row order; then w * h must fit the table.
static void make_draws(int w, int h, int keep)
{
    if (!keep) {
        for (long n = long(w) * h; n > 0; n--)
            rand();
        return;
    }
    for (int i = 0; i < w; i++)
        for (int j = 0; j < h; j++)
            draw_bit[j * w + i] = Uint8(rand() & 1);
}

// Every channel of the frame, by title value and background value.
static Uint8 mixed[256][256];

static void make_mixed(const mix_tables* t)
{
    for (int x1 = 0; x1 < 256; x1++)
        for (int x2 = 0; x2 < 256; x2++)
            mixed[x1][x2] = Uint8(mix_channel(t, x1, x2));
}

// One pixel of the fast mix from the two pixels' bytes.
template <int NUDGE>
static inline Uint32 mix_pixel(const mix_tables* t, const Uint32* red_of, const Uint32* green_of,
                               const Uint32* blue_of, int r1, int g1, int b1, int r2, int g2, int b2,
                               int odd)
{
    Uint32 value = red_of[mixed[r1][r2]] | green_of[mixed[g1][g2]] | blue_of[mixed[b1][b2]];
    if (NUDGE)
        value = nudge(t, value, odd, b1, r1, g2);
    return value;
}

// 32-bit screen without a palette, sources of 3 or 4 bytes with whole-byte channels. The
// rand() draws are made beforehand, so the pictures can be walked row by row, the way
// they lie in memory; the columns both pictures cover go without bounds tests.
template <int SIZE1, int SIZE2, int NUDGE>
static void mix_fast(SDL_Surface* dst, void* dp, const mix_source* s1, const mix_source* s2,
                     const mix_tables* t)
{
    Uint32 red_of[256], green_of[256], blue_of[256];
    for (int x = 0; x < 256; x++) {
        red_of[x] = SDL_MapRGB(dst->format, Uint8(x), 0, 0);
        green_of[x] = SDL_MapRGB(dst->format, 0, Uint8(x), 0);
        blue_of[x] = SDL_MapRGB(dst->format, 0, 0, Uint8(x));
    }
    make_mixed(t);
    static const Uint8 black[4] = {0, 0, 0, 0};
    const int w = dst->w, h = dst->h;
    const int r1_at = s1->r_at, g1_at = s1->g_at, b1_at = s1->b_at;
    const int r2_at = s2->r_at, g2_at = s2->g_at, b2_at = s2->b_at;
    for (int j = 0; j < h; j++) {
        const Uint8* row1 = j < s1->h ? s1->pixels + size_t(j) * s1->pitch : nullptr;
        const Uint8* row2 = j < s2->h ? s2->pixels + size_t(j) * s2->pitch : nullptr;
        const int cols1 = row1 ? (s1->w < w ? s1->w : w) : 0;
        const int cols2 = row2 ? (s2->w < w ? s2->w : w) : 0;
        const int both = cols1 < cols2 ? cols1 : cols2;
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dp) + size_t(j) * dst->pitch);
        const Uint8* bits = draw_bit + size_t(j) * w;
        int i = 0;
        for (; i < both; i++) {
            const Uint8* p = row1 + size_t(i) * SIZE1;
            const Uint8* q = row2 + size_t(i) * SIZE2;
            out[i] = mix_pixel<NUDGE>(t, red_of, green_of, blue_of, p[r1_at], p[g1_at], p[b1_at], q[r2_at],
                                      q[g2_at], q[b2_at], NUDGE ? bits[i] : 0);
        }
        for (; i < w; i++) {
            const Uint8* p = i < cols1 ? row1 + size_t(i) * SIZE1 : black;
            const Uint8* q = i < cols2 ? row2 + size_t(i) * SIZE2 : black;
            out[i] = mix_pixel<NUDGE>(t, red_of, green_of, blue_of, p[r1_at], p[g1_at], p[b1_at], q[r2_at],
                                      q[g2_at], q[b2_at], NUDGE ? bits[i] : 0);
        }
    }
}

template <int SIZE1, int SIZE2>
static void mix_fast_sized(SDL_Surface* dst, void* dp, const mix_source* s1, const mix_source* s2,
                           const mix_tables* t, int nudging)
{
    if (nudging)
        mix_fast<SIZE1, SIZE2, 1>(dst, dp, s1, s2, t);
    else
        mix_fast<SIZE1, SIZE2, 0>(dst, dp, s1, s2, t);
}

void credits_mix(SDL_Surface* dst, SDL_Surface* pic1, SDL_Surface* pic2, float alpha)
{
    if (!dst)
        return;
    void* dp = lock(dst);
    mix_source s1, s2;
    open_source(&s1, pic1);
    open_source(&s2, pic2);
    // A screen without memory gets nothing drawn, and no rand() is spent on it.
    if (dp) {
        mix_tables t;
        make_mix_tables(&t, alpha);
        const int nudging = t.cos_part != 0 || t.sin_part != 0;
        const int fast = dst->format->BitsPerPixel == 32 && !dst->format->palette &&
                         (s1.fast || !s1.pixels) && (s2.fast || !s2.pixels) &&
                         (!nudging || long(dst->w) * dst->h <= DRAW_BITS);
        // A missing picture reads black whatever its size would be: treat it as 3 bytes.
        const int size1 = s1.pixels ? s1.size : 3;
        const int size2 = s2.pixels ? s2.size : 3;
        if (fast)
            make_draws(dst->w, dst->h, nudging);
        if (!fast)
            mix_plain(dst, dp, &s1, &s2, &t);
        else if (size1 == 3 && size2 == 3)
            mix_fast_sized<3, 3>(dst, dp, &s1, &s2, &t, nudging);
        else if (size1 == 3)
            mix_fast_sized<3, 4>(dst, dp, &s1, &s2, &t, nudging);
        else if (size2 == 3)
            mix_fast_sized<4, 3>(dst, dp, &s1, &s2, &t, nudging);
        else
            mix_fast_sized<4, 4>(dst, dp, &s1, &s2, &t, nudging);
    }
    unlock(dst);
    close_source(&s1);
    close_source(&s2);
}

// Kept across frames and visits: the credits go on where they stopped.
static float alpha;

float credits_alpha()
{
    return alpha;
}

void screens_reset()
{
    shown_logo = 0;
    menu_level = 0;
    cl_pos = 0;
    cl2_pos = 0;
    memset(sbuf, 0, sizeof sbuf);
    memset(lifebuf, 0, sizeof lifebuf);
    alpha = 0;
}

void render_credits()
{
    credits_in();
    if (cur_scr == SCR_MENU)
        return;
    credits_mix(front, logo, bg[0], alpha);
    alpha += ALPHA_STEP;
    if (alpha > ALPHA_TOP)
        alpha = 0;
    fill_black(CREDITS_PANEL_X, CREDITS_PANEL_Y, CREDITS_PANEL_W, CREDITS_PANEL_H);
    draw_keyed(hgfx[4], CREDITS_HERO_X, CREDITS_SPRITE_Y);
    if (SDL_Surface* enemy = evil_gfx[0]) {
        Uint32 key;
        white_key(enemy, &key);
        SDL_Rect from = {0, 0, Uint16(enemy->w), Uint16(enemy->h)};
        SDL_Rect to = {Sint16(CREDITS_ENEMY_END - enemy->w), Sint16(CREDITS_SPRITE_Y), 0, 0};
        SDL_ReverseBlt(enemy, &from, front, &to, key);
    }
    print_all(credits_page, int(sizeof credits_page / sizeof credits_page[0]));
}

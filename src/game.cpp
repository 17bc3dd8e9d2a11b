// game.cpp: the game shell: SDL_main and the main loop, screen dispatch, the alarm, the
// asset slots with init and rls, new game and level progression, and the two drawing
// primitives the sprites and collisions use.
//
// The alarm is kept on the main thread from SDL_GetTicks alone: run_alarm(), between
// passes of the loop, runs a due callback, so a callback never overlaps a frame and every
// SDL video call (a level load draws and flips) stays on the main thread. There is no
// timer thread, so no firing can race an arming; several periods missed by a slow pass run
// the callback once, not in a burst.
#include "game.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "interface.h"
#include "level.h"

SDL_Surface* front;
SDL_Joystick* stick;
int active = 1;
int cur_scr = SCR_ENTER;
int custom_level;
char custom_lvl[PATH_SIZE];

static constexpr Uint32 INIT_FLAGS = 0x231;  // timer, audio, video, joystick
static constexpr Uint32 FULL_SCREEN = 0x80000000;
static constexpr int MESSAGE_X = 25;         // where every loading message is drawn
static constexpr int MESSAGE_Y = 25;

// The alarm --------------------------------------------------------------------------

static SDL_TimerCallback alarm_cb;
static Uint32 alarm_ms;
static Uint32 alarm_due;       // SDL_GetTicks when the next firing is due
static int alarm_rearmed;      // set_alarm ran since the callback started
static int alarm_running;      // a callback is running: arming counts from its due time
static Uint32 alarm_running_due;
static unsigned alarm_count;

// Time in wrapping milliseconds: a is at or after b.
static int not_before(Uint32 a, Uint32 b)
{
    return static_cast<Sint32>(a - b) >= 0;
}

void set_alarm(Uint32 interval, SDL_TimerCallback callback)
{
    alarm_rearmed = 1;
    if (interval == 0 || !callback) {
        alarm_cb = nullptr;
        alarm_ms = 0;
        return;
    }
    alarm_cb = callback;
    alarm_ms = alarm_kept_ms(interval);
    // Armed from a callback, the new alarm counts from when that firing was due, as if the
    // callback had run on time: a late pass does not push the next screen's pace back.
    alarm_due = (alarm_running ? alarm_running_due : SDL_GetTicks()) + alarm_ms;
}

void run_alarm()
{
    if (!alarm_cb)
        return;
    const Uint32 now = SDL_GetTicks();
    if (!not_before(now, alarm_due))
        return;
    SDL_TimerCallback cb = alarm_cb;
    const Uint32 period = alarm_ms;
    const Uint32 due = alarm_due;
    alarm_count++;
    alarm_rearmed = 0;
    alarm_running = 1;
    alarm_running_due = due;
    const Uint32 next = cb(period);
    alarm_running = 0;
    if (alarm_rearmed)
        return;  // the callback armed an alarm of its own: that one stands
    if (next == 0) {
        set_alarm(0, nullptr);
        return;
    }
    // The next firing is planned from this one's due time, so lateness never adds up; the
    // periods a slow pass missed altogether are merged into this one firing.
    alarm_ms = alarm_kept_ms(next);
    alarm_due = due + alarm_ms;
    const Uint32 clock = SDL_GetTicks();
    if (not_before(clock, alarm_due))
        alarm_due += (clock - alarm_due) / alarm_ms * alarm_ms + alarm_ms;
}

void fire_alarm()
{
    alarm_due = SDL_GetTicks();
}

SDL_TimerCallback alarm_callback()
{
    return alarm_cb;
}

Uint32 alarm_period()
{
    return alarm_ms;
}

unsigned alarm_firings()
{
    return alarm_count;
}

// Entry and main loop -------------------------------------------------------------------

// Library defaults that suit a pixel-art game; the player's own environment wins.
static void set_default(const char* name, const char* value)
{
#ifdef _WIN32
    if (!getenv(name))
        _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

// "--run" names a level to play instead of the sets. A path longer than custom_lvl
// holds is refused like a missing file: cutting it could open another file. So is
// anything but a regular file: a folder would play as an empty level, a pipe would hang.
static void read_run_path(const char* path)
{
    memset(custom_lvl, 0, sizeof custom_lvl);
    custom_level = 0;
    if (strlen(path) < sizeof custom_lvl) {
        memcpy(custom_lvl, path, strlen(path));
        if (FILE* f = open_regular(custom_lvl)) {
            custom_level = 1;
            fclose(f);
        }
    }
    if (!custom_level)
        fprintf(stderr, "Error level map %s not found!", path);
}

// Kept from start-up to shutdown: the window icon and the one event record every pass
// polls into.
static SDL_Surface* icon;
static SDL_Event event;

// Signals -------------------------------------------------------------------------------

// SIGINT and SIGTERM are the game's own, installed before SDL starts: SDL 1.2 and SDL 2
// install theirs only where a signal still has its default action, and SDL 2 is told not to
// install any. Until the loop runs (SDL_Init may hang on a display that never answers, the
// pictures may load slowly) a signal ends the process at once with its default action;
// in the loop it ends the game as closing the window does, after the pass in progress. Once
// the game shuts down, or at a second signal, it ends the process at once.
static volatile sig_atomic_t in_loop;
static volatile sig_atomic_t stop_signal;

static void on_stop_signal(int sig)
{
    if (!in_loop || stop_signal) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    stop_signal = sig;
}

static void catch_stop_signals()
{
#ifndef _WIN32
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = on_stop_signal;
    sigemptyset(&act.sa_mask);
    sigaction(SIGINT, &act, nullptr);
    sigaction(SIGTERM, &act, nullptr);
#else
    signal(SIGINT, on_stop_signal);
    signal(SIGTERM, on_stop_signal);
#endif
}

// The display -------------------------------------------------------------------------------

// With no display to reach, SDL 2 falls back to a driver that shows nothing (its offscreen
// or dummy driver), and the game would run unseen for ever; the classic SDL 1.2 falls back to
// drawing in text characters on the terminal (caca, aalib), unseen as well when the game was
// started from a menu. Those count as no display unless SDL_VIDEODRIVER (a name or a
// comma-separated list) asked for them, as the tests do.
static int unseen_driver()
{
    static const char* const unseen[] = {"offscreen", "dummy", "caca", "aalib"};
    char name[64] = "";
    if (!SDL_VideoDriverName(name, sizeof name))
        return 0;
    for (const char* u : unseen) {
        if (strcmp(name, u) != 0)
            continue;
        const char* asked = getenv("SDL_VIDEODRIVER");
        const size_t n = strlen(u);
        for (const char* p = asked; p && *p;) {
            const char* end = strchr(p, ',');
            const size_t len = end ? size_t(end - p) : strlen(p);
            if (len == n && strncmp(p, u, n) == 0)
                return 0;
            p = end ? end + 1 : p + len;
        }
        return 1;
    }
    return 0;
}

// The window icon ---------------------------------------------------------------------------

// A window manager gets the icon as one property of 4 bytes a pixel, and X refuses a
// property past its request size (a 2048 × 2048 icon is 16 MB): the game then died with an
// X error. A larger picture is shrunk by a whole step, nearest neighbour, until both sides
// fit; window managers scale icons themselves anyway.
static constexpr int ICON_MAX_SIDE = 256;

static SDL_Surface* fit_icon(SDL_Surface* pic)
{
    if (!pic || (pic->w <= ICON_MAX_SIDE && pic->h <= ICON_MAX_SIDE))
        return pic;
    const int step = ((pic->w > pic->h ? pic->w : pic->h) + ICON_MAX_SIDE - 1) / ICON_MAX_SIDE;
    const SDL_PixelFormat* f = pic->format;
    const int w = (pic->w + step - 1) / step, h = (pic->h + step - 1) / step;
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                            f->Bmask, f->Amask);
    if (out && f->palette && out->format->palette)
        SDL_SetColors(out, f->palette->colors, 0, f->palette->ncolors);
    const Uint8* in = static_cast<const Uint8*>(lock(pic));
    Uint8* px = out ? static_cast<Uint8*>(lock(out)) : nullptr;
    if (in && px) {
        const int size = f->BytesPerPixel;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                memcpy(px + size_t(y) * out->pitch + size_t(x) * size,
                       in + size_t(y) * step * pic->pitch + size_t(x) * step * size, size_t(size));
    }
    if (out)
        unlock(out);
    unlock(pic);
    SDL_FreeSurface(pic);
    if (out && (!in || !px)) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    return out;
}

int game_start(int argc, char* argv[])
{
    set_default("SDL12COMPAT_SCALE_METHOD", "nearest");
    set_default("SDL12COMPAT_SYNC_TO_VBLANK", "1");
    set_default("SDL_NO_SIGNAL_HANDLERS", "1");
    in_loop = 0;
    stop_signal = 0;
    catch_stop_signals();

    if (SDL_Init(INIT_FLAGS) < 0)
        return -1;
    if (unseen_driver()) {
        SDL_Quit();
        return -1;
    }
    SDL_ShowCursor(0);
    icon = fit_icon(load_picture(get_path("D:\\", "img/col1.bmp")));
    if (icon)
        SDL_WM_SetIcon(icon, nullptr);

    Uint32 flags = 0;
    if (argc == 2 && strcmp(argv[1], "--full") == 0)
        flags = FULL_SCREEN;
    front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, flags);
    if (!front)
        return -1;
    SDL_WM_SetCaption(WINDOW_CAPTION, nullptr);
    SDL_JoystickEventState(1);
    stick = SDL_JoystickOpen(0);
    if (argc == 3 && strcmp(argv[1], "--run") == 0)
        read_run_path(argv[2]);

    init();
    // A start-up slower than the title delay still has the title alarm run before the
    // first frame, so the menu shows as soon as the loop starts.
    run_alarm();
    in_loop = 1;
    return 0;
}

void game_pass()
{
    SDL_FillRect(front, nullptr, 0);
    render();
    if (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)
            active = 0;
        else if (event.type == SDL_QUIT)
            active = 0;
    }
    SDL_Flip(front);
    run_alarm();
    if (stop_signal)
        active = 0;
}

void game_stop()
{
    in_loop = 0;
    set_alarm(0, nullptr);
    rls();
    SDL_FreeSurface(icon);
    icon = nullptr;
    if (stick)
        SDL_JoystickClose(stick);
    SDL_Quit();
}

extern "C" int SDL_main(int argc, char* argv[])
{
    if (game_start(argc, argv) < 0)
        return -1;
    while (active == 1)
        game_pass();
    game_stop();
    return 0;
}

void render()
{
    switch (cur_scr) {
    case SCR_ENTER: render_enter_level(); break;
    case SCR_GAME: render_map(front, level); break;
    case SCR_MENU: render_start(); break;
    case SCR_CREDITS: render_credits(); break;
    default: break;  // an unknown state leaves the frame black
    }
}

// Assets ---------------------------------------------------------------------------------

SDL_Surface* gfx[16];
SDL_Surface* hgfx[12];
SDL_Surface* particles[4];
SDL_Surface* bg[8];
SDL_Surface* collect[ITEM_IMAGES];
SDL_Surface* crest;
SDL_Surface* logo;
SDL_Surface* evil_gfx[44];
SDL_Font* font;
SDL_Font* cfont;

const char* const img_str[] = {
    "black.bmp",      //  0
    "grass.bmp",      //  1
    "bluebrick.bmp",  //  2
    "bluesky.bmp",    //  3
    "brick.bmp",      //  4
    "eblock.bmp",     //  5
    "red_brick.bmp",  //  6
    "sand1.bmp",      //  7
    "sand2.bmp",      //  8
    "snow.bmp",       //  9
    "stone.bmp",      // 10
    "stone2.bmp",     // 11
    "stone3.bmp",     // 12
    "stone4.bmp",     // 13
    "black.bmp",      // 14, the exit: its own surface from the same file
    "",
};

const char* const hstr[] = {
    "hero1.bmp",       // 0, walk
    "hero2.bmp",       // 1
    "hero3.bmp",       // 2
    "hero4.bmp",       // 3
    "hero_jump1.bmp",  // 4, in the air
    "hero_shot1.bmp",  // 5, shot
    "hero_shot2.bmp",  // 6
    "hero_shot3.bmp",  // 7
    "hero_shot4.bmp",  // 8
    "",
};

const char* const ev[] = {
    "img/grandma/",    // set 0
    "",
};

static constexpr int ITEM_FILES = 6;  // img/col1.bmp to col6.bmp, into collect[0] to [5]
static constexpr int EVIL_FRAMES = 10;  // files of a set; its 11th slot stays empty

char* get_path(const char* dir, const char* file)
{
    static char path[PATH_SIZE];
    (void)dir;
    snprintf(path, sizeof path, "%s", file);
    return path;
}

static SDL_Surface* load_image(const char* path)
{
    return load_picture(get_path("D:\\", path));
}

// A loading message alone on a black screen, shown at once.
static void message(const char* text, SDL_Font* f, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_FillRect(front, nullptr, 0);
    SDL_PrintText(front, f, MESSAGE_X, MESSAGE_Y, SDL_MapRGB(front->format, r, g, b), text);
    SDL_Flip(front);
}

// Without a font the game still runs: every text simply draws nothing.
static SDL_Font* load_font(const char* path)
{
    SDL_Font* f = SDL_InitFont(get_path("D:\\", path));
    if (!f)
        fprintf(stderr, "Error couldnt load font %s\n", path);
    return f;
}

void init()
{
    static char tile_path[PATH_SIZE];
    static char hero_path[PATH_SIZE];
    static char item_path[PATH_SIZE];
    static char evil_path[PATH_SIZE];

    font = load_font("font/system.mxf");
    cfont = load_font("font/e.mxf");
    message("Loading..", font, 255, 255, 255);
    init_game();
    set_alarm(1000, intro_wait);
    message("Loading.. Bitmaps", font, 255, 255, 255);

    particles[0] = load_image("img/shot.bmp");
    crest = load_image("img/crest.bmp");
    logo = load_image("img/logo.bmp");
    for (int i = 0; img_str[i][0]; i++) {
        snprintf(tile_path, sizeof tile_path, "img/%s", img_str[i]);
        gfx[i] = load_image(tile_path);
        if (!gfx[i])
            fprintf(stderr, "Error couldnt load graphic %s\n", tile_path);
    }
    for (int j = 0; hstr[j][0]; j++) {
        snprintf(hero_path, sizeof hero_path, "img/hero/%s", hstr[j]);
        hgfx[j] = load_image(hero_path);
        if (!hgfx[j])
            fprintf(stderr, "Error couldnt load graphic %s\n", hero_path);
    }
    for (int j = 0; j < ITEM_FILES; j++) {
        snprintf(item_path, sizeof item_path, "img/col%d.bmp", j + 1);
        collect[j] = load_image(item_path);
        if (!collect[j])
            fprintf(stderr, "Error couldnt load graphic %s\n", item_path);
    }
    for (int s = 0; s < EVIL_SETS && ev[s][0]; s++) {
        for (int k = 0; k < EVIL_FRAMES; k++) {
            memset(evil_path, 0, sizeof evil_path);
            snprintf(evil_path, sizeof evil_path, "%sevil%d.bmp", ev[s], k + 1);
            evil_gfx[s * EVIL_SET_FRAMES + k] = load_image(evil_path);
            if (!evil_gfx[s * EVIL_SET_FRAMES + k])
                fprintf(stderr, "Couldnt load %s ", evil_path);
        }
    }
    // No sounds: the step after this message loads the background picture.
    message("Loading Sound Effects...", cfont, 0, 0, 255);
    bg[0] = load_image("img/bg.bmp");
    message("Loading.. Done", font, 255, 255, 255);
}

// Every slot is emptied as it is freed: a pointer left behind would be freed a second time
// by the next level change or by another init (the tests load and release many times).
static void free_image(SDL_Surface*& slot)
{
    SDL_FreeSurface(slot);
    slot = nullptr;
}

void rls()
{
    for (int i = 0; img_str[i][0]; i++)
        free_image(gfx[i]);
    for (int j = 0; hstr[j][0]; j++)
        free_image(hgfx[j]);
    for (int s = 0; s < EVIL_SETS && ev[s][0]; s++)
        for (int k = 0; k < EVIL_FRAMES; k++)
            free_image(evil_gfx[s * EVIL_SET_FRAMES + k]);
    for (int j = 0; j < ITEM_FILES; j++)
        free_image(collect[j]);
    free_image(bg[0]);
    free_image(particles[0]);
    free_image(crest);
    free_image(logo);
    SDL_FreeFont(cfont);
    cfont = nullptr;
    SDL_FreeFont(font);
    font = nullptr;
    if (level)
        release_level(level);
    level = nullptr;
}

// New game and level progression ------------------------------------------------------------

int score;
int lives;
int cur_level;
int cur_levels;
const char* const level_str[2] = {
    "",           // set 0, the game's own levels
    "Tarnwick/",  // set 1
};

static constexpr int KIND_DRAW = ITEM_KINDS + 1;  // rand() % 6, drawn again while 0

void init_game()
{
    score = 0;
    lives = NEW_GAME_LIVES;
    cur_level = 0;
    reload_level();
    cur_scr = SCR_MENU;
    set_alarm(MENU_TICK_MS, check_start_in);
}

void game_over()
{
    init_game();
}

void reload_level()
{
    char path[PATH_SIZE];

    message("Loading...", font, 255, 0, 0);
    if (cur_level > SET_LEVELS - 1)
        cur_level = 0;
    if (!custom_level) {
        cur_level++;
        snprintf(path, sizeof path, "%slevel/level%d.grd", level_str[cur_levels & 1], cur_level);
    } else {
        snprintf(path, sizeof path, "%s", custom_lvl);
    }
    if (level) {
        release_level(level);
        level = nullptr;
    }
    level = load_level(path);
    if (level) {
        srand(SDL_GetTicks());
        for (_Item& item : level->items) {
            if (item.type == 0)
                continue;
            do
                item.type = rand() % KIND_DRAW;
            while (item.type == 0);
        }
    }
    offset = 0;
    init_particles(emiter);
    cur_scr = SCR_ENTER;
}

// The white key ------------------------------------------------------------------------------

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

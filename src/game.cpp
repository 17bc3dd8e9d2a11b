// game.cpp: the game shell: SDL_main and the main loop, start-up and shutdown, and the
// screen dispatch.
#include "game.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SDL_mxf.h"
#include "demo.h"
#include "files.h"
#include "interface.h"
#include "level.h"
#include "platform.h"

SDL_Surface* front;
SDL_Joystick* stick;
int active = 1;
int cur_scr = SCR_ENTER;
int custom_level;
char custom_lvl[PATH_SIZE];

void game_reset()
{
    active = 1;
    cur_scr = SCR_ENTER;
    custom_level = 0;
    memset(custom_lvl, 0, sizeof custom_lvl);
    score = 0;
    lives = 0;
    cur_level = 0;
    cur_levels = 0;
    screens_reset();
    play_reset();
    set_alarm(0, nullptr);
}

static constexpr Uint32 INIT_FLAGS = 0x231;  // timer, audio, video, joystick
static constexpr Uint32 FULL_SCREEN = 0x80000000;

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
    DemoCommand cmd;
    if (!demo_command_line(argc, argv, &cmd))
        return 1;
    // With the new options the --run level is settled first, so that a recording names it
    // and a replay that cannot play is refused before a window opens.
    // The browser records every game (demo_record_into), so it starts the recording too.
    const int demo = cmd.extended || demo_records_into();
    if (demo && cmd.run)
        read_run_path(cmd.run);
    if (demo && !demo_start(&cmd))
        return 1;
    if (cmd.timedemo) {
        // As fast as the machine draws, whatever the player's own setting.
        platform_set_env("SDL12COMPAT_SYNC_TO_VBLANK", "0");
    }
    // Library defaults that suit a pixel-art game; the player's own environment wins.
    platform_set_default("SDL12COMPAT_SCALE_METHOD", "nearest");
    platform_set_default("SDL12COMPAT_SYNC_TO_VBLANK", "1");
    platform_set_default("SDL_NO_SIGNAL_HANDLERS", "1");
    in_loop = 0;
    stop_signal = 0;
    platform_catch_stop(on_stop_signal);

    if (SDL_Init(INIT_FLAGS) < 0) {
        demo_stop();
        return -1;
    }
    if (unseen_driver()) {
        demo_stop();
        SDL_Quit();
        return -1;
    }
    SDL_ShowCursor(0);
    icon = fit_icon(load_picture(get_path("D:\\", "img/col1.bmp")));
    if (icon)
        SDL_WM_SetIcon(icon, nullptr);

    const Uint32 flags = cmd.full ? FULL_SCREEN : 0;
    front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, flags);
    if (!front) {
        demo_stop();
        return -1;
    }
    SDL_WM_SetCaption(WINDOW_CAPTION, nullptr);
    SDL_JoystickEventState(1);
    stick = SDL_JoystickOpen(0);
    if (!demo && cmd.run)
        read_run_path(cmd.run);

    init();
    // A start-up slower than the title delay still has the title alarm run before the
    // first frame, so the menu shows as soon as the loop starts. A recorded run counts
    // this check as its pass 0.
    demo_pass_begin();
    run_alarm();
    demo_pass_end();
    in_loop = 1;
    return 0;
}

void game_pass()
{
    demo_pass_begin();
    SDL_FillRect(front, nullptr, 0);
    render();
    if (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            active = 0;
            demo_ended(END_ESCAPE);
        } else if (event.type == SDL_QUIT) {
            active = 0;
            demo_ended(END_CLOSE);
        }
    }
    SDL_Flip(front);
    run_alarm();
    if (stop_signal) {
        active = 0;
        demo_ended(END_SIGNAL);
    }
    demo_pass_end();
}

void game_stop()
{
    in_loop = 0;
    demo_stop();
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
    platform_entry(&argc, &argv);
    const int started = game_start(argc, argv);
    if (started != 0)
        return started < 0 ? -1 : 1;
    while (active == 1)
        game_pass();
    game_stop();
    return demo_failed() ? 1 : 0;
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

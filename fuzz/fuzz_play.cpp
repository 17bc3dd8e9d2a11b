// fuzz_play: a level file and the player's keys. The level's bytes come first (a level file
// alone is an input); after them one set-up byte and one byte a tick. The level is loaded as
// "--run" loads it and played with the real alarm callbacks (the play tick, and the menu
// after a game over) and the real frames, through deaths, the exit and game over, on the
// dummy driver's screen with the game's own pictures and fonts. Every frame runs all its
// rules; only some are drawn on the whole screen (see DRAW_EVERY), the rest on a 1 x 1 one.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "blank.h"
#include "game.h"
#include "interface.h"
#include "level.h"
#include "play_input.h"

namespace {

constexpr int DEFAULT_TICKS = PLAY_TICKS;  // for an input that holds only a level
constexpr Uint32 TICK_MS = PLAY_TICK_MS;   // the play tick as the intro screen arms it
// A frame costs about ten times more drawn on the whole screen than on the blank one, and
// most of a frame's drawing repeats the last one: every DRAW_EVERY-th frame is drawn, and
// so is the first frame of each screen (a new level, its intro, the menu, the credits) and
// the input's last frame.
constexpr int DRAW_EVERY = 64;

char path[64];
SDL_Surface* screen;  // the dummy driver's screen
SDL_Surface* blank;   // where the frames not drawn go

// Walk right, jump every tenth tick and fire every seventh.
uint8_t default_tick(int t)
{
    uint8_t b = TICK_RIGHT;
    if (t % 10 == 0)
        b |= TICK_JUMP;
    if (t % 7 == 3)
        b = TICK_SHOT | 1 << TICK_FRAMES_SHIFT;
    return b;
}

void set_keys(uint8_t b)
{
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    memset(keys, 0, size_t(count));
    const int menu = b & TICK_MENU;
    keys[SDLK_LEFT] = !menu && (b & TICK_LEFT);
    keys[SDLK_RIGHT] = !menu && (b & TICK_RIGHT);
    keys[SDLK_a] = !menu && (b & TICK_JUMP);
    keys[SDLK_s] = !menu && (b & TICK_SHOT);
    keys[SDLK_UP] = menu && (b & 1);
    keys[SDLK_DOWN] = menu && (b & 2);
    keys[SDLK_SPACE] = menu && (b & 4);
    keys[SDLK_RETURN] = (b & TICK_ENTER) != 0;
}

// The game as it stands once init() has run, from the data tree; each input then sets
// "--run" on our file, which every level change loads.
int setup()
{
    snprintf(path, sizeof path, "/tmp/fuzz_play_%d.grd", int(getpid()));
    // The working folder stays: libFuzzer reads the corpus by the names it was given.
    if (!load_game_assets(BD_GAME_DIR, 0))
        return 0;
    screen = front;
    blank = make_blank(screen);
    return blank != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int ready = setup();
    if (!ready)
        __builtin_trap();  // no data tree or no video: nothing here could be tested
    const size_t level_bytes = size < sizeof(_Level) ? size : sizeof(_Level);
    FILE* f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data, 1, level_bytes, f);
    fclose(f);
    const uint8_t* tail = data + level_bytes;
    const size_t tail_n = size - level_bytes;
    const uint8_t setup_byte = tail_n ? tail[0] : SETUP_LIVES;

    // What the last input's frames left behind, then a new game on this level, as the menu
    // would start it with "--run" on our file, then Enter on its intro.
    set_keys(0);
    game_reset();
    snprintf(custom_lvl, sizeof custom_lvl, "%s", path);
    custom_level = 1;
    score = (setup_byte & SETUP_HIGH_SCORE) ? HIGH_SCORE : 0;
    lives = setup_byte & SETUP_LIVES;
    shown_logo = 1;
    front = blank;  // its loading message is not looked at
    reload_level();
    front = screen;
    // As if the hero had walked that far: the view scrolls as walking scrolls it, and a
    // death or the next level starts again at the left edge.
    for (int n = (setup_byte >> SETUP_VIEW_SHIFT) * VIEW_STEP; n > 0; n--)
        scroll_right();
    cur_scr = SCR_GAME;
    set_alarm(TICK_MS, proccess_game);

    const int ticks = tail_n > 1 ? int(tail_n - 1 < PLAY_TICKS ? tail_n - 1 : PLAY_TICKS) : DEFAULT_TICKS;
    int frame = 0;
    int drawn_scr = 0;  // the screen state the last drawn frame showed
    for (int t = 0; t < ticks && active == 1; t++) {
        const uint8_t b = tail_n > 1 ? tail[1 + t] : default_tick(t);
        set_keys(b);
        fire_alarm();
        run_alarm();
        const int frames = 1 + (b >> TICK_FRAMES_SHIFT & 3);
        for (int k = 0; k < frames; k++, frame++) {
            const int last = t == ticks - 1 && k == frames - 1;
            const int draw = frame % DRAW_EVERY == 0 || cur_scr != drawn_scr || last;
            if (draw)
                drawn_scr = cur_scr;
            // A frame not drawn leaves the tiles' pictures out too: only drawing reads
            // them, and 720 clipped blits are most of what is left of its cost.
            front = draw ? screen : blank;
            SDL_Surface* tiles[TILE_SLOTS];
            memcpy(tiles, gfx, sizeof tiles);
            if (!draw)
                memset(gfx, 0, sizeof tiles);
            SDL_FillRect(front, nullptr, 0);
            render();
            memcpy(gfx, tiles, sizeof tiles);
            front = screen;
        }
    }
    set_keys(0);
    remove(path);
    return 0;
}

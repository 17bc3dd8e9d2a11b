// fuzz_play: a level file and the player's keys. The level's bytes come first (a level file
// alone is an input); after them one set-up byte and one byte a tick. The level is loaded as
// "--run" loads it and played with the real alarm callbacks (the play tick, and the menu
// after a game over) and the real frames, through deaths, the exit and game over, on the
// dummy driver's screen with the game's own pictures and fonts.
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game.h"
#include "interface.h"
#include "level.h"

namespace {

constexpr int MAX_TICKS = 400;      // a few hundred ticks, each with one to four frames
constexpr int DEFAULT_TICKS = 200;  // for an input that holds only a level
constexpr Uint32 TICK_MS = PLAY_TICK_MS;  // the play tick as the intro screen arms it

// The set-up byte.
constexpr uint8_t SETUP_LIVES = 3;       // bits 0-1: lives at the start
constexpr uint8_t SETUP_HIGH_SCORE = 4;  // the score starts just below the largest int
constexpr int HIGH_SCORE = INT_MAX - 60;

// A tick byte: the play keys, the frames after the tick, Enter; with bit 7 set the low bits
// are the menu's keys instead.
constexpr uint8_t TICK_LEFT = 1;
constexpr uint8_t TICK_RIGHT = 2;
constexpr uint8_t TICK_JUMP = 4;
constexpr uint8_t TICK_SHOT = 8;
constexpr int TICK_FRAMES_SHIFT = 4;     // bits 4-5: frames, less one
constexpr uint8_t TICK_ENTER = 0x40;
constexpr uint8_t TICK_MENU = 0x80;      // then bit 0 Up, bit 1 Down, bit 2 Space

char path[64];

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

// The game as it stands once init() has run, from the data tree, with "--run" on our file,
// which every later level change loads.
int setup()
{
    snprintf(path, sizeof path, "/tmp/fuzz_play_%d.grd", int(getpid()));
    char here[4096];
    if (!getcwd(here, sizeof here) || SDL_Init(SDL_INIT_VIDEO) < 0)
        return 0;
    front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, 0);
    // init() reads the data tree from the working folder; libFuzzer reads the corpus by
    // the names it was given, so the folder is changed back at once.
    if (!front || chdir(BD_GAME_DIR) != 0)
        return 0;
    init();
    if (chdir(here) != 0)
        return 0;
    memset(custom_lvl, 0, sizeof custom_lvl);
    snprintf(custom_lvl, sizeof custom_lvl, "%s", path);
    custom_level = 1;
    return 1;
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

    // A new game on this level, as the menu would start it, then Enter on its intro.
    score = (setup_byte & SETUP_HIGH_SCORE) ? HIGH_SCORE : 0;
    lives = setup_byte & SETUP_LIVES;
    hero = _Hero{};
    offset = hero_ani = jump = jump_ok = shoot_ani = 0;
    active = 1;
    menu_level = cl_pos = cl2_pos = 0;
    shown_logo = 1;
    cur_levels = cur_level = 0;
    reload_level();
    cur_scr = SCR_GAME;
    set_alarm(TICK_MS, proccess_game);

    const int ticks = tail_n > 1 ? int(tail_n - 1 < MAX_TICKS ? tail_n - 1 : MAX_TICKS) : DEFAULT_TICKS;
    for (int t = 0; t < ticks && active == 1; t++) {
        const uint8_t b = tail_n > 1 ? tail[1 + t] : default_tick(t);
        set_keys(b);
        fire_alarm();
        run_alarm();
        const int frames = 1 + (b >> TICK_FRAMES_SHIFT & 3);
        for (int k = 0; k < frames; k++) {
            SDL_FillRect(front, nullptr, 0);
            render();
        }
    }
    set_keys(0);
    remove(path);
    return 0;
}

// game.h: the game shell: program entry and main loop, the alarm, the asset slots,
// new game and level progression, and the mirrored blit and rectangle overlap.
#pragma once

#include <SDL.h>

#include "SDL_mxf.h"

// Screen states.
constexpr int SCR_ENTER = 1;    // level intro
constexpr int SCR_GAME = 2;     // play
constexpr int SCR_MENU = 3;     // start menu
constexpr int SCR_CREDITS = 4;  // credits

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
constexpr char WINDOW_CAPTION[] = " Brambledash ";  // the window's title (the e2e tests find it so)
constexpr int PATH_SIZE = 256;  // every path is built in a buffer this size

// Entry and main loop ------------------------------------------------------------

extern SDL_Surface* front;        // the screen surface; SDL owns it
extern SDL_Joystick* stick;       // joystick 0, or null
extern int active;                // the main loop runs while this is 1
extern int cur_scr;               // screen state, SCR_*
extern int custom_level;          // 1 when "--run" named a level that opened
extern char custom_lvl[PATH_SIZE];  // the "--run" path

extern "C" int SDL_main(int argc, char* argv[]);  // game_start, passes while active, game_stop
// Start-up up to the first pass: SDL, the window, the command line and init(), then a due
// alarm once; -1 when SDL or the video mode cannot be set up, or SDL fell back on a video
// driver that shows nothing without being asked for it.
int game_start(int argc, char* argv[]);
// One pass of the main loop: clear, render, take at most one event, flip, run a due alarm.
void game_pass();
// Shutdown once the loop has ended: the alarm stopped, rls(), the icon, the pad, SDL.
void game_stop();
// Draws the screen that cur_scr selects.
void render();

// The alarm ------------------------------------------------------------------------

constexpr Uint32 ALARM_STEP_MS = 10;  // the alarm takes a period up to a multiple of this
// The period the alarm keeps for an interval asked for: 75 gives 80, 225 gives 230.
constexpr Uint32 alarm_kept_ms(Uint32 interval)
{
    return (interval + ALARM_STEP_MS - 1) / ALARM_STEP_MS * ALARM_STEP_MS;
}
// One alarm with SDL_SetTimer's rules: arming replaces the alarm, also inside a running
// callback; a callback returns its period to keep pace, 0 to stop, and an alarm it armed
// itself stands; periods are taken up to 10 ms steps; the first firing comes one period
// after arming (armed inside a callback: after that firing's due time). The time is
// SDL_GetTicks, read on the main thread: run_alarm(), between passes of the loop, runs the
// callback of a due alarm, planning the next firing from this one's due time; periods a
// slow pass missed are merged into one call. No SDL timer is used.

// Arms callback every interval ms (0 or a null callback stops the alarm).
void set_alarm(Uint32 interval, SDL_TimerCallback callback);
// Runs the alarm's callback once if it is due; the main loop calls it between passes.
void run_alarm();
// Makes the alarm due now, so the next run_alarm runs it (tests and fuzzers).
void fire_alarm();
// The armed callback (null when stopped) and its period in ms.
SDL_TimerCallback alarm_callback();
Uint32 alarm_period();
// How many callbacks the alarm has run since the program started.
unsigned alarm_firings();

// Assets -----------------------------------------------------------------------------

constexpr int EVIL_SETS = 4;
constexpr int ITEM_IMAGES = 8;      // slots of collect; play draws kind t with collect[t]
extern SDL_Surface* gfx[16];        // map tiles; 14 is the exit
extern SDL_Surface* hgfx[12];       // hero frames: 0-3 walk, 4 jump, 5-8 shot
extern SDL_Surface* particles[4];   // 0: the bullet
extern SDL_Surface* bg[8];          // 0: the background picture
extern SDL_Surface* collect[ITEM_IMAGES];  // item images by kind
extern SDL_Surface* crest;          // the intro screen's emblem
extern SDL_Surface* logo;           // the title picture
extern SDL_Surface* evil_gfx[44];   // enemy frames, 4 sets of 11
extern const char* const img_str[]; // tile file names, ended by ""
extern const char* const hstr[];    // hero file names, ended by ""
extern const char* const ev[];      // enemy set folders, ended by ""
extern SDL_Font* font;              // the large font
extern SDL_Font* cfont;             // the small font

// Copies file into one static buffer and returns it; dir is not applied, so every
// path stays relative to the working directory.
char* get_path(const char* dir, const char* file);
// Loads fonts and images with progress messages and prepares the first game.
void init();
// Releases images, fonts and the level.
void rls();

// New game and level progression -------------------------------------------------------

constexpr int SET_LEVELS = 8;       // levels in a set
constexpr int NEW_GAME_LIVES = 10;  // the lives of a new game
extern int score;
extern int lives;
extern int cur_level;               // number of the level file last loaded, 1 to 8
extern int cur_levels;              // the chosen level set
extern const char* const level_str[2];  // level set folder prefixes

void init_game();                   // score 0, 10 lives, back to the start menu
void game_over();
void reload_level();                // loads the next level (or the "--run" one)

// Drawing primitives ---------------------------------------------------------------------

// Pure white in pic's own format, the colour every sprite shows as see-through: 1, with its
// value in *key; 0 when pic cannot hold pure white (a palette without it), and then *key is
// a value no pixel of pic has, so a blit keyed with it leaves nothing out.
int white_key(const SDL_Surface* pic, Uint32* key);
// Gives pic its own pure white as source colour key; nothing when it has that key already
// (setting it again makes SDL rebuild pic's blit mapping) or cannot hold white.
void key_white(SDL_Surface* pic);

// Copies the w × h block at the top-left of src to (dstrect->x, dstrect->y) of dst,
// mirrored left to right, leaving out source pixels equal to key; clipped to both.
void SDL_ReverseBlt(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect, Uint32 key);
// 1 when rectangle a (which must keep clear of the screen's border) overlaps b, whose
// right and bottom edges count as inside.
int SDL_Colide(SDL_Rect* a, SDL_Rect* b);

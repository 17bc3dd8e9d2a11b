// game.h: the game shell: program entry, the main loop and the screen dispatch. It brings
// in the shell's other modules (the alarm, the asset slots, the progression, the blits), so
// a caller of the shell needs this header alone.
#pragma once

#include <SDL.h>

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

// game_start, passes while active, game_stop; 1 when a recording or replay could not start,
// could not be written or went otherwise than its recording.
extern "C" int SDL_main(int argc, char* argv[]);
// Start-up up to the first pass: the command line (demo.h), SDL, the window and init(), then
// a due alarm once; -1 when SDL or the video mode cannot be set up, or SDL fell back on a
// video driver that shows nothing without being asked for it; 1, before SDL starts, when the
// command line or the replay it names is refused (the reason said).
int game_start(int argc, char* argv[]);
// One pass of the main loop: clear, render, take at most one event, flip, run a due alarm.
void game_pass();
// Shutdown once the loop has ended: the alarm stopped, rls(), the icon, the pad, SDL.
void game_stop();
// Draws the screen that cur_scr selects.
void render();
// Every game-wide variable back to what the program starts with, before game_start: the run
// flag, the screen state, the "--run" level, score, lives and level numbers, the screens'
// state (screens_reset), play's (play_reset), the alarm stopped. The one place a start-up
// global is set back: Play again in the browser, the tools' pictures, the fuzzers and the
// tests all start from it. Assets and the level record stay: init, rls and the level loads
// own them. The alarm's count of firings goes on (it counts from the process's start).
void game_reset();

#include "alarm.h"
#include "blit.h"
#include "progress.h"
#include "slots.h"

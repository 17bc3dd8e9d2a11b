// interface.h: the screens around play: the start menu, the level intro and the credits.
#pragma once

#include <SDL.h>

// Start menu -------------------------------------------------------------------------
constexpr Uint32 MENU_TICK_MS = 225;  // the menu alarm's period as armed (the alarm keeps 230)

extern int shown_logo;   // 1 once the title delay is over
extern int menu_level;   // 0 main page, 1 level-set page
extern int cl_pos;       // main page row: 0 play, 1 credits, 2 exit
extern int cl2_pos;      // level-set row

Uint32 intro_wait(Uint32 interval);      // the one-shot title alarm
Uint32 check_start_in(Uint32 interval);  // the menu alarm: reads the menu's input
void render_start();

// Level intro ---------------------------------------------------------------------------
extern char sbuf[256];     // "Now Entering Level <name>"
extern char lifebuf[256];  // "Lives: <n>"

void render_enter_level();
void check_enter_in();     // Enter or pad button 1 starts play

// Credits -------------------------------------------------------------------------------
void render_credits();
void credits_in();         // Enter or pad button 1 returns to the menu

// The credits background: every pixel of dst mixed from pic1 (the title) and pic2 (the
// background) with weight alpha, one rand() per pixel, columns outer and rows inner.
// Pixels outside a picture (or all of a null one) read as black.
void credits_mix(SDL_Surface* dst, SDL_Surface* pic1, SDL_Surface* pic2, float alpha);
// The weight the next credits frame mixes with (0 to 7.999995, 81 steps a cycle).
float credits_alpha();

// The screens' state as the program starts (game_reset calls it): the title delay not yet
// over, the main page's first row, the intro's texts empty, the credits' weight at 0.
void screens_reset();

// SDL.h (browser build only): emscripten's built-in SDL 1.2 as the game needs it. This
// header stands first on the web build's include path; it takes emscripten's own SDL.h and
// then sends the calls that the browser's SDL gets wrong to the web layer (web_sdl.cpp):
// drawing, colour keys, locks and the flip (its surfaces are canvases and a lock copies the
// whole canvas), SDL 1.2's key state and key codes, and the pad's hat.
#pragma once

#include_next <SDL.h>

#include <stdint.h>
#include <stdio.h>

// SDL 1.2's values where emscripten's header has SDL 2's.
#undef SDL_SRCCOLORKEY
#define SDL_SRCCOLORKEY 0x00001000
constexpr int WEB_SDLK_LAST = 323;  // SDL 1.2's SDLK_LAST: the size of the key state
#define SDLK_UP 273
#define SDLK_DOWN 274
#define SDLK_RIGHT 275
#define SDLK_LEFT 276

// The screen: a memory surface in the browser's 32-bit RGBA format, shown by web_flip.
SDL_Surface* web_set_video_mode(int width, int height, int bpp, Uint32 flags);
// Shows the screen surface on the page's canvas: one copy a frame.
int web_flip(SDL_Surface* screen);
// SDL 1.2's blit on memory surfaces: clipped to both, the source's colour key honoured.
int web_upper_blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
// Fills rect (all of dst when null) with color, clipped to dst.
int web_fill_rect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color);
// Sets (SDL_SRCCOLORKEY in flag) or clears surf's colour key.
int web_set_color_key(SDL_Surface* surf, Uint32 flag, Uint32 key);
// Every surface's pixels live in memory: nothing to copy.
int web_lock_surface(SDL_Surface* surf);
void web_unlock_surface(SDL_Surface* surf);
// The window's caption names the page.
void web_wm_set_caption(const char* title, const char* icon);
// Streams over a file, an open FILE or memory, with SDL 1.2's read, seek and close (the
// browser's SDL gives a bare number for a file, and no FILE stream at all).
SDL_RWops* web_rw_from_file(const char* file, const char* mode);
SDL_RWops* web_rw_from_fp(FILE* fp, int autoclose);
SDL_RWops* web_rw_from_mem(const void* mem, int size);
// A BMP from the stream's position on, decoded with stb_image (web_stb.cpp) into a 32-bit
// RGBA surface, its format's shifts filled in; null when it cannot be read or decoded.
SDL_Surface* web_load_bmp_rw(SDL_RWops* src, int freesrc);
// Frees a surface and forgets its colour key.
void web_free_surface(SDL_Surface* surf);
// SDL 1.2's key state array, indexed by SDL 1.2's key codes.
Uint8* web_get_key_state(int* numkeys);
// Pad index: the browser reports a pad only once a button is pressed, so it is always open.
SDL_Joystick* web_joystick_open(int index);
// The standard mapping's d-pad (buttons 12 to 15) read as hat 0.
Uint8 web_joystick_get_hat(SDL_Joystick* stick, int hat);
// How often the game's alarm has fired since the page started, for the tests' build.
extern "C" int web_timer_fires();

// The page's touch controls, the focus and the pause (web_touch.cpp). The page presses and
// lets go of a control by its SDL 1.2 key code; a control touched only briefly stays down
// until the game has read it.
extern "C" void web_touch_key(int key, int down);
// The page's touch controls: how many, each one's name, the screen their labels follow
// (0 the title, else SCR_*), what control i does there ("" where nothing: the page hides
// it), and control i pressed (1) or let go (0), as web_touch_key with its key.
extern "C" int web_touch_controls();
extern "C" const char* web_touch_name(int i);
extern "C" int web_touch_screen();
extern "C" const char* web_touch_label(int i);
extern "C" void web_touch_control(int i, int down);
// How many controls are down or waiting for the game to read them.
extern "C" int web_touch_pending();
// Sets the touched controls in the key state the game is handed.
void web_touch_merge(Uint8* state);
// The pass's flip: the key reads after it are the alarm's.
void web_touch_flipped();
// A pass begins (armed: an alarm is armed); lets go of the taps read in the last pass.
void web_touch_pass_begins(int armed);
// Lets go of every key and control, the browser SDL's too (the picture lost the keyboard).
extern "C" void web_release_keys();
// Pauses (1) or resumes (0) the game: no pass runs, and its clock stands still.
extern "C" void web_set_paused(int on);
extern "C" int web_paused();
// SDL's ticks without the time spent paused.
Uint32 web_get_ticks();
// The browser's SDL_Delay ends the program on the page's thread; nothing in a pass may wait
// there, so this returns at once (a replay's pace is the web layer's: demo_passes_now).
void web_delay(Uint32 ms);

#ifndef BD_WEB_LAYER
// SDL 1.2's timer callback takes the period alone; the game's alarm uses its type.
#define SDL_TimerCallback SDL_OldTimerCallback
#define SDL_SetVideoMode web_set_video_mode
#define SDL_Flip web_flip
#define SDL_WM_SetCaption web_wm_set_caption
#define SDL_UpperBlit web_upper_blit
#define SDL_FillRect web_fill_rect
#define SDL_SetColorKey web_set_color_key
#define SDL_LockSurface web_lock_surface
#define SDL_UnlockSurface web_unlock_surface
#define SDL_LoadBMP_RW web_load_bmp_rw
#define SDL_RWFromFile web_rw_from_file
#define SDL_RWFromFP web_rw_from_fp
#define SDL_RWFromConstMem web_rw_from_mem
#define SDL_FreeSurface web_free_surface
#define SDL_GetKeyState web_get_key_state
#define SDL_JoystickOpen web_joystick_open
#define SDL_JoystickGetHat web_joystick_get_hat
#define SDL_GetTicks web_get_ticks
#define SDL_Delay web_delay
#endif

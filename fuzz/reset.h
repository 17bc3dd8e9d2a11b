// reset.h: brings back the game state that a frame keeps from one call to the next and that
// no setter reaches, so a fuzz input runs the same whatever inputs ran before it.
#pragma once

#include <SDL.h>

#include <cstdlib>

#include "game.h"
#include "interface.h"
#include "level.h"

// A 1 × 1 surface in screen's format. A frame drawn on it runs all its rules, and SDL and the
// game's own drawing clip nearly all of its pixels away; null when SDL has no memory.
static inline SDL_Surface* make_blank(const SDL_Surface* screen)
{
    const SDL_PixelFormat* f = screen->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                f->Amask);
}

// The credits' weight goes on from frame to frame, one step a frame, and wraps to exactly 0
// after its last step: frames of the credits on blank until it has. Leaves front, the keys
// and cur_scr as they were.
static inline void reset_credits(SDL_Surface* blank)
{
    SDL_Surface* screen = front;
    const int scr = cur_scr;
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    const Uint8 enter = keys[SDLK_RETURN];
    keys[SDLK_RETURN] = 0;  // Enter would leave the credits before their frame
    front = blank;
    while (credits_alpha() != 0) {
        cur_scr = SCR_CREDITS;
        render_credits();
    }
    keys[SDLK_RETURN] = enter;
    front = screen;
    cur_scr = scr;
}

// The hero's walking frame counts on from frame to frame while the hero walks: play frames
// of an empty level (no exit, no grandmas, no items) on blank until the count is back at 0.
// Leaves the hero, the view, the enemy table and the bullets cleared.
static inline void reset_walk(SDL_Surface* blank, _Level* empty)
{
    const int kept_lives = lives;
    lives = 0;  // never a game over
    hero = _Hero{};
    offset = jump = shoot_ani = 0;
    jump_ok = 1;  // standing: the frame's rules leave the walk alone
    build_evil(empty);
    init_particles(emiter);
    do {
        hero_ani = 1;
        render_map(blank, empty);
    } while (hero.frame != 0);
    hero = _Hero{};
    hero_ani = jump_ok = 0;
    lives = kept_lives;
}

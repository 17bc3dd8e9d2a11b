// shot.cpp: a picture of a level's first view, drawn by the game's own map view onto the
// screen surface, so a designer can see a level as a player first meets it.
#include "lvlcheck.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "assets.h"
#include "game.h"
#include "io.h"

namespace {

constexpr int SHOT_DEPTH = 32;

}  // namespace

int shot_setup(const char* dir)
{
    return load_game_assets(dir, SHOT_DEPTH);
}

int shot_level(_Level* l, const char* path, std::string* why)
{
    // The kinds are drawn at random by each load; a fixed spread shows every picture.
    _Item kept[ITEM_SLOTS];
    for (int i = 0; i < ITEM_SLOTS; i++) {
        kept[i] = l->items[i];
        if (l->items[i].type != 0)
            l->items[i].type = 1 + i % ITEM_KINDS;
    }
    // A new game's counters, and the hero standing as it does once the intro has run.
    game_reset();
    lives = NEW_GAME_LIVES;
    jump_ok = 1;
    hero.pos = l->hero_start;
    hero.dir = 1;
    build_evil(l);
    init_particles(emiter);
    level = l;
    SDL_FillRect(front, nullptr, 0);
    // The frame without its end tests: a hero on an exit would otherwise load the next
    // level (and free l) in the middle of the picture.
    draw_play(front, l);
    for (int i = 0; i < ITEM_SLOTS; i++)
        l->items[i] = kept[i];
    return io_save_bmp(path, front, why);
}

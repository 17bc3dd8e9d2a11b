// progress.cpp: the new game, game over and the loading of the next level.
#include "progress.h"

#include <cstdio>
#include <cstdlib>

#include "alarm.h"
#include "demo.h"
#include "game.h"
#include "interface.h"
#include "level.h"
#include "slots.h"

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
    // With cur_level at 0 this loads level 1. It also leaves cur_scr at SCR_ENTER, so the menu
    // screen has to be set after it.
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

    loading_message("Loading...", font, 255, 0, 0);
    // The number is raised before the load, so 8 becomes 0 here and level 1 follows level 8.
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
    // The seed is asked for even when the load gave null. srand must come before the loop, so that
    // the kinds follow from this seed.
    const Uint32 seed = demo_level_seed(level, SDL_GetTicks());
    if (level) {
        srand(seed);
        for (_Item& item : level->items) {
            if (item.type == 0)
                continue;
            // Type 0 marks a slot without an item, so keeping a drawn 0 would make a present item
            // vanish.
            do
                item.type = rand() % KIND_DRAW;
            while (item.type == 0);
        }
    }
    demo_level_kinds(level);
    offset = 0;
    init_particles(emiter);
    cur_scr = SCR_ENTER;
}

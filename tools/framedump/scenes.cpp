// scenes.cpp: the scenes of the frame dump: title, both menu pages, a level's intro, play
// (sprites facing right and left, one hanging below the screen, a shot, a scrolled view)
// and the credits at several weights.
// Only the random colours change with the seed, so two dumps of different seeds differ
// exactly where a text takes a random colour.
#include "scenes.h"

#include <cstdio>
#include <cstdlib>

#include "game.h"
#include "interface.h"
#include "level.h"
#include "platform.h"

namespace {

constexpr int SCROLLED = 40 * COLUMN_CELLS;  // the view forty columns on
constexpr int CREDITS_FRAMES = 81;     // one whole cycle of the credits' weight

void draw_one(const char* name, unsigned seed, frame_sink sink)
{
    srand(seed);
    SDL_FillRect(front, nullptr, 0);
    render();
    if (name)
        sink(name, front);
}

// A hero that stands: the per-frame animation leaves its picture alone.
void stand()
{
    hero_ani = 0;
    shoot_ani = 0;
    jump = 0;
    jump_ok = 1;
    hero.frame = 0;
}

// Grandmas in view cells facing dir, in three of their pictures, the last so low that it
// hangs below the screen, and a shot in flight.
struct placed {
    int cell;   // view cell
    int frame;  // grandma picture
};

const placed grandmas[] = {
    {10 * COLUMN_CELLS + 16, 0},
    {16 * COLUMN_CELLS + 16, 2},
    {22 * COLUMN_CELLS + 21, 6},
};
constexpr int SHOT_CELL = 8 * COLUMN_CELLS + 17;

void place_sprites(int dir)
{
    int k = 0;
    for (const placed& g : grandmas) {
        fill_evil(&evil[k], offset + g.cell, 0);
        evil[k].frame = g.frame;
        evil[k].dir = dir;
        k++;
    }
    emiter[0].busy = 1;
    emiter[0].pos = offset + SHOT_CELL;
    emiter[0].dir = 1;
}

// The credits frames whose weight makes no rand() draw change the picture: 0.1, 1.0000001
// (the 11th frame), a middle one and 7.999995, the last of the cycle.
struct credits_frame {
    int index;
    const char* name;
};

const credits_frame credits_frames[] = {
    {1, "credits_01"},
    {10, "credits_10"},
    {40, "credits_40"},
    {80, "credits_80"},
};

const char* credits_name(int index)
{
    for (const credits_frame& c : credits_frames)
        if (c.index == index)
            return c.name;
    return nullptr;
}

}  // namespace

int draw_scenes(unsigned seed, frame_sink sink)
{
    game_reset();  // the credits' weight and the walk from their first step, as at start-up
    init();
    set_alarm(0, nullptr);  // nothing runs between the frames
    if (!level || !logo || !bg[0] || !hgfx[0])
        return 0;
    // The kinds are drawn at random by the load; a fixed spread shows every picture.
    for (int k = 0; k < ITEM_SLOTS; k++)
        if (level->items[k].type != 0)
            level->items[k].type = 1 + k % ITEM_KINDS;

    cur_scr = SCR_MENU;
    shown_logo = 0;
    draw_one("title", seed, sink);
    shown_logo = 1;
    menu_level = 0;
    cl_pos = 1;
    draw_one("menu", seed, sink);
    menu_level = 1;
    cl2_pos = 1;
    draw_one("sets", seed, sink);
    menu_level = 0;

    cur_scr = SCR_ENTER;
    draw_one("intro", seed, sink);

    // The hero faces right and the grandmas left (drawn mirrored), then the other way.
    cur_scr = SCR_GAME;
    stand();
    place_sprites(0);
    draw_one("play", seed, sink);
    hero.dir = 0;
    stand();
    place_sprites(1);
    draw_one("play_turned", seed, sink);
    offset = SCROLLED;
    stand();
    place_sprites(0);
    draw_one("play_scrolled", seed, sink);

    cur_scr = SCR_CREDITS;
    for (int i = 0; i < CREDITS_FRAMES; i++)
        draw_one(credits_name(i), seed, sink);
    rls();
    return 1;
}

int dump_scenes(const char* data_dir, int depth, unsigned seed, frame_sink sink)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "framedump: SDL: %s\n", SDL_GetError());
        return 1;
    }
    front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, depth, 0);
    if (!front || !platform_chdir(data_dir)) {
        fprintf(stderr, "%s: no screen, or no such folder\n", data_dir);
        return 1;
    }
    if (!draw_scenes(seed, sink)) {
        fprintf(stderr, "%s: the pictures or the first level are missing\n", data_dir);
        return 1;
    }
    SDL_Quit();
    return 0;
}

// level.cpp: the level world (loading, the enemy table, the map's bounds) and play
// (the map view, the hero, the game tick, bullets, enemies and items).
#include "level.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game.h"

_Level* level;
_Hero hero;
_Evil evil[EVIL_SLOTS];
_Emiter emiter[EMITER_SLOTS];
int offset;
int hero_ani;
int jump;
int jump_ok;
int shoot_ani;

// The level record and the map ---------------------------------------------------------

_Level* load_level(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return nullptr;
    // No memory for the record is treated like a file that cannot be opened.
    _Level* l = static_cast<_Level*>(calloc(1, sizeof(_Level)));
    if (!l) {
        fclose(f);
        return nullptr;
    }
    size_t got = fread(l, 1, sizeof(_Level), f);
    (void)got;  // a short file leaves the rest zero
    fclose(f);
    hero.pos = l->hero_start;
    hero.frame = 0;
    hero.dir = 1;
    build_evil(l);
    return l;
}

void release_level(_Level* l)
{
    free(l);
}

void fill_evil(_Evil* e, int cell, int set)
{
    e->pos = cell;
    e->set = set;
    e->dir = 0;
    e->frames = &evil_gfx[EVIL_SET_FRAMES * set];
}

void build_evil(const _Level* l)
{
    memset(evil, 0, sizeof evil);
    for (int i = 0; i < EVIL_SLOTS; i++) {
        if (l->evil_start[i] != 0)
            fill_evil(&evil[i], l->evil_start[i], 0);
        else
            evil[i].set = -1;
    }
}

int cell_blocks(const _Level* l, int n)
{
    if (!l || n < 0 || n >= MAP_CELLS)
        return 1;
    return l->map[n].solid != 0;
}

int cell_tile(const _Level* l, int n)
{
    if (!l || n < 0 || n >= MAP_CELLS)
        return NO_TILE;
    return l->map[n].tile;
}

const char* level_name(const _Level* l)
{
    // A title with no NUL in its 256 bytes shows as those 256 bytes.
    static char name[LEVEL_NAME + 1];
    if (!l)
        return "";
    memcpy(name, l->name, LEVEL_NAME);
    name[LEVEL_NAME] = 0;
    return name;
}

// The map view -------------------------------------------------------------------------

void render_map(SDL_Surface* surf, _Level* l)
{
    (void)surf;
    (void)l;
}

// Hero control and the game tick -------------------------------------------------------

Uint32 proccess_game(Uint32 interval)
{
    return interval;
}

int check_input()
{
    return 1;
}

void move_left() {}
void move_right() {}
void scroll_left() {}
void scroll_right() {}
void logic() {}
void hero_die() {}

// Bullets --------------------------------------------------------------------------------

void init_particles(_Emiter* pool)
{
    memset(pool, 0, sizeof(_Emiter) * EMITER_SLOTS);
}

int get_off_particle(_Emiter* pool)
{
    (void)pool;
    return -1;
}

void rls_particle(_Emiter* pool, int cell, int busy, int dir)
{
    (void)pool;
    (void)cell;
    (void)busy;
    (void)dir;
}

void rls_bullet() {}

void proc_particles(_Emiter* pool)
{
    (void)pool;
}

// Enemies and items ------------------------------------------------------------------------

void proc_collect() {}

void collect_item(int kind)
{
    score += 10 * kind;
}

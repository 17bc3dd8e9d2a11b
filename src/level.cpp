// level.cpp: the level world (loading, the enemy table, the map's bounds) and play
// (the map view, the hero, the game tick, bullets, enemies and items).
#include "level.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo.h"
#include "files.h"
#include "game.h"
#include "trace.h"

_Level* level;
_Hero hero;
_Evil evil[EVIL_SLOTS];
_Emiter emiter[EMITER_SLOTS];
int offset;
int hero_ani;
int jump;
int jump_ok;
int shoot_ani;
int walk_step;

// The level record and the map ---------------------------------------------------------

_Level* load_level(const char* path)
{
    FILE* f = open_regular(path);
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

static constexpr int SCORE_BOX_X = 25;        // the black strip behind the score line
static constexpr int SCORE_BOX_Y = 15;
static constexpr int SCORE_BOX_W = 590;
static constexpr int SCORE_BOX_H = 30;
static constexpr int NAME_X = 25;             // the level's title
static constexpr int SCORE_X = 350;           // "Score: .. Lives: .."
static constexpr int TEXT_Y = 25;
static constexpr int SCORE_TEXT = 256;        // bytes of the score line's buffer
static constexpr int COLOUR_DRAW = 255;       // rand() % this gives one random channel
static constexpr Uint8 FULL = 255;            // a channel at full strength
static constexpr int HERO_IMAGES = 12;        // hgfx slots
static constexpr int WALK_LAST = 3;           // the walking cycle runs 0 to 3

static int startby;                 // y of the view's top row
static int bx;                      // x of the cell being drawn
static int by;                      // y of the cell being drawn
static char buf[SCORE_TEXT];        // the score line's text
static Uint8 view_mark[VIEW_CELLS]; // 1 where a view cell holds a sprite this frame

// The view cell that shows map cell n, or -1 when n lies outside the view.
static int view_cell(long long n)
{
    const long long j = n - offset;
    return (j >= 0 && j < VIEW_CELLS) ? static_cast<int>(j) : -1;
}

static SDL_Surface* hero_image()
{
    if (hero.frame < 0 || hero.frame >= HERO_IMAGES)
        return nullptr;
    return hgfx[hero.frame];
}

static SDL_Surface* evil_image(const _Evil* e)
{
    if (!e->frames || e->frame < 0 || e->frame >= EVIL_SET_FRAMES)
        return nullptr;
    return e->frames[e->frame];
}

// Item kinds outside the collect slots have no image.
static SDL_Surface* item_image(int kind)
{
    if (kind < 0 || kind >= ITEM_IMAGES)
        return nullptr;
    return collect[kind];
}

// A missing image stands for a 0 x 0 rectangle.
static Uint16 image_w(const SDL_Surface* img)
{
    return img ? static_cast<Uint16>(img->w) : 0;
}

static Uint16 image_h(const SDL_Surface* img)
{
    return img ? static_cast<Uint16>(img->h) : 0;
}

static SDL_Rect rect_at(int x, int y, Uint16 rw, Uint16 rh)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = rw;
    r.h = rh;
    return r;
}

static void draw_whole(SDL_Surface* img, SDL_Surface* surf, int x, int y)
{
    SDL_Rect d = rect_at(x, y, image_w(img), image_h(img));
    SDL_UpperBlit(img, nullptr, surf, &d);
}

// The mirrored block of cols x rows pixels from img's top-left corner, left edge at x, with
// img's own white left out; the mirrored blit reads only the source's size, so its corner
// (the hero's is 1, 1) is kept as given for the record.
static void draw_mirrored(SDL_Surface* img, SDL_Surface* surf, int x, int y, int corner, int cols,
                          int rows)
{
    if (cols <= 0 || rows <= 0)
        return;
    Uint32 key;
    white_key(img, &key);
    SDL_Rect s = rect_at(corner, corner, static_cast<Uint16>(cols), static_cast<Uint16>(rows));
    SDL_Rect d = rect_at(x, y, static_cast<Uint16>(cols), image_h(img));
    SDL_ReverseBlt(img, &s, surf, &d, key);
}

static void draw_background(SDL_Surface* surf)
{
    if (bg[0])
        SDL_UpperBlit(bg[0], nullptr, surf, nullptr);
}

// Advances bx, by and the row counter by one view cell, column after column.
static void next_cell(int* row)
{
    by += CELL_PIXELS;
    if (++*row > COLUMN_CELLS - 1) {
        *row = 0;
        by = startby;
        bx += CELL_PIXELS;
    }
}

// Tiles without an image slot, and cells past the map's end, draw nothing: the
// background shows through.
static void draw_tiles(SDL_Surface* surf, const _Level* l)
{
    int row = 0;
    startby = VIEW_Y;
    bx = VIEW_X;
    by = startby;
    for (int j = 0; j < VIEW_CELLS; j++) {
        const int t = cell_tile(l, offset + j);
        if (t >= 0 && t < TILE_SLOTS && gfx[t]) {
            SDL_Rect d = rect_at(bx, by, CELL_PIXELS, CELL_PIXELS);
            SDL_UpperBlit(gfx[t], nullptr, surf, &d);
        }
        next_cell(&row);
    }
}

static void draw_score_line(SDL_Surface* surf, const char* name)
{
    SDL_Rect box = rect_at(SCORE_BOX_X, SCORE_BOX_Y, SCORE_BOX_W, SCORE_BOX_H);
    SDL_FillRect(surf, &box, 0);
    SDL_PrintText(surf, font, NAME_X, TEXT_Y, SDL_MapRGB(surf->format, FULL, FULL, FULL), name);
    memset(buf, 0, sizeof buf);
    snprintf(buf, sizeof buf, "Score: %d Lives: %d", score, lives);
    const Uint8 green = static_cast<Uint8>(rand() % COLOUR_DRAW);
    const Uint8 red = static_cast<Uint8>(rand() % COLOUR_DRAW);
    SDL_PrintText(surf, cfont, SCORE_X, TEXT_Y, SDL_MapRGB(surf->format, red, green, FULL), buf);
}

static void mark(int j)
{
    if (j >= 0)
        view_mark[j] = 1;
}

// Marks once per frame which view cells hold a sprite, so the cell-by-cell pass below
// scans the tables only where something lies and keeps the plain scan's drawing order.
static void mark_sprites(const _Level* l)
{
    memset(view_mark, 0, sizeof view_mark);
    if (hero.pos >= 0 && hero.pos < VIEW_CELLS)
        mark(hero.pos);
    for (const _Emiter& b : emiter)
        if (b.busy)
            mark(view_cell(b.pos));
    for (const _Evil& e : evil)
        if (e.set != -1)
            mark(view_cell(e.pos));
    for (const _Item& it : l->items)
        if (it.type != 0)
            mark(view_cell(it.pos));
}

static void walk_cycle()
{
    if (hero_ani != 1)
        return;
    if (walk_step > WALK_LAST - 1)
        walk_step = 0;
    else
        walk_step++;
    hero.frame = walk_step;
}

static void draw_hero(SDL_Surface* surf)
{
    hero.x = bx;
    hero.y = by;
    SDL_Surface* img = hero_image();
    if (!img)
        return;
    key_white(img);
    if (hero.dir == 1)
        draw_whole(img, surf, bx, by);
    else
        draw_mirrored(img, surf, bx, by, 1, img->w - 1, img->h - 1);
}

static void draw_bullet(SDL_Surface* surf, _Emiter* b)
{
    if (particles[0]) {
        key_white(particles[0]);
        draw_whole(particles[0], surf, bx, by);
    }
    b->x = bx;
    b->y = by;
}

static void draw_evil(SDL_Surface* surf, _Evil* e)
{
    SDL_Surface* img = evil_image(e);
    if (img && e->dir == 1) {
        key_white(img);
        draw_whole(img, surf, bx, by);
    } else if (img) {
        draw_mirrored(img, surf, bx, by, 0, img->w - 1, img->h);
    }
    e->x = bx;
    e->y = by;
}

static void draw_item(SDL_Surface* surf, int kind)
{
    SDL_Surface* img = item_image(kind);
    if (!img)
        return;
    key_white(img);
    draw_whole(img, surf, bx, by);
}

// Everything in view cell j, in the fixed order: the hero, bullets 0 to 9, then enemy k
// and item k in turn, so a later one covers an earlier one.
static void draw_cell_sprites(SDL_Surface* surf, _Level* l, int j)
{
    const long long m = static_cast<long long>(offset) + j;
    if (hero.pos == j)
        draw_hero(surf);
    for (_Emiter& b : emiter)
        if (b.busy && b.pos == m)
            draw_bullet(surf, &b);
    for (int k = 0; k < EVIL_SLOTS; k++) {
        if (evil[k].set != -1 && evil[k].pos == m)
            draw_evil(surf, &evil[k]);
        if (l->items[k].type != 0 && l->items[k].pos == m)
            draw_item(surf, l->items[k].type);
    }
}

static void draw_sprites(SDL_Surface* surf, _Level* l)
{
    int row = 0;
    startby = VIEW_Y;
    bx = VIEW_X;
    by = startby;
    hero.y = 0;
    hero.x = 0;
    walk_cycle();
    mark_sprites(l);
    for (int j = 0; j < VIEW_CELLS; j++) {
        if (view_mark[j])
            draw_cell_sprites(surf, l, j);
        next_cell(&row);
    }
}

// The hero's top-left cell is formed wide; off the map it has no tile.
int hero_on_exit(const _Level* l)
{
    const long long h = static_cast<long long>(offset) + hero.pos;
    if (h < 0 || h >= MAP_CELLS)
        return 0;
    return cell_tile(l, static_cast<int>(h)) == EXIT_TILE;
}

void draw_play(SDL_Surface* surf, _Level* l)
{
    if (!surf)
        return;
    draw_background(surf);
    // Before any level is loaded there is nothing to play: the frame shows the
    // background and a score line without a title, and no rule runs.
    if (!l) {
        draw_score_line(surf, "");
        return;
    }
    logic();
    draw_tiles(surf, l);
    draw_score_line(surf, level_name(l));
    draw_sprites(surf, l);
}

void render_map(SDL_Surface* surf, _Level* l)
{
    draw_play(surf, l);
    if (!surf || !l)
        return;
    // reload_level frees l, so nothing below may read it.
    if (hero_on_exit(l))
        reload_level();
    if (lives < 0)
        game_over();
}

// Hero control and the game tick -------------------------------------------------------

static constexpr int KEY_JUMP = SDLK_a;        // 97
static constexpr int KEY_SHOT = SDLK_s;        // 115
static constexpr int KEY_LEFT = SDLK_LEFT;     // 276
static constexpr int KEY_RIGHT = SDLK_RIGHT;   // 275
static constexpr int PAD_JUMP = 1;             // pad button that jumps
static constexpr int PAD_SHOT = 2;             // pad button that fires
static constexpr int HAT_LEFT_BIT = SDL_HAT_LEFT;    // 8
static constexpr int HAT_RIGHT_BIT = SDL_HAT_RIGHT;  // 2
static constexpr int WALK_LIMIT = 359;         // last view cell of column 14
static constexpr int JUMP_TICKS = 8;           // a jump rises for this many ticks
static_assert(KEY_JUMP == 97 && KEY_SHOT == 115 && KEY_LEFT == 276 && KEY_RIGHT == 275, "keys");
static_assert(HAT_LEFT_BIT == 8 && HAT_RIGHT_BIT == 2, "hat bits");

static const int FALL_CELLS[] = {
    4,   // below the figure, its own column
    28,  // below the figure, the column to its right
};
static constexpr int FALL_TESTS = sizeof FALL_CELLS / sizeof FALL_CELLS[0];
static constexpr int RISE_CELL = -1;           // the hero's column, just above the figure

// Every cell outside the map blocks, so nothing that moves only onto free cells can
// leave the map; the sum is formed wide so a stored cell far off the map cannot overflow.
static int blocked(long long n)
{
    if (n < 0 || n >= MAP_CELLS)
        return 1;
    return cell_blocks(level, static_cast<int>(n));
}

static int cells_free(long long n, const int* cells, int count)
{
    for (int i = 0; i < count; i++)
        if (blocked(n + cells[i]))
            return 0;
    return 1;
}

static long long hero_cell()
{
    return static_cast<long long>(offset) + hero.pos;
}

int key_held(int k)
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    return keys && k >= 0 && k < count && keys[k];
}

// With no pad opened every pad read is 0.
int pad_button_held(int b)
{
    return stick && SDL_JoystickGetButton(stick, b);
}

int pad_hat_held()
{
    return stick ? SDL_JoystickGetHat(stick, 0) : 0;
}

int key_down(int k)
{
    return demo_mode != DEMO_OFF ? demo_key(k) : key_held(k);
}

int pad_button(int b)
{
    return demo_mode != DEMO_OFF ? demo_pad_button(b) : pad_button_held(b);
}

int pad_hat()
{
    return demo_mode != DEMO_OFF ? demo_pad_hat() : pad_hat_held();
}

static void vertical_step()
{
    const long long h = hero_cell();
    if (jump == 0) {
        if (cells_free(h, FALL_CELLS, FALL_TESTS)) {
            hero.pos += 1;
            hero.frame = HERO_FRAME_JUMP;
        } else if (shoot_ani == 0) {
            jump_ok = 1;
            jump = 0;
            hero_ani = 1;
            hero.frame = 0;
        }
        return;
    }
    jump++;
    if (hero.pos > 0 && !blocked(h + RISE_CELL))
        hero.pos -= 1;
    hero.frame = HERO_FRAME_JUMP;
    if (jump > JUMP_TICKS) {
        jump = 0;
        jump_ok = 0;
    }
}

Uint32 proccess_game(Uint32 interval)
{
    if (level) {
        const int idle = check_input();
        proc_collect();
        proc_particles(emiter);
        vertical_step();
        if (idle == 1)
            hero_ani = 0;
    }
    trace_tick();
    return interval;
}

int check_input()
{
    if ((key_down(KEY_JUMP) || pad_button(PAD_JUMP)) && jump_ok == 1 && jump == 0) {
        jump = 1;
        shoot_ani = 0;
    }
    if ((key_down(KEY_SHOT) || pad_button(PAD_SHOT)) && jump_ok == 1 && jump == 0 && shoot_ani == 0) {
        shoot_ani = 1;
        hero.frame = HERO_FRAME_SHOT;
    }
    const int hat = pad_hat();
    if (key_down(KEY_LEFT) || (hat & HAT_LEFT_BIT)) {
        move_left();
        return 0;
    }
    if (key_down(KEY_RIGHT) || (hat & HAT_RIGHT_BIT)) {
        move_right();
        return 0;
    }
    return 1;
}

// With the view scrolled to its right-hand limit the hero walks across the view on its
// own (see move_right); walking back left it first returns to view column 15, and only
// then does the view scroll again.
void move_left()
{
    hero.dir = 0;
    if (cells_free(hero_cell(), LEFT_CELLS, STEP_CELLS)) {
        if (offset == 0 && hero.pos > 0)
            hero.pos -= COLUMN_CELLS;
        else if (offset >= MAX_OFFSET && hero.pos > WALK_LIMIT + COLUMN_CELLS)
            hero.pos -= COLUMN_CELLS;
        else
            scroll_left();
    }
    hero_ani = 1;
}

// The view stops at MAX_OFFSET, the last offset whose 30 columns lie in the map. There
// the hero walks on across the view from column 15, so an exit at the map's far right
// stays reachable; the five-cell test keeps it on the map.
void move_right()
{
    hero.dir = 1;
    if (cells_free(hero_cell(), RIGHT_CELLS, STEP_CELLS)) {
        if (hero.pos <= WALK_LIMIT || offset >= MAX_OFFSET)
            hero.pos += COLUMN_CELLS;
        else
            scroll_right();
    }
    hero_ani = 1;
}

void scroll_left()
{
    if (offset > 0)
        offset -= COLUMN_CELLS;
}

void scroll_right()
{
    if (offset < MAX_OFFSET)
        offset += COLUMN_CELLS;
}

void logic()
{
    if (shoot_ani == 0 && hero_ani == 0 && jump_ok == 0 && jump == 0) {
        hero.frame = HERO_FRAME_JUMP;
    } else if (shoot_ani == 1 && hero_ani == 0) {
        hero.frame += 1;
        if (hero.frame > HERO_FRAME_LAST) {
            rls_bullet();
            hero.frame = 0;
            shoot_ani = 0;
            hero_ani = 0;
        }
    } else if (hero_ani == 1 && jump_ok == 0) {
        hero_ani = 0;
    }
}

void play_reset()
{
    hero = _Hero{};
    memset(evil, 0, sizeof evil);
    memset(emiter, 0, sizeof emiter);
    offset = 0;
    hero_ani = 0;
    jump = 0;
    jump_ok = 0;
    shoot_ani = 0;
    walk_step = 0;
}

void hero_die()
{
    offset = 0;
    memset(emiter, 0, sizeof emiter);
    if (level) {
        hero.pos = level->hero_start;
        build_evil(level);
    } else {
        // Without a level there is no start to return to: the hero stays, the table empties.
        memset(evil, 0, sizeof evil);
        for (_Evil& e : evil)
            e.set = -1;
    }
    lives -= 1;
    hero_ani = 0;
    shoot_ani = 0;
    jump = 0;
    jump_ok = 1;
}

// Bullets --------------------------------------------------------------------------------

static constexpr int BULLET_FIRST = 25;     // below this a bullet stops before reading the map
static constexpr int BULLET_LAST = 7975;    // above this likewise
static constexpr int SHOT_RIGHT = 49;       // two columns right of the hero, one row down
static constexpr int SHOT_LEFT = -23;       // one column left, one row down

// A start cell far off the map is kept as the nearest int; it vanishes the same way.
static int to_cell(long long n)
{
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(n);
}

void init_particles(_Emiter* pool)
{
    memset(pool, 0, sizeof(_Emiter) * EMITER_SLOTS);
}

int get_off_particle(_Emiter* pool)
{
    for (int i = 0; i < EMITER_SLOTS; i++)
        if (pool[i].busy == 0)
            return i;
    return -1;
}

void rls_particle(_Emiter* pool, int cell, int busy, int dir)
{
    const int i = get_off_particle(pool);
    if (i < 0)
        return;
    pool[i].pos = cell;
    pool[i].busy = busy;
    pool[i].dir = dir;
}

void rls_bullet()
{
    if (hero.dir == 1)
        rls_particle(emiter, to_cell(hero_cell() + SHOT_RIGHT), 1, 1);
    else
        rls_particle(emiter, to_cell(hero_cell() + SHOT_LEFT), 1, hero.dir);
}

// The stop test looks at the cell the bullet is in before it moves, so a bullet shows in
// the blocking cell it flew into for one frame and then vanishes.
static void fly(_Emiter* b)
{
    if (!b->busy)
        return;
    if (b->pos > BULLET_LAST || b->pos < BULLET_FIRST || cell_blocks(level, b->pos)) {
        b->busy = 0;
        return;
    }
    b->pos += b->dir == 0 ? -COLUMN_CELLS : COLUMN_CELLS;
}

static void evil_pass(_Emiter* pool);

void proc_particles(_Emiter* pool)
{
    for (int i = 0; i < EMITER_SLOTS; i++)
        fly(&pool[i]);
    evil_pass(pool);
}

// Enemies and items ------------------------------------------------------------------------

static constexpr int EVIL_WALK_LAST = 4;     // walking images 0 to 4
static constexpr int EVIL_DYING_FIRST = 5;   // a hit shows images 5 to 7
static constexpr int EVIL_DYING_LAST = 7;
static constexpr int EVIL_FALL_CELL = 4;     // just below the four-row figure
static constexpr int SCREEN_RIGHT = 639;     // bullet tests need both corners on screen
static constexpr int SCREEN_BOTTOM = 479;
static constexpr int REACH = 4;              // rows of reach in each test column
static constexpr int ITEM_POINTS = 10;       // points per kind
static constexpr int HIT_POINTS = 1;         // points for a bullet on an enemy

// The score stops at the ends of an int rather than wrapping: an item kind far too big can
// take it to the largest int, and every later point, an enemy hit too, must keep it there.
static void add_score(long long points)
{
    const long long s = static_cast<long long>(score) + points;
    score = static_cast<int>(s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : s));
}

static SDL_Rect hero_rect()
{
    SDL_Surface* img = hero_image();
    return rect_at(hero.x, hero.y, image_w(img), image_h(img));
}

static SDL_Rect evil_rect(const _Evil* e)
{
    SDL_Surface* img = evil_image(e);
    return rect_at(e->x, e->y, image_w(img), image_h(img));
}

static SDL_Rect bullet_rect(const _Emiter* b)
{
    return rect_at(b->x, b->y, image_w(particles[0]), image_h(particles[0]));
}

static int on_screen(int x, int y)
{
    return x >= 1 && x <= SCREEN_RIGHT && y >= 1 && y <= SCREEN_BOTTOM;
}

// 0 when the dying images have ended and the slot is empty again.
static int animate_evil(_Evil* e)
{
    e->frame += 1;
    if (e->dead == 0) {
        if (e->frame > EVIL_WALK_LAST)
            e->frame = 0;
        return 1;
    }
    if (e->frame > EVIL_DYING_LAST) {
        e->set = -1;
        return 0;
    }
    return 1;
}

static void walk_evil(_Evil* e)
{
    if (e->dir == 0) {
        if (cells_free(e->pos, LEFT_CELLS, STEP_CELLS))
            e->pos -= COLUMN_CELLS;
        else
            e->dir = 1;
    } else if (e->dir == 1) {
        if (cells_free(e->pos, RIGHT_CELLS, STEP_CELLS))
            e->pos += COLUMN_CELLS;
        else
            e->dir = 0;
    }
}

static int touches_hero(const _Evil* e)
{
    if (hero.x <= 0 || hero.y <= 0 || e->x <= 0 || e->y <= 0)
        return 0;
    SDL_Rect a = hero_rect();
    SDL_Rect b = evil_rect(e);
    return SDL_Colide(&a, &b);
}

// Every bullet over the enemy hits it, each for one point.
static void shoot_evil(_Evil* e, _Emiter* pool)
{
    for (int j = 0; j < EMITER_SLOTS; j++) {
        _Emiter* b = &pool[j];
        if (!b->busy || !on_screen(b->x, b->y) || !on_screen(e->x, e->y))
            continue;
        SDL_Rect a = bullet_rect(b);
        SDL_Rect r = evil_rect(e);
        if (SDL_Colide(&a, &r)) {
            b->busy = 0;
            e->dead = 1;
            e->frame = EVIL_DYING_FIRST;
            add_score(HIT_POINTS);
        }
    }
}

// A dying enemy that vanishes, and the hero's death, each end the pass for this tick.
static void evil_pass(_Emiter* pool)
{
    for (int i = 0; i < EVIL_SLOTS; i++) {
        _Evil* e = &evil[i];
        if (e->set == -1)
            continue;
        if (!blocked(static_cast<long long>(e->pos) + EVIL_FALL_CELL))
            e->pos += 1;
        if (!animate_evil(e))
            return;
        walk_evil(e);
        if (touches_hero(e)) {
            hero_die();
            return;
        }
        shoot_evil(e, pool);
    }
}

// Within reach: the hero's column three rows up to three down, the column to the right
// in the figure's rows 0 to 3, the column to the left from H's row up to three rows above.
static int in_reach(long long item, long long h)
{
    for (int j = 0; j < REACH; j++) {
        if (item == h + COLUMN_CELLS + j || item == h - COLUMN_CELLS - j || item == h + j ||
            item == h - j)
            return 1;
    }
    return 0;
}

void proc_collect()
{
    if (!level)
        return;
    const long long h = hero_cell();
    for (_Item& it : level->items) {
        if (it.type == 0 || !in_reach(it.pos, h))
            continue;
        collect_item(it.type);
        it.type = 0;
        it.pos = 0;
        return;
    }
}

void collect_item(int kind)
{
    add_score(static_cast<long long>(ITEM_POINTS) * kind);
}

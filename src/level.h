// level.h: the level world and its play: the level record exactly as stored on disk,
// the hero, the enemy table, the bullet pool, the map view and the game tick.
//
// Cell numbering: a map is MAP_CELLS cells stored column by column, COLUMN_CELLS to a
// column, so n + 1 is a row down and n + 24 a column right, with no stop at a column's
// end (row 23 + 1 is row 0 of the next column). The hero's pos is a view cell (map cell
// offset + pos); enemies, items and bullets hold map cells. The map is read only through
// cell_blocks() and cell_tile(), which answer for every int: cells outside 0..7999 block
// and have no tile, so nothing ever reads outside the record or leaves the map.
#pragma once

#include <SDL.h>
#include <cstddef>
#include <cstdint>

constexpr int MAP_CELLS = 8000;          // cells in a map
constexpr int COLUMN_CELLS = 24;         // cells in one map column
constexpr int VIEW_CELLS = 720;          // cells in the view: 30 columns
constexpr int VIEW_COLUMNS = VIEW_CELLS / COLUMN_CELLS;
constexpr int VIEW_X = 75;               // screen x of the view's left edge
constexpr int VIEW_Y = 75;               // screen y of the view's top edge
constexpr int CELL_PIXELS = 16;          // a cell is 16 × 16 pixels
constexpr int EXIT_TILE = 14;            // the hero's top-left cell on it ends the level
constexpr int TILE_SLOTS = 16;           // tile numbers with an image slot
constexpr int NO_TILE = -1;              // cell_tile() of a cell that has none
constexpr int MAX_OFFSET = MAP_CELLS - VIEW_CELLS - 8;  // 7272: last offset whose view lies in the map
constexpr int LEVEL_NAME = 256;          // bytes of a level's title
constexpr int EVIL_SLOTS = 50;           // enemies in a level
constexpr int ITEM_SLOTS = 50;           // items in a level
constexpr int EMITER_SLOTS = 10;         // bullets in flight at once
constexpr int EVIL_SET_FRAMES = 11;      // image slots of one enemy set
constexpr int HERO_FRAME_JUMP = 4;       // hero image in the air
constexpr int HERO_FRAME_SHOT = 5;       // first image of the shot
constexpr int HERO_FRAME_LAST = 8;       // last image of the shot
constexpr int ITEM_KINDS = 5;            // a present item's kind after a load: 1 to 5
constexpr Uint32 PLAY_TICK_MS = 75;      // the play tick's period as the intro arms it
constexpr int HERO_COLUMNS = 2;          // the hero (and an enemy) is 2 cells wide
constexpr int HERO_ROWS = 4;             // and 4 tall
static_assert(MAX_OFFSET == 7272 && MAX_OFFSET % COLUMN_CELLS == 0, "scroll limit");

// One map cell as stored: 8 bytes.
struct _Cell {
    int32_t tile;         // index into the tile images
    uint8_t solid;        // 0 passable, anything else blocks
    uint8_t reserved[3];  // never read
};

// One item as stored: 8 bytes.
struct _Item {
    int32_t pos;   // map cell
    int32_t type;  // 0 none; after a load, the kind 1 to ITEM_KINDS
};

// A level file is the byte image of this record, little-endian, 64860 bytes.
struct _Level {
    char name[LEVEL_NAME];          // title, NUL-ended (or all 256 bytes)
    int32_t evil_start[EVIL_SLOTS];  // map cell of each enemy; 0 leaves the slot empty
    int32_t hero_start;             // the hero's first view (and map) cell
    _Cell map[MAP_CELLS];
    _Item items[ITEM_SLOTS];
};
constexpr int LEVEL_BYTES = 64860;
static_assert(sizeof(_Cell) == 8 && offsetof(_Cell, solid) == 4, "cell layout");
static_assert(sizeof(_Item) == 8 && offsetof(_Item, type) == 4, "item layout");
static_assert(sizeof(_Level) == LEVEL_BYTES, "level record is the file");
static_assert(offsetof(_Level, name) == 0 && offsetof(_Level, evil_start) == 256 &&
              offsetof(_Level, hero_start) == 456 && offsetof(_Level, map) == 460 &&
              offsetof(_Level, items) == 64460, "level field offsets");

struct _Hero {
    int32_t pos;    // view cell of the top-left cell
    int32_t x;      // screen corner of the last drawing, 0 when not drawn
    int32_t y;
    int32_t frame;  // hero image: 0-3 walk, 4 air, 5-8 shot
    int32_t dir;    // 1 right, 0 left
};

struct _Evil {
    int32_t pos;            // map cell of the top-left cell
    int32_t x;              // screen corner of the last drawing, kept when out of view
    int32_t y;
    int32_t frame;          // 0-4 walk, 5-7 dying
    int32_t dir;            // 0 left, 1 right
    int32_t set;            // image set; -1 marks an empty slot
    int32_t dead;           // 1 while the dying images run
    SDL_Surface** frames;   // first of the set's slots in evil_gfx
};

struct _Emiter {
    int32_t x;     // screen corner of the last drawing
    int32_t y;
    int32_t busy;  // 1 in flight
    int32_t pos;   // map cell
    int32_t dir;   // 0 left, anything else right
};

extern _Level* level;               // the current level, owned; null when none is loaded
extern _Hero hero;
extern _Evil evil[EVIL_SLOTS];
extern _Emiter emiter[EMITER_SLOTS];
extern int offset;                  // map cell of view cell 0, a multiple of 24
extern int hero_ani;                // 1 while the hero walks

// Play state of the hero's jump and shot. Only the play code changes these in a game;
// they are visible so the tests and the level checker can set up and read a state.
extern int jump;                    // 0 none; 2 to 8 between the ticks of a jump
extern int jump_ok;                 // 1 when a jump or shot may start
extern int shoot_ani;               // 1 while the shot animation runs
extern int walk_step;               // the walking cycle's picture, kept from frame to frame

// The level record and the map ----------------------------------------------------

// Reads a level file into a new record and sets up the hero and enemies; null (and
// nothing changed) when the file cannot be opened, is no regular file, or no memory is left.
_Level* load_level(const char* path);
// Frees a record from load_level; null is ignored.
void release_level(_Level* l);
// Makes slot e a live enemy at cell with image set.
void fill_evil(_Evil* e, int cell, int set);
// Rebuilds all 50 enemy slots from l's evil_start.
void build_evil(const _Level* l);
// 1 when map cell n of l blocks; every cell outside the map blocks.
int cell_blocks(const _Level* l, int n);
// The tile of map cell n of l, or NO_TILE outside the map.
int cell_tile(const _Level* l, int n);
// l's title as a NUL-ended text of at most 256 characters ("" for no level).
const char* level_name(const _Level* l);

// The map view --------------------------------------------------------------------

// Draws one frame of play, runs the per-frame animation, the exit and game-over tests.
void render_map(SDL_Surface* surf, _Level* l);
// 1 when the hero's top-left cell holds the exit tile of l: the test that ends the level at
// the end of a frame.
int hero_on_exit(const _Level* l);
// The same frame without the exit and game-over tests, so it never leaves the level
// (the level checker's pictures draw with it).
void draw_play(SDL_Surface* surf, _Level* l);

// Input ------------------------------------------------------------------------------
// The menus and play read the keyboard and the pad only through these.

// 1 while key k is held (SDL_GetKeyState's array; a key past its end is never held).
int key_down(int k);
// 1 while button b of the pad is down; 0 with no pad.
int pad_button(int b);
// The pad's hat 0 (SDL_HAT_* bits); 0 with no pad.
int pad_hat();
// The same three as SDL has them now. While a run is recorded or played back (demo.h) the
// three above answer from the run's input word, which the recorder takes from these.
int key_held(int k);
int pad_button_held(int b);
int pad_hat_held();

// Cells a step tests, relative to the top-left cell of the figure (the hero's and an
// enemy's alike); a step is taken only when all five are free.
constexpr int STEP_CELLS = 5;
constexpr int LEFT_CELLS[STEP_CELLS] = {
    -24,  // the column to the left, row 0
    -23,  // row 1
    -22,  // row 2
    -21,  // row 3
    -48,  // two columns to the left, row 0
};
constexpr int RIGHT_CELLS[STEP_CELLS] = {
    27,  // the column to the right, row 3
    51,  // two columns to the right, row 3
    50,  // row 2
    49,  // row 1
    48,  // row 0
};

// Hero control and the game tick --------------------------------------------------

Uint32 proccess_game(Uint32 interval);  // the play tick
int check_input();                      // 0 when it moved left or right, 1 otherwise
void move_left();
void move_right();
void scroll_left();
void scroll_right();
void logic();                           // per-frame animation of walk and shot
void hero_die();
// Play's state as the program starts (game_reset calls it): no hero, the view at 0, no jump,
// shot or walk under way, the walking cycle at its first picture, the enemy and bullet
// tables zeroed. The level record is left alone: the level loads and releases own it.
void play_reset();

// Bullets --------------------------------------------------------------------------

void init_particles(_Emiter* pool);
int get_off_particle(_Emiter* pool);    // first free slot, -1 when all fly
void rls_particle(_Emiter* pool, int cell, int busy, int dir);
void rls_bullet();                      // the hero's shot leaves
void proc_particles(_Emiter* pool);     // bullet flight, then the enemy pass

// Enemies and items ----------------------------------------------------------------

void proc_collect();                    // takes one item within the hero's reach
void collect_item(int kind);            // 10 points a kind

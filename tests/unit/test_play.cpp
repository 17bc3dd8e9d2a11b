// Play: the hero's steps, scrolling, jumps and falls, the shot, bullets, enemies, items,
// death, the exit, and a long random run over a hostile level (run it under build-asan too).
// The key state is written directly (SDL_GetKeyState), on made images and a screen of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game.h"
#include "level.h"
#include "test_util.h"

namespace {

constexpr int FLOOR_ROW = 20;          // the arena's floor
// 20 - 4 gives row 16: the figure fills rows 16 to 19, and the cell four below its top-left cell
// is the floor that holds it.
constexpr int STAND_ROW = FLOOR_ROW - 4;  // a four-row figure standing on it
// At 16 pixels a cell, 32 x 64 pixels is two columns by four rows, which is why the tables below
// test offsets 0 to 3 for one column and 24 to 27 for the next.
constexpr int FIGURE_W = 32;
constexpr int FIGURE_H = 64;

// Cells are numbered down each column, so +1 is one row down and +24 one column right: cell(3, 16)
// is 3 * 24 + 16 = 88. Row 23 of a column is followed by row 0 of the next, and several tests rely
// on that.
int cell(int column, int row)
{
    return column * COLUMN_CELLS + row;
}

SDL_Surface* make_image(int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    // 32-bit pixels with these fixed masks let pixel() and colour_of() read a pixel as one Uint32
    // and compare raw values between any two images made here.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    if (s)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

// SDL_GetKeyState hands out SDL's own array, so a value written here stays until it is written
// again: a key pressed once is held through every later tick. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void press(int key, int down)
{
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    ASSERT_NE(keys, nullptr);
    ASSERT_GT(count, key);
    keys[key] = static_cast<Uint8>(down);
}

void release_keys()
{
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    if (keys)
        memset(keys, 0, static_cast<size_t>(count));
}

// A fresh play world: a blank level in `level`, every table empty, small made images
// in every slot the view draws from, and a 640 x 480 screen of our own as `front`.
// Every kind of sprite, each way it faces.
enum { SPRITE_HERO, SPRITE_EVIL, SPRITE_BULLET, SPRITE_ITEM };
// One sprite to test alone: what picks the branch in place_only, dir is the way it faces, and name
// labels a failure.
struct SpriteCase {
    const char* name;
    int what, dir;
};
// The hero and the enemy appear once for each direction because facing left goes through mirrored
// drawing, a path of its own; the bullet and the item have one entry each.
const SpriteCase sprite_cases[] = {
    {"hero facing right", SPRITE_HERO, 1},
    {"hero facing left", SPRITE_HERO, 0},
    {"enemy walking right", SPRITE_EVIL, 1},
    {"enemy walking left", SPRITE_EVIL, 0},
    {"bullet", SPRITE_BULLET, 1},
    {"item", SPRITE_ITEM, 1},
};
constexpr int ONLY_CELL = 5 * COLUMN_CELLS + 4;  // view column 5, row 4
// Two pixels in from the cell's corner lies inside the sprite whether it is drawn whole or
// mirrored, although mirroring loses a column at the right edge.
constexpr int ONLY_X = VIEW_X + 16 * 5 + 2;
constexpr int ONLY_Y = VIEW_Y + 16 * 4 + 2;

// The game keeps its world in globals, so the fixture puts a made world into them before each test
// and takes it out afterwards. Tests set globals directly, then call tick() for the game's step
// and frame() for drawing. What the fixture doesn't save, such as stick or the fonts, a test must
// restore itself.
struct Play : ::testing::Test {
    _Level* saved_level = nullptr;
    SDL_Surface* saved_front = nullptr;
    SDL_Surface* screen = nullptr;
    // Owns the images the tests draw with. The game's slots only borrow them, so a test may
    // overwrite a slot such as hgfx[2] without leaking; TearDown frees the lot from here.
    std::vector<SDL_Surface*> made;

    // Use this rather than make_image inside a test, as it records the surface for TearDown.
    SDL_Surface* image(int w, int h, Uint8 r, Uint8 g, Uint8 b)
    {
        SDL_Surface* s = make_image(w, h, r, g, b);
        made.push_back(s);
        return s;
    }

    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        release_keys();
        saved_level = level;
        saved_front = front;
        // Zeroed memory gives a map with no solid cells and tile 0 everywhere. It is on the heap
        // because release_level gets it in the end, or an exit replaces it with a loaded level
        // during a test.
        level = static_cast<_Level*>(calloc(1, sizeof(_Level)));
        ASSERT_NE(level, nullptr);
        screen = make_image(SCREEN_W, SCREEN_H, 0, 0, 0);
        front = screen;
        // The index goes into the blue channel, so images of one set differ in colour and a pixel
        // can tell which slot was drawn. The enemy frames, items and tiles below do the same in
        // their own channels.
        for (int i = 0; i < 9; i++)
            hgfx[i] = image(FIGURE_W, FIGURE_H, 200, 20, static_cast<Uint8>(i));
        for (int i = 0; i < 10; i++)
            evil_gfx[i] = image(FIGURE_W, FIGURE_H, 20, 200, static_cast<Uint8>(i));
        particles[0] = image(8, 8, 250, 250, 0);
        // Kind 0 marks an empty item slot, so the images start at 1.
        for (int i = 1; i < 8; i++)
            collect[i] = image(16, 16, 0, static_cast<Uint8>(30 * i), 250);
        for (int i = 0; i < 15; i++)
            gfx[i] = image(16, 16, 0, 0, static_cast<Uint8>(10 + i));
        bg[0] = image(SCREEN_W, SCREEN_H, 90, 90, 90);
        // The fields are pos, x, y, frame and dir. pos is a cell of the view, so the hero's map
        // cell is offset + pos; x and y are the screen corner, and 0 means not drawn yet.
        hero = {cell(3, STAND_ROW), 0, 0, 0, 1};
        offset = 0;
        hero_ani = jump = shoot_ani = 0;
        // The hero counts as standing from the start, so a test can press jump or shoot in its
        // first tick.
        jump_ok = 1;
        // Reads the enemy starts from the level, so the blank level must be in place first. A test
        // that sets evil_start later has to call this again.
        build_evil(level);
        init_particles(emiter);
        score = 0;
        lives = 10;
        cur_scr = SCR_GAME;
        custom_level = 0;
    }

    void TearDown() override
    {
        release_keys();
        set_alarm(0, nullptr);
        // Releases whatever level is current now, which may be one that an exit loaded during the
        // test. It has to run before the saved pointer is put back, or the saved level would be
        // released instead.
        release_level(level);
        level = saved_level;
        front = saved_front;
        // The slots are emptied before the images are freed, so no global is left pointing at a
        // freed surface.
        memset(hgfx, 0, sizeof hgfx);
        memset(evil_gfx, 0, sizeof evil_gfx);
        memset(particles, 0, sizeof particles);
        memset(collect, 0, sizeof collect);
        memset(gfx, 0, sizeof gfx);
        memset(bg, 0, sizeof bg);
        for (SDL_Surface* s : made)
            SDL_FreeSurface(s);
        SDL_FreeSurface(screen);
        // Enemies may point at frame arrays that were locals of the test body, such as set_a, and
        // those are gone by now. A set of -1 marks the slot empty and the null drops the pointer.
        for (_Evil& e : evil)
            e = {0, 0, 0, 0, 0, -1, 0, nullptr};
        custom_level = 0;
        memset(custom_lvl, 0, sizeof custom_lvl);
        // Comes last, after the surfaces made under this SDL_Init have been freed.
        SDL_Quit();
    }

    void solid(int n) { level->map[n].solid = 1; }

    // A floor under the whole map, so every standing hero and enemy stays put.
    void floor()
    {
        // The map's 8000 cells are 333 full columns and 8 cells over. Column 332 has its floor at
        // 332 * 24 + 20 = 7988; column 333 would need 8012, so the loop stops before writing past
        // the map.
        for (int c = 0; c * COLUMN_CELLS + FLOOR_ROW < MAP_CELLS; c++)
            solid(cell(c, FLOOR_ROW));
    }

    // One game step: input, enemies and bullets, items, then the rise or fall. It draws nothing,
    // so the screen corners used for hits stay as the last frame() or the test left them.
    void tick() { proccess_game(PLAY_TICK_MS); }
    // Drawing also changes state: it records each visible sprite's corner, advances the walk and
    // shot images, and handles the exit tile and game over. Tests of those call this, not tick().
    void frame() { render_map(screen, level); }

    Uint32 pixel(int x, int y)
    {
        // pitch is in bytes, hence the division by 4 for a Uint32 index. x and y aren't checked,
        // so they must lie on the screen.
        return static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x];
    }
    // Reads the raw top-left pixel, so it suits plain images from image(). A picture in another
    // pixel format would give a value that can't be compared with the screen's.
    Uint32 colour_of(SDL_Surface* s) { return static_cast<Uint32*>(s->pixels)[0]; }

    // Makes c's sprite, drawn from img (image 2 of the hero or of enemy 0's frames, the
    // bullet, an item of kind 3), the only thing in view cell ONLY_CELL; ONLY_X, ONLY_Y
    // lies inside it.
    void place_only(const SpriteCase& c, SDL_Surface* img, SDL_Surface** frames)
    {
        init_particles(emiter);
        evil[0].set = -1;
        level->items[0] = {0, 0};
        // 700 is 29 * 24 + 4, view column 29, far to the right of column 5. When the hero isn't
        // the sprite under test, this keeps him off the probed pixel.
        hero.pos = 700;
        // Image 2 is the one replaced below, so the check fails if drawing picks a fixed image
        // instead of the current one.
        hero.frame = 2;
        hero.dir = c.dir;
        if (c.what == SPRITE_HERO) {
            hero.pos = ONLY_CELL;
            hgfx[2] = img;
        } else if (c.what == SPRITE_EVIL) {
            frames[2] = img;
            // The fields are pos, x, y, frame, dir, set, dead and the frame array. frames stays
            // the caller's memory and must outlive the frame() that draws it.
            evil[0] = {ONLY_CELL, 0, 0, 2, c.dir, 0, 0, frames};
        } else if (c.what == SPRITE_BULLET) {
            particles[0] = img;
            rls_particle(emiter, ONLY_CELL, 1, 1);
        } else {
            collect[3] = img;
            level->items[0] = {ONLY_CELL, 3};
        }
    }
};

// ---------------------------------------------------------------------------------------
// Steps and scrolling

TEST_F(Play, StepTable)
{
    // One step from a given view and hero position. Offsets such as wall count from H, the hero's
    // map cell offset + pos, so the same number means the same place whether the view is scrolled
    // or not.
    struct Case {
        const char* name;
        int offset, pos;   // before
        int left, right;   // keys held
        int wall;          // a blocking cell relative to H, or 0
        int want_offset, want_pos, want_dir;
    };
    const int c3 = cell(3, STAND_ROW), c15 = cell(15, STAND_ROW), c16 = cell(16, STAND_ROW);
    // A step right puts the figure's right column at +48 to +51, and a step left puts its left
    // column at -24 to -21; +27 and -48 block as well. From column 15 the view moves instead of
    // the hero: offset 48 becomes 72 while pos stays 376, so H still grows by 24.
    const Case cases[] = {
        {"walk right", 0, c3, 0, 1, 0, 0, c3 + 24, 1},                                  // in the view
        {"scroll right from column 15", 48, c15, 0, 1, 0, 72, c15, 1},                   // view moves
        {"right refused by +27", 0, c3, 0, 1, 27, 0, c3, 1},                              // one column right, row 3
        {"right refused by +48", 0, c3, 0, 1, 48, 0, c3, 1},                              // two columns right, row 0
        {"right refused by +49", 0, c3, 0, 1, 49, 0, c3, 1},                              // two columns right, row 1
        {"right refused by +50", 0, c3, 0, 1, 50, 0, c3, 1},                              // row 2
        {"scroll refused by +51", 48, c15, 0, 1, 51, 48, c15, 1},                         // row 3, scrolled
        {"walk left at offset 0", 0, c3, 1, 0, 0, 0, c3 - 24, 0},                        // in the view
        {"left scrolls when scrolled", 48, c3, 1, 0, 0, 24, c3, 0},                      // pos kept
        {"left refused by -48", 0, c3, 1, 0, -48, 0, c3, 0},                              // still turns
        {"left refused by -21", 48, c3, 1, 0, -21, 48, c3, 0},                            // row 3 of the left column
        {"left refused by -24", 0, c3, 1, 0, -24, 0, c3, 0},                              // row 0 of the left column
        {"left refused by -23", 0, c3, 1, 0, -23, 0, c3, 0},                              // row 1
        {"scroll refused by -22", 48, c3, 1, 0, -22, 48, c3, 0},                          // row 2, scrolled
        {"left wins over right", 0, c3, 1, 1, 0, 0, c3 - 24, 0},                          // both held
        {"left at the map's left end", 0, cell(0, STAND_ROW), 1, 0, 0, 0, cell(0, STAND_ROW), 0},  // cells below 0 block
        {"scroll up to the limit", MAX_OFFSET - 24, c15, 0, 1, 0, MAX_OFFSET, c15, 1},   // last scroll
        {"walk on at the limit", MAX_OFFSET, c15, 0, 1, 0, MAX_OFFSET, c16, 1},          // the view stays
        {"walk back left at the limit", MAX_OFFSET, c16, 1, 0, 0, MAX_OFFSET, c15, 0},   // back to column 15
        {"scroll back from column 15", MAX_OFFSET, c15, 1, 0, 0, MAX_OFFSET - 24, c15, 0},  // then the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(level->map, 0, sizeof level->map);
        // The tick also applies the fall, so without a floor each wanted pos would be one row off.
        // It must follow the memset, which clears it.
        floor();
        offset = c.offset;
        hero.pos = c.pos;
        // The hero starts facing away from the step, so want_dir holds only if the step turned
        // him, even when a wall refuses it.
        hero.dir = c.left ? 1 : 0;
        hero_ani = 0;
        if (c.wall)
            solid(c.offset + c.pos + c.wall);
        // Both keys are written in each case, also with 0, since a key held by the case before
        // would still be down.
        press(SDLK_LEFT, c.left);
        press(SDLK_RIGHT, c.right);
        tick();
        EXPECT_EQ(offset, c.want_offset);
        EXPECT_EQ(hero.pos, c.want_pos);
        EXPECT_EQ(hero.dir, c.want_dir);
        EXPECT_EQ(hero_ani, 1) << "a step, made or refused, animates the walk";
    }
}

// Pins the exact cells where walking changes to scrolling: 359 = 14 * 24 + 23 is the last cell of
// column 14 and 360 = 15 * 24 the first of column 15. The moves are called directly because a tick
// would add a fall on this floorless map.
TEST_F(Play, WalkOrScrollAtViewColumnFifteen)
{
    struct Case {
        const char* name;
        int offset, pos, right;
        int want_offset, want_pos;
    };
    const Case cases[] = {
        {"359 walks", 48, 359, 1, 48, 383},                                   // column 14's bottom row
        {"360 scrolls", 48, 360, 1, 72, 360},                                 // column 15's top row
        {"384 walks back at the limit", MAX_OFFSET, 384, 0, MAX_OFFSET, 360},  // column 16
        {"383 scrolls back at the limit", MAX_OFFSET, 383, 0, MAX_OFFSET - 24, 383},  // column 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offset = c.offset;
        hero.pos = c.pos;
        if (c.right)
            move_right();
        else
            move_left();
        EXPECT_EQ(offset, c.want_offset);
        EXPECT_EQ(hero.pos, c.want_pos);
    }
}

// Shows the order inside a tick. H goes from 77 to 101 by the step; the item at 98 is then three
// rows above and within reach. From 77 it is 21 cells away and after the fall to 102 it is four
// rows above, both out of reach. Kind 4 scores 40.
TEST_F(Play, StepItemsThenFallInOneTick)
{
    const int h = cell(3, 5);  // in open air
    hero.pos = h;
    level->items[0] = {h + 24 - 3, 4};  // reached from the stepped cell, not before or after the fall
    press(SDLK_RIGHT, 1);
    tick();
    EXPECT_EQ(hero.pos, h + 24 + 1);
    EXPECT_EQ(hero.frame, HERO_FRAME_JUMP);
    EXPECT_EQ(score, 40);
    EXPECT_EQ(level->items[0].type, 0);
}

TEST_F(Play, NoKeyStopsTheWalk)
{
    floor();
    hero_ani = 1;
    tick();
    EXPECT_EQ(hero_ani, 0);
    EXPECT_EQ(hero.frame, 0);
    EXPECT_EQ(jump_ok, 1);
}

TEST_F(Play, PadHatAndButtonsWithoutAPadReadAsNothing)
{
    floor();
    // stick isn't part of the fixture's saved state, so the test puts it back itself.
    SDL_Joystick* saved = stick;
    stick = nullptr;
    const int before = hero.pos;
    EXPECT_EQ(check_input(), 1);
    EXPECT_EQ(hero.pos, before);
    EXPECT_EQ(jump, 0);
    EXPECT_EQ(shoot_ani, 0);
    stick = saved;
}

// The view's own steps stop at its ends whoever calls them (the play fuzzer scrolls the
// view so before play): never left of the map's start, never past the last full view.
TEST_F(Play, TheViewScrollsNoFurtherThanItsEnds)
{
    offset = 0;
    scroll_left();
    EXPECT_EQ(offset, 0);
    // 8000 / 24 + 5 is 338 calls, more than the columns between the map's start and MAX_OFFSET, so
    // the last calls run against the limit.
    for (int i = 0; i < MAP_CELLS / COLUMN_CELLS + 5; i++)
        scroll_right();
    EXPECT_EQ(offset, MAX_OFFSET);
    scroll_left();
    EXPECT_EQ(offset, MAX_OFFSET - COLUMN_CELLS);
}

// The hero walks on from column 15 with the view at its limit. The last position is map column 333
// - 2 = 331, H = 331 * 24 + 16 = 7960, whose lowest right cell is 7987. A further step would need
// cells from 8008 on, past the map's 8000.
TEST_F(Play, HeroNeverPassesTheMapsRightEnd)
{
    floor();
    offset = MAX_OFFSET;
    hero.pos = cell(15, STAND_ROW);
    press(SDLK_RIGHT, 1);
    for (int i = 0; i < 40; i++) {
        tick();
        frame();
        ASSERT_EQ(offset, MAX_OFFSET);
        ASSERT_LT(offset + hero.pos + 27, MAP_CELLS) << "tick " << i;
        ASSERT_LT(hero.pos, VIEW_CELLS);
    }
    // The figure's right column ends in the map's last full column.
    EXPECT_EQ((offset + hero.pos) / COLUMN_CELLS, MAP_CELLS / COLUMN_CELLS - 2);
    EXPECT_GT(hero.x, 0) << "the hero stays in the view and is drawn";
}

// ---------------------------------------------------------------------------------------
// Jumps, falls and the shot

TEST_F(Play, JumpRisesEightTicksUnderOpenSky)
{
    floor();
    tick();  // stands: jump_ok
    const int start = hero.pos;
    press(SDLK_a, 1);
    // The tick that reads the key already makes the first rise, so the count below starts at 2 and
    // eight ticks in all lift the hero from 88 to 80.
    tick();
    press(SDLK_a, 0);
    EXPECT_EQ(hero.pos, start - 1);
    for (int t = 2; t <= 8; t++) {
        EXPECT_NE(jump, 0) << t;
        tick();
        EXPECT_EQ(hero.pos, start - t);
        EXPECT_EQ(hero.frame, HERO_FRAME_JUMP);
    }
    EXPECT_EQ(jump, 0);
    EXPECT_EQ(jump_ok, 0);
    press(SDLK_a, 1);  // no new jump in the air
    tick();
    // The fall is one row a tick: from start - 8 back to start - 7. jump_ok is still 0 here, so
    // the held key starts nothing.
    EXPECT_EQ(hero.pos, start - 7) << "falls back";
    EXPECT_EQ(jump, 0);
}

// A blocked jump still uses up its eight ticks. The hero stands on the floor throughout, yet the
// image stays the jump's and jump_ok stays 0, so the standing test must not run while the jump
// does; the tick after it sets jump_ok again.
TEST_F(Play, JumpUnderACeilingStaysForEightTicks)
{
    floor();
    const int start = hero.pos;
    solid(start - 1);
    tick();
    press(SDLK_a, 1);
    for (int t = 1; t <= 8; t++) {
        tick();
        EXPECT_EQ(hero.pos, start);
        EXPECT_EQ(hero.frame, HERO_FRAME_JUMP);
    }
    EXPECT_EQ(jump, 0);
    EXPECT_EQ(jump_ok, 0);
    press(SDLK_a, 0);
    tick();
    EXPECT_EQ(jump_ok, 1) << "stands again";
}

// The rise tests just the cell above the figure's left column. The wall at start + 23 is above the
// right one and is ignored, unlike a floor, where FallCellsTable shows both columns count.
TEST_F(Play, CeilingOverTheRightColumnDoesNotStopTheRise)
{
    floor();
    const int start = hero.pos;
    solid(start + 24 - 1);
    press(SDLK_a, 1);
    tick();
    EXPECT_EQ(hero.pos, start - 1);
}

// Cell 141 is column 5, row 21. Three rows on, 144 is row 0 of column 6, so a hero falling out of
// the bottom reappears one column to the right and goes on to 147, row 3.
TEST_F(Play, FallRunsThroughAColumnsBottomIntoTheNext)
{
    hero.pos = cell(5, 21);
    for (int t = 1; t <= 6; t++) {
        tick();
        EXPECT_EQ(hero.pos, cell(5, 21) + t);
        EXPECT_EQ(hero.frame, HERO_FRAME_JUMP);
    }
    EXPECT_EQ(hero.pos, cell(6, 3));
}

TEST_F(Play, FallCellsTable)
{
    struct Case {
        int wall;   // the one blocking cell, relative to H
        int falls;
    };
    const Case cases[] = {
        {4, 0},   // under the figure, own column
        {28, 0},  // under the figure, the column to the right
        {5, 1},   // one row lower does not hold it
        {52, 1},  // two columns right does not hold it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        memset(level->map, 0, sizeof level->map);
        const int h = cell(6, 5);
        hero.pos = h;
        // Image 2 is neither the standing nor the jump image, so either outcome must change it.
        // jump_ok starts at 0 and should turn 1 only where the hero is held.
        hero.frame = 2;
        jump_ok = 0;
        solid(h + c.wall);
        tick();
        EXPECT_EQ(hero.pos, c.falls ? h + 1 : h);
        EXPECT_EQ(hero.frame, c.falls ? HERO_FRAME_JUMP : 0);
        EXPECT_EQ(jump_ok, c.falls ? 0 : 1);
    }
}

// The limit is the view cell, not the map cell: pos 0 can't rise even with offset 48, since pos
// would become -1. From cell(3, 0) = 72 a rise gives 71, row 23 of column 2.
TEST_F(Play, RiseNeedsAViewCellAboveZero)
{
    struct Case {
        const char* name;
        int offset, pos, want_pos;
    };
    const Case cases[] = {
        {"view cell 0 stays, even scrolled", 48, 0, 0},        // map cell 47 is free
        {"top row rises into the column to the left", 0, cell(3, 0), cell(2, 23)},
        {"view cell 1 rises to 0", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offset = c.offset;
        hero.pos = c.pos;
        jump = 0;
        jump_ok = 1;
        press(SDLK_a, 1);
        tick();
        // The key sets jump to 1 and the same tick counts it up to 2, also when the hero could not
        // move.
        EXPECT_EQ(jump, 2);
        EXPECT_EQ(hero.pos, c.want_pos);
    }
}

// Calls check_input alone, so a new jump reads 1 here and not the 2 a whole tick leaves. Both
// actions need jump_ok set and no jump running; a shot also needs no shot running.
TEST_F(Play, JumpAndShotStartOnlyFromTheGround)
{
    struct Case {
        const char* name;
        int key;
        int jump_ok, jump, shoot_ani;
        int want_jump, want_shoot, want_frame;
    };
    const Case cases[] = {
        {"jump", SDLK_a, 1, 0, 0, 1, 0, 2},                          // starts
        {"no jump after a jump", SDLK_a, 0, 0, 0, 0, 0, 2},           // jump_ok 0
        {"no jump in a jump", SDLK_a, 1, 4, 0, 4, 0, 2},              // jump runs
        {"shot", SDLK_s, 1, 0, 0, 0, 1, HERO_FRAME_SHOT},             // starts
        {"no shot after a jump", SDLK_s, 0, 0, 0, 0, 0, 2},           // jump_ok 0
        {"no shot in a jump", SDLK_s, 1, 4, 0, 4, 0, 2},              // jump runs
        {"no second shot", SDLK_s, 1, 0, 1, 0, 1, 2},                 // a shot runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release_keys();
        press(c.key, 1);
        jump_ok = c.jump_ok;
        jump = c.jump;
        shoot_ani = c.shoot_ani;
        hero.frame = 2;
        EXPECT_EQ(check_input(), 1);
        EXPECT_EQ(jump, c.want_jump);
        EXPECT_EQ(shoot_ani, c.want_shoot);
        EXPECT_EQ(hero.frame, c.want_frame);
    }
}

// Runs logic() by itself, the step that picks the hero's image. A shot on the ground counts the
// image up, 6 to 7, and from 8 it goes back to 0, clears shoot_ani and releases the bullet.
// Walking or being off the ground holds the shot without ending it.
TEST_F(Play, LogicCases)
{
    struct Case {
        const char* name;
        int shoot_ani, hero_ani, jump_ok, jump, frame;
        int want_shoot, want_ani, want_frame, want_bullet;
    };
    const Case cases[] = {
        {"in the air after a jump", 0, 0, 0, 0, 2, 0, 0, HERO_FRAME_JUMP, 0},
        {"during a jump the tick owns the image", 0, 0, 0, 3, 2, 0, 0, 2, 0},
        {"standing still", 0, 0, 1, 0, 2, 0, 0, 2, 0},
        {"shot runs", 1, 0, 1, 0, 6, 1, 0, 7, 0},
        {"shot ends", 1, 0, 1, 0, 8, 0, 0, 0, 1},
        {"shot waits while walking", 1, 1, 1, 0, 2, 1, 1, 2, 0},
        {"no walk in the air", 0, 1, 0, 0, 2, 0, 0, 2, 0},
        {"no walk in the air during a shot", 1, 1, 0, 0, 6, 1, 0, 6, 0},
        {"walk on the ground", 0, 1, 1, 0, 2, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pool is emptied for each case, so emiter[0].busy tells about this case's bullet
        // alone.
        init_particles(emiter);
        shoot_ani = c.shoot_ani;
        hero_ani = c.hero_ani;
        jump_ok = c.jump_ok;
        jump = c.jump;
        hero.frame = c.frame;
        logic();
        EXPECT_EQ(shoot_ani, c.want_shoot);
        EXPECT_EQ(hero_ani, c.want_ani);
        EXPECT_EQ(hero.frame, c.want_frame);
        EXPECT_EQ(emiter[0].busy, c.want_bullet);
        EXPECT_EQ(jump, c.jump) << "logic never touches the jump";
        EXPECT_EQ(jump_ok, c.jump_ok);
    }
}

// The jump is taken first, and a shot can't start while jump is non-zero, so one tick with both
// keys gives a jump and no shot.
TEST_F(Play, JumpAndShotInOneTickJumps)
{
    floor();
    press(SDLK_a, 1);
    press(SDLK_s, 1);
    tick();
    EXPECT_EQ(jump, 2);
    EXPECT_EQ(shoot_ani, 0);
}

TEST_F(Play, JumpCancelsARunningShot)
{
    floor();
    press(SDLK_s, 1);
    tick();
    press(SDLK_s, 0);
    ASSERT_EQ(shoot_ani, 1);
    press(SDLK_a, 1);
    tick();
    EXPECT_EQ(shoot_ani, 0);
    // Ten frames are more than the four an uninterrupted shot needs, so a shot that was still
    // alive would have released its bullet by now.
    for (int i = 0; i < 10; i++)
        frame();
    EXPECT_EQ(emiter[0].busy, 0) << "no bullet from a cancelled shot";
}

TEST_F(Play, ShotRunsOverFramesAndTheBulletLeavesAfterImageEight)
{
    floor();
    press(SDLK_s, 1);
    tick();
    press(SDLK_s, 0);
    EXPECT_EQ(hero.frame, HERO_FRAME_SHOT);
    // One image a frame after the tick that took the key. The fourth frame finds image 8, ends the
    // shot and releases the bullet, so the bullet comes one frame after image 8 was reached.
    const int shown[] = {6, 7, 8};
    for (int f : shown) {
        frame();
        EXPECT_EQ(hero.frame, f);
        EXPECT_EQ(emiter[0].busy, 0);
    }
    frame();
    EXPECT_EQ(hero.frame, 0);
    EXPECT_EQ(shoot_ani, 0);
    EXPECT_EQ(emiter[0].busy, 1);
    // 49 is two columns right and one row down: the first cell beyond the two-column figure, at
    // its second row. offset is 0 here; LeftShotStartsOneColumnLeft covers a scrolled view.
    EXPECT_EQ(emiter[0].pos, hero.pos + 49);
    EXPECT_EQ(emiter[0].dir, 1);
}

// Walking holds shoot_ani at 1 while the walk cycle uses the image. The shot is not lost: once the
// key is up and a tick has stopped the walk, the frames carry it on to its bullet.
TEST_F(Play, ShotPausesWhileTheHeroWalks)
{
    floor();
    press(SDLK_s, 1);
    tick();
    press(SDLK_s, 0);
    press(SDLK_RIGHT, 1);
    tick();
    for (int i = 0; i < 12; i++) {
        frame();
        ASSERT_LE(hero.frame, 3) << "the walk cycle owns the image";
    }
    EXPECT_EQ(shoot_ani, 1);
    EXPECT_EQ(emiter[0].busy, 0);
    press(SDLK_RIGHT, 0);
    tick();
    // The bound of ten keeps the test from hanging if the shot never ends.
    for (int i = 0; i < 10 && shoot_ani; i++)
        frame();
    EXPECT_EQ(shoot_ani, 0);
    EXPECT_EQ(emiter[0].busy, 1);
}

TEST_F(Play, LeftShotStartsOneColumnLeft)
{
    hero.pos = cell(6, STAND_ROW);
    hero.dir = 0;
    offset = 48;
    rls_bullet();
    // The bullet's pos is a map cell, so the offset is added: 48 + 160 = 208 is column 8, row 16,
    // and 208 - 23 = 185 is column 7, row 17. That is one column left and one row down, the mirror
    // of +49.
    EXPECT_EQ(emiter[0].pos, 48 + hero.pos - 23);
    EXPECT_EQ(emiter[0].dir, 0);
}

// ---------------------------------------------------------------------------------------
// Bullets

TEST_F(Play, BulletFlightLimits)
{
    struct Case {
        const char* name;
        int pos, dir, wall;
        int want_pos;   // after the first tick
        int want_busy;  // after the first tick
        int then_gone;  // 1: gone after the second tick, unmoved
    };
    const Case cases[] = {
        {"right from 7975", 7975, 1, 0, 7999, 1, 1},  // last step
        {"left from 25", 25, 0, 0, 1, 1, 1},          // last step
        {"dir 2 flies right", 100, 2, 0, 124, 1, 0},  // any non-zero dir
        {"above 7975", 7976, 1, 0, 7976, 0, 0},       // stops unmoved
        {"below 25", -7, 0, 0, -7, 0, 0},             // a left shot at the map's left end
        {"into a wall", 100, 1, 124, 124, 1, 1},      // drawn in the wall for a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(level->map, 0, sizeof level->map);
        if (c.wall)
            solid(c.wall);
        init_particles(emiter);
        rls_particle(emiter, c.pos, 1, c.dir);
        proc_particles(emiter);
        EXPECT_EQ(emiter[0].pos, c.want_pos);
        EXPECT_EQ(emiter[0].busy, c.want_busy);
        // Zero leaves the second tick unchecked: the bullet either flies on or was gone after the
        // first.
        if (c.then_gone) {
            proc_particles(emiter);
            EXPECT_EQ(emiter[0].busy, 0);
            EXPECT_EQ(emiter[0].pos, c.want_pos);
        }
    }
}

// Slots are filled from the lowest free index, and get_off_particle gives -1 when none is left. A
// shot with a full pool is dropped, and the memcmp shows that no byte of the pool changed.
TEST_F(Play, TenBulletsFillThePool)
{
    for (int i = 0; i < EMITER_SLOTS; i++) {
        EXPECT_EQ(get_off_particle(emiter), i);
        rls_bullet();
    }
    EXPECT_EQ(get_off_particle(emiter), -1);
    _Emiter before[EMITER_SLOTS];
    memcpy(before, emiter, sizeof before);
    rls_bullet();
    EXPECT_EQ(memcmp(before, emiter, sizeof before), 0);
    emiter[4].busy = 0;
    emiter[4].x = 321;
    // Slot 4 is the one free slot, so the bullet must land there. The old x of 321 stays because
    // release sets just pos, busy and dir; drawing writes the corner.
    rls_particle(emiter, 1000, 1, 0);
    EXPECT_EQ(emiter[4].pos, 1000);
    EXPECT_EQ(emiter[4].x, 321) << "x and y are kept until the new bullet is drawn";
}

// VIEW_CELLS + 30 is one column and six rows past the view's end. Scrolling by 48, two columns,
// brings it into view; as 48 is a multiple of 24, its row stays the same and only the column
// changes.
TEST_F(Play, BulletOutsideTheViewIsNotDrawnAndKeepsItsCorner)
{
    rls_particle(emiter, VIEW_CELLS + 30, 1, 1);
    emiter[0].x = 111;
    emiter[0].y = 222;
    frame();
    EXPECT_EQ(emiter[0].x, 111);
    EXPECT_EQ(emiter[0].y, 222);
    offset = 48;
    frame();
    EXPECT_EQ(emiter[0].x, VIEW_X + 16 * ((VIEW_CELLS + 30 - 48) / 24));
    EXPECT_EQ(emiter[0].y, VIEW_Y + 16 * ((VIEW_CELLS + 30) % 24));
}

TEST_F(Play, BulletsFlyBeforeTheEnemiesAreTested)
{
    fill_evil(&evil[0], cell(12, STAND_ROW), 0);
    floor();
    // Hits are tested on screen corners, which drawing normally writes. The tests set them by hand
    // to place sprites over each other without a frame, so x and y here need not match pos.
    evil[0].x = 200;
    evil[0].y = 200;
    solid(2000);
    emiter[0] = {205, 210, 1, 2000, 1};  // drawn over the enemy, now in a wall
    proc_particles(emiter);
    EXPECT_EQ(emiter[0].busy, 0);
    EXPECT_EQ(score, 0) << "a bullet that stopped in the flight hits nothing";
    EXPECT_EQ(evil[0].dead, 0);
}

// ---------------------------------------------------------------------------------------
// Enemies

TEST_F(Play, EnemyWalksTurnsAndFalls)
{
    floor();
    fill_evil(&evil[0], cell(10, STAND_ROW), 0);
    proc_particles(emiter);
    EXPECT_EQ(evil[0].pos, cell(9, STAND_ROW));
    EXPECT_EQ(evil[0].frame, 1);
    solid(cell(8, STAND_ROW));
    proc_particles(emiter);
    EXPECT_EQ(evil[0].pos, cell(9, STAND_ROW)) << "a blocked enemy turns in place";
    EXPECT_EQ(evil[0].dir, 1);
    fill_evil(&evil[1], cell(20, 22), 0);  // over a free cell: falls and steps
    memset(level->map, 0, sizeof level->map);
    proc_particles(emiter);
    // One pass does both moves: one row down, then one column left.
    EXPECT_EQ(evil[1].pos, cell(20, 22) + 1 - 24);
}

// The cells that stop an enemy are those that stop the hero: -48 and -24 to -21 to the left, +27
// and +48 to +51 to the right. The floor differs: the hero is also held by +28, an enemy only by
// +4. A dir other than 0 or 1 neither steps nor turns, which leaves the fall visible by itself.
TEST_F(Play, EnemyStepAndFallCells)
{
    struct Case {
        const char* name;
        int dir;
        int wall;       // a blocking cell relative to pos besides the one under it, or 0
        int floor_at;   // the cell under it that holds it, relative to pos, or 0
        int want_delta, want_dir;
    };
    const Case cases[] = {
        {"left", 0, 0, 4, -24, 0},              // free: steps
        {"left blocked by -24", 0, -24, 4, 0, 1},  // turns in place
        {"left blocked by -23", 0, -23, 4, 0, 1},
        {"left blocked by -22", 0, -22, 4, 0, 1},
        {"left blocked by -21", 0, -21, 4, 0, 1},
        {"left blocked by -48", 0, -48, 4, 0, 1},
        {"right", 1, 0, 4, 24, 1},             // free: steps
        {"right blocked by 27", 1, 27, 4, 0, 0},
        {"right blocked by 48", 1, 48, 4, 0, 0},
        {"right blocked by 49", 1, 49, 4, 0, 0},
        {"right blocked by 50", 1, 50, 4, 0, 0},
        {"right blocked by 51", 1, 51, 4, 0, 0},
        {"dir 2 stands", 2, 0, 4, 0, 2},        // no step, no turn
        {"+28 does not hold it", 2, 0, 28, 1, 2},  // only its own column is tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(level->map, 0, sizeof level->map);
        const int p = cell(10, 5);
        fill_evil(&evil[0], p, 0);
        evil[0].dir = c.dir;
        evil[0].frame = 0;
        // The cell that should hold the enemy is the one floor in this map, so the case with +28
        // falls by one row.
        solid(p + c.floor_at);
        if (c.wall)
            solid(p + c.wall);
        proc_particles(emiter);
        EXPECT_EQ(evil[0].pos, p + c.want_delta);
        EXPECT_EQ(evil[0].dir, c.want_dir);
    }
}

// A living enemy cycles through images 0 to 4. A hit one starts at 5 and gets one more image a
// pass; the pass that finds 7 empties the slot by setting it to -1, so 7 itself is still shown.
TEST_F(Play, EnemyWalkCycleAndDyingImages)
{
    floor();
    fill_evil(&evil[0], cell(10, STAND_ROW), 0);
    const int walk[] = {1, 2, 3, 4, 0, 1};
    for (int f : walk) {
        proc_particles(emiter);
        EXPECT_EQ(evil[0].frame, f);
    }
    evil[0].dead = 1;
    evil[0].frame = 5;
    proc_particles(emiter);
    EXPECT_EQ(evil[0].frame, 6);
    proc_particles(emiter);
    EXPECT_EQ(evil[0].frame, 7);
    EXPECT_EQ(evil[0].set, 0);
    proc_particles(emiter);
    EXPECT_EQ(evil[0].set, -1);
}

// Enemies are handled in slot order, and a slot that empties ends the pass. Slots 0 to 2 have
// moved by then, while 4 and 5 keep image 0 and their cell until the next tick.
TEST_F(Play, VanishingEnemyInSlotThreeEndsThePass)
{
    for (int i = 0; i < 6; i++)
        fill_evil(&evil[i], cell(10 + 3 * i, 2), 0);  // in open air, all falling
    evil[3].dead = 1;
    evil[3].frame = 7;
    proc_particles(emiter);
    EXPECT_EQ(evil[3].set, -1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(evil[i].frame, 1) << i;
    for (int i = 4; i < 6; i++) {
        EXPECT_EQ(evil[i].frame, 0) << i;
        EXPECT_EQ(evil[i].pos, cell(10 + 3 * i, 2)) << i;
    }
    proc_particles(emiter);
    EXPECT_EQ(evil[4].frame, 1) << "moves again in the next tick";
}

// The corners (200, 200) and (210, 230) overlap for 32 x 64 figures. The contact calls hero_die,
// which rebuilds the enemy table during the pass, so the loop has to stop there. Enemy 5 hangs in
// open air and would have dropped a row had the loop gone on.
TEST_F(Play, HeroContactKillsAndEndsThePass)
{
    level->hero_start = cell(2, STAND_ROW);
    level->evil_start[2] = cell(12, STAND_ROW);
    level->evil_start[5] = cell(40, 2);
    build_evil(level);
    offset = 48;
    hero.x = 200;
    hero.y = 200;
    evil[2].x = 210;
    evil[2].y = 230;
    emiter[0] = {0, 0, 1, 500, 1};
    proc_particles(emiter);
    EXPECT_EQ(lives, 9);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(hero.pos, level->hero_start);
    EXPECT_EQ(emiter[0].busy, 0);
    EXPECT_EQ(evil[5].pos, cell(40, 2)) << "the rebuilt table is not moved in the same pass";
    // A rebuilt enemy has no corner until a frame draws it, so the same contact can't cost a
    // second life in the next tick.
    EXPECT_EQ(evil[2].x, 0);
    EXPECT_EQ(jump_ok, 1);
}

TEST_F(Play, UndrawnHeroOrEnemyTakesNoPartInContact)
{
    fill_evil(&evil[0], cell(12, STAND_ROW), 0);
    floor();
    hero.x = 0;
    hero.y = 200;
    // With its corner at x 5 the enemy would overlap a hero at x 0, but x 0 marks the hero as not
    // drawn, so no life is lost.
    evil[0].x = 5;
    evil[0].y = 200;
    proc_particles(emiter);
    EXPECT_EQ(lives, 10);
    hero.x = 200;
    evil[0].x = 0;
    evil[0].y = 0;
    proc_particles(emiter);
    EXPECT_EQ(lives, 10);
}

// The enemy covers x 200 to 231 and y 200 to 263, and both 8 x 8 bullets lie within. The first hit
// sets dead and image 5, but the second bullet is still tested in that pass: each is used up and
// scores 1.
TEST_F(Play, TwoBulletsOnOneEnemyScoreTwo)
{
    floor();
    fill_evil(&evil[0], cell(12, STAND_ROW), 0);
    evil[0].x = 200;
    evil[0].y = 200;
    emiter[0] = {205, 210, 1, 2000, 1};
    emiter[1] = {210, 220, 1, 3000, 0};
    emiter[2] = {400, 400, 1, 4000, 1};  // elsewhere on screen
    proc_particles(emiter);
    EXPECT_EQ(score, 2);
    EXPECT_EQ(emiter[0].busy, 0);
    EXPECT_EQ(emiter[1].busy, 0);
    EXPECT_EQ(emiter[2].busy, 1);
    EXPECT_EQ(evil[0].dead, 1);
    EXPECT_EQ(evil[0].frame, 5);
}

// An item kind far too big stops the score at the largest int; the hits after it must
// keep it there rather than wrap it round to the smallest.
TEST_F(Play, ScoreStaysAtTheLargestIntThroughItemsAndHits)
{
    floor();
    // An item is worth ten times its kind. INT_MAX - 5 plus 10 would overflow and stops at
    // INT_MAX, where further hits leave it. The lower end is held the same way: kind INT_MIN gives
    // INT_MIN, and one hit makes it INT_MIN + 1.
    const struct {
        int start;
        int kind;  // collected first; 0 collects nothing
        int hits;  // bullets on the enemy afterwards
        int want;
    } cases[] = {
        {0, INT_MAX, 2, INT_MAX},
        {INT_MAX - 5, 1, 2, INT_MAX},
        {INT_MAX - 1, 0, 1, INT_MAX},
        {INT_MAX - 1, 0, 2, INT_MAX},
        {0, INT_MIN, 1, INT_MIN + 1},
        {5, 0, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        score = c.start;
        if (c.kind)
            collect_item(c.kind);
        // The enemy is filled afresh for each case because the hits of the case before left it
        // dead.
        fill_evil(&evil[0], cell(12, STAND_ROW), 0);
        evil[0].x = 200;
        evil[0].y = 200;
        for (int j = 0; j < c.hits; j++)
            emiter[j] = {205 + j, 210, 1, 2000 + j, 1};
        proc_particles(emiter);
        EXPECT_EQ(score, c.want);
        memset(emiter, 0, sizeof emiter);
    }
}

// The enemy at x 630 is 32 wide and would overlap the bullet, but the bullet's corner at 640 is
// the first column past the 640-pixel screen, so there is no hit and it stays in flight.
TEST_F(Play, BulletTestNeedsBothCornersOnScreen)
{
    floor();
    fill_evil(&evil[0], cell(12, STAND_ROW), 0);
    evil[0].x = 630;
    evil[0].y = 470;
    emiter[0] = {640, 471, 1, 2000, 1};
    proc_particles(emiter);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(emiter[0].busy, 1);
}

// ---------------------------------------------------------------------------------------
// Items

TEST_F(Play, ItemReachTable)
{
    struct Case {
        int delta;  // item cell minus H
        int taken;
    };
    const Case cases[] = {
        {0, 1},    // H itself
        {3, 1},    // three rows below, own column
        {4, 0},    // four rows below
        {-3, 1},   // three rows above
        {-4, 0},   // four above
        {24, 1},   // right column, row 0
        {27, 1},   // right column, row 3
        {28, 0},   // right column, row 4
        {23, 0},   // right column, row -1
        {-24, 1},  // left column, H's row
        {-27, 1},  // left column, three rows above
        {-21, 0},  // left column, three rows below
        {-28, 0},  // left column, four above
        {48, 0},   // two columns right
    };
    // Item cells are map cells, so the scrolled view checks that the offset is counted: H is 48 +
    // 130 = 178, and an item at 130 would not be in reach.
    offset = 48;
    hero.pos = cell(5, 10);
    const int h = offset + hero.pos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        score = 0;
        level->items[7] = {h + c.delta, 5};
        proc_collect();
        EXPECT_EQ(score, c.taken ? 50 : 0);
        EXPECT_EQ(level->items[7].type, c.taken ? 0 : 5);
        // Taking an item zeroes both fields, so a slot's pos can't be used to find out later where
        // the item was.
        EXPECT_EQ(level->items[7].pos, c.taken ? 0 : h + c.delta);
    }
}

// Slot order decides, not distance. The item in slot 4 goes first for 30 although slot 9's is
// nearer, and the next call adds 20 for a total of 50.
TEST_F(Play, OneItemATickLowestIndexFirst)
{
    const int h = hero.pos;
    level->items[9] = {h + 1, 2};
    level->items[4] = {h + 25, 3};
    proc_collect();
    EXPECT_EQ(score, 30);
    EXPECT_EQ(level->items[9].type, 2);
    proc_collect();
    EXPECT_EQ(score, 50);
    EXPECT_EQ(level->items[9].type, 0);
}

TEST_F(Play, DeathResetsTheFlagsAndKeepsTheLook)
{
    level->hero_start = cell(2, 5);
    offset = 96;
    hero = {cell(9, STAND_ROW), 300, 200, 6, 0};
    hero_ani = 1;
    shoot_ani = 1;
    jump = 5;
    jump_ok = 0;
    score = 12;
    emiter[3] = {100, 200, 1, 500, 1};
    // A slot that isn't busy but still holds old values. It shows that the death clears the whole
    // pool, not just the bullets in flight.
    emiter[9] = {7, 8, 0, 9, 2};
    hero_die();
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(hero.pos, cell(2, 5));
    EXPECT_EQ(hero.frame, 6);
    EXPECT_EQ(hero.dir, 0);
    EXPECT_EQ(hero_ani, 0);
    EXPECT_EQ(shoot_ani, 0);
    EXPECT_EQ(jump, 0);
    EXPECT_EQ(jump_ok, 1);
    EXPECT_EQ(score, 12);
    EXPECT_EQ(lives, 9);
    const _Emiter zero[EMITER_SLOTS] = {};
    EXPECT_EQ(memcmp(emiter, zero, sizeof zero), 0) << "every field of every slot";
}

// The contact comes after the input and before the fall. The held key has already made its step
// and set hero_ani; the death then resets both, and the fall moves the hero from the start cell 53
// to 54.
TEST_F(Play, TickGoesOnFromTheDeathsState)
{
    level->hero_start = cell(2, 5);  // in open air
    level->evil_start[0] = cell(12, 2);
    build_evil(level);
    press(SDLK_RIGHT, 1);
    hero.x = 200;
    hero.y = 200;
    evil[0].x = 210;
    evil[0].y = 210;
    tick();
    EXPECT_EQ(lives, 9);
    EXPECT_EQ(hero.pos, cell(2, 5) + 1) << "the fall is made from the start cell";
    EXPECT_EQ(hero.frame, HERO_FRAME_JUMP);
    EXPECT_EQ(hero_ani, 0);
}

// A slot of type 0 at the hero's own cell must not count as the one item a tick may take, or the
// item in slot 1 would be left.
TEST_F(Play, EmptyItemSlotIsSkipped)
{
    const int h = hero.pos;
    level->items[0] = {h, 0};
    level->items[1] = {h, 2};
    proc_collect();
    EXPECT_EQ(score, 20);
    EXPECT_EQ(level->items[0].pos, h) << "an empty slot is left alone";
    EXPECT_EQ(level->items[1].type, 0);
}

TEST_F(Play, DeathKeepsTakenItemsAndBringsEveryEnemyBack)
{
    level->evil_start[0] = cell(20, STAND_ROW);
    level->hero_start = cell(1, STAND_ROW);
    build_evil(level);
    level->items[0] = {hero.pos, 1};
    proc_collect();
    // Stands for an enemy that has died and vanished; the death has to bring it back from the
    // level's starts.
    evil[0].set = -1;
    score = 77;
    hero_die();
    EXPECT_EQ(level->items[0].type, 0);
    EXPECT_EQ(evil[0].set, 0);
    EXPECT_EQ(evil[0].pos, cell(20, STAND_ROW));
    EXPECT_EQ(score, 77);
    EXPECT_EQ(lives, 9);
}

// ---------------------------------------------------------------------------------------
// The end of a frame: exit and game over

TEST_F(Play, ExitTileUnderTheHerosTopLeftCellEndsTheLevel)
{
    std::string path = std::string(BD_TMP) + "/play_exit.grd";
    // The path has to fit the game's buffer for it; a build directory that is too long skips the
    // test rather than failing it.
    if (const std::string why = test_util::level_path_too_long(path); !why.empty())
        GTEST_SKIP() << why;
    _Level next;
    memset(&next, 0, sizeof next);
    snprintf(next.name, sizeof next.name, "next level");
    // A level file is the plain bytes of the record, so the struct is written as it stands, after
    // the memset has given every byte a value.
    ASSERT_TRUE(test_util::write_file(path, &next, sizeof next));
    // With custom_level set, the game loads the level named in custom_lvl when this one ends.
    custom_level = 1;
    snprintf(custom_lvl, sizeof custom_lvl, "%s", path.c_str());

    offset = 24;
    level->map[offset + hero.pos + 1].tile = EXIT_TILE;  // under the figure, not its corner
    level->map[offset + hero.pos + 24].tile = EXIT_TILE;
    frame();
    EXPECT_EQ(cur_scr, SCR_GAME);
    // The hero's exact map cell is what counts: offset + pos, the cell of his top-left corner. The
    // two exit tiles set above touch the figure as well, yet left the screen at SCR_GAME.
    level->map[offset + hero.pos].tile = EXIT_TILE;
    frame();
    EXPECT_EQ(cur_scr, SCR_ENTER);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level_name(level), "next level");
    EXPECT_EQ(offset, 0);
}

// The game goes on at 0 lives and ends at -1. hero_die only counts down; the frame after it
// switches to the menu and sets lives and score for a new game.
TEST_F(Play, DeathWithNoLivesLeftEndsTheGameAtTheFrameEnd)
{
    lives = 0;
    frame();
    EXPECT_EQ(cur_scr, SCR_GAME) << "0 lives still plays";
    hero_die();
    EXPECT_EQ(lives, -1);
    EXPECT_EQ(cur_scr, SCR_GAME);
    frame();
    EXPECT_EQ(cur_scr, SCR_MENU);
    EXPECT_EQ(lives, 10);
    EXPECT_EQ(score, 0);
}

// Both ends fall due in one frame, and the order shows in the result: the exit has loaded the next
// level, then game over replaces its screen with the menu and resets score and lives.
TEST_F(Play, ExitAndGameOverInOneFrame)
{
    std::string path = std::string(BD_TMP) + "/play_exit_over.grd";
    if (const std::string why = test_util::level_path_too_long(path); !why.empty())
        GTEST_SKIP() << why;
    _Level next;
    memset(&next, 0, sizeof next);
    snprintf(next.name, sizeof next.name, "first level");
    ASSERT_TRUE(test_util::write_file(path, &next, sizeof next));
    custom_level = 1;
    snprintf(custom_lvl, sizeof custom_lvl, "%s", path.c_str());
    level->map[hero.pos].tile = EXIT_TILE;
    lives = -1;
    score = 33;
    frame();
    EXPECT_EQ(cur_scr, SCR_MENU) << "the level ends, then the game";
    EXPECT_EQ(lives, 10);
    EXPECT_EQ(score, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level_name(level), "first level");
}

TEST_F(Play, NoLevelMakesTheTickDoNothing)
{
    release_level(level);
    // Cleared after the release, so that neither the tick nor TearDown meets a pointer to a
    // released level.
    level = nullptr;
    const _Hero before = hero;
    press(SDLK_RIGHT, 1);
    EXPECT_EQ(proccess_game(PLAY_TICK_MS), 75u);
    EXPECT_EQ(memcmp(&before, &hero, sizeof hero), 0);
    render_map(screen, nullptr);
    EXPECT_EQ(pixel(300, 300), SDL_MapRGB(screen->format, 90, 90, 90)) << "background only";
    EXPECT_EQ(pixel(30, 20), 0u) << "the score line's strip";
}

// ---------------------------------------------------------------------------------------
// The map view

TEST_F(Play, DrawingOrderInOneCell)
{
    // Sprites of shrinking size at one corner: each later one covers the top-left of the
    // one before, which still shows in the ring outside it.
    SDL_Surface* hero_img = image(48, 48, 250, 0, 0);
    SDL_Surface* bullet_img = image(44, 44, 0, 250, 0);
    SDL_Surface* e0_img = image(40, 40, 0, 0, 250);
    SDL_Surface* i0_img = image(36, 36, 250, 250, 0);
    SDL_Surface* e1_img = image(32, 32, 0, 250, 250);
    SDL_Surface* i1_img = image(28, 28, 250, 0, 250);
    // The remaining frames of the set are null. Both enemies are at image 0, so no other entry is
    // read.
    SDL_Surface* set_a[EVIL_SET_FRAMES] = {e0_img};
    SDL_Surface* set_b[EVIL_SET_FRAMES] = {e1_img};
    hgfx[0] = hero_img;
    particles[0] = bullet_img;
    collect[1] = i0_img;
    collect[2] = i1_img;
    offset = 24;
    // The hero is placed by view cell j and the others by map cell m = j + 24; with the view
    // scrolled one column, both mean the same place on screen.
    const int j = cell(4, 5);
    const int m = offset + j;
    hero.pos = j;
    rls_particle(emiter, m, 1, 1);
    rls_particle(emiter, m, 1, 0);
    evil[0] = {m, 0, 0, 0, 1, 0, 0, set_a};
    evil[1] = {m, 0, 0, 0, 1, 0, 0, set_b};
    level->items[0] = {m, 1};
    level->items[1] = {m, 2};
    frame();
    const int x = VIEW_X + 16 * 4, y = VIEW_Y + 16 * 5;
    // The sizes go down by four from 48 to 28, so each probe lies in the ring that just one sprite
    // leaves uncovered. Pixel 46 is inside the hero's 48 but outside the bullet's 44. Read
    // inwards, the order is hero, bullets, enemy 0, item 0, enemy 1, item 1.
    EXPECT_EQ(pixel(x + 46, y + 46), colour_of(hero_img));
    EXPECT_EQ(pixel(x + 42, y + 42), colour_of(bullet_img));
    EXPECT_EQ(pixel(x + 38, y + 38), colour_of(e0_img));
    EXPECT_EQ(pixel(x + 34, y + 34), colour_of(i0_img));
    EXPECT_EQ(pixel(x + 30, y + 30), colour_of(e1_img));
    EXPECT_EQ(pixel(x + 1, y + 1), colour_of(i1_img));
    EXPECT_EQ(hero.x, x);
    EXPECT_EQ(hero.y, y);
    EXPECT_EQ(emiter[1].x, x);
    EXPECT_EQ(evil[1].y, y);
}

// Sprites are drawn cell by cell, so the cell decides before the kind or slot does. The enemy's
// 40-pixel image reaches down over row 6, and the item of that row covers it there.
TEST_F(Play, LaterCellCoversAnEarlierOne)
{
    SDL_Surface* big = image(40, 40, 250, 0, 0);
    SDL_Surface* set_a[EVIL_SET_FRAMES] = {big};
    evil[0] = {cell(4, 5), 0, 0, 0, 1, 0, 0, set_a};
    level->items[0] = {cell(4, 6), 3};  // one row below: drawn later, on top
    hero.pos = 700;
    frame();
    EXPECT_EQ(pixel(VIEW_X + 64 + 2, VIEW_Y + 96 + 2), colour_of(collect[3]));
}

TEST_F(Play, LeftFacingHeroAndEnemyAreMirroredBlocks)
{
    SDL_Surface* h = image(FIGURE_W, FIGURE_H, 250, 0, 0);
    SDL_Rect first = {0, 0, 1, FIGURE_H};
    // The blue column marks where the image's left edge ends up, and the green row below marks its
    // bottom. Green is filled second, so the shared corner is green.
    SDL_FillRect(h, &first, SDL_MapRGB(h->format, 0, 0, 250));
    SDL_Rect bottom = {0, FIGURE_H - 1, FIGURE_W, 1};
    SDL_FillRect(h, &bottom, SDL_MapRGB(h->format, 0, 250, 0));
    SDL_Surface* set_a[EVIL_SET_FRAMES] = {h};
    hgfx[0] = h;
    hero.pos = cell(2, 2);
    hero.dir = 0;
    evil[0] = {cell(10, 2), 0, 0, 0, 0, 0, 0, set_a};
    frame();
    const Uint32 back = SDL_MapRGB(screen->format, 90, 90, 90);
    gfx[0] = nullptr;
    const Uint32 blue = SDL_MapRGB(screen->format, 0, 0, 250);
    const Uint32 green = SDL_MapRGB(screen->format, 0, 250, 0);
    const int hx = VIEW_X + 32, hy = VIEW_Y + 32;
    // A 32-wide image is mirrored into 31 columns: image column 0 lands at 30, and the last image
    // column isn't shown. So the figure's right edge, 31, isn't blue.
    EXPECT_EQ(pixel(hx + 30, hy + 10), blue) << "the image's first column at the right";
    EXPECT_NE(pixel(hx + 31, hy + 10), blue);
    EXPECT_NE(pixel(hx + 5, hy + 63), green) << "the hero loses its last row";
    const int ex = VIEW_X + 160, ey = VIEW_Y + 32;
    EXPECT_EQ(pixel(ex + 30, ey + 10), blue);
    EXPECT_NE(pixel(ex + 31, ey + 10), blue);
    EXPECT_EQ(pixel(ex + 5, ey + 63), green) << "an enemy keeps all its rows";
    (void)back;
}

TEST_F(Play, SpritesShowTheirCurrentImageWithWhiteLeftOut)
{
    // Each sprite's current image is all white and every other image of it red: the
    // tile below must show through wherever the sprite lies.
    SDL_Surface* red = image(FIGURE_W, FIGURE_H, 255, 0, 0);
    for (const SpriteCase& c : sprite_cases) {
        SCOPED_TRACE(c.name);
        // Drawing sets the colour key on the surface, so each case needs a fresh white image; a
        // reused one would arrive with its key already set.
        SDL_Surface* white = image(FIGURE_W, FIGURE_H, 255, 255, 255);  // no key yet
        SDL_Surface* set_a[EVIL_SET_FRAMES] = {red, red, red, red, red};
        // Undoes what the case before put into hgfx[2], as well as into the bullet and item slots
        // below.
        for (int i = 0; i < 9; i++)
            hgfx[i] = red;
        particles[0] = red;
        for (int i = 1; i < 8; i++)
            collect[i] = red;
        place_only(c, white, set_a);
        frame();
        EXPECT_EQ(pixel(ONLY_X, ONLY_Y), colour_of(gfx[0]));
    }
}

// Every sprite is keyed with white as its own picture maps it, drawn whole or mirrored: a
// 16-bit, 15-bit, palettized or 32-bit sprite's white is not the screen's. A palette
// without white keeps its lightest colour.
TEST_F(Play, SpritesAreKeyedWithTheirOwnWhiteInEveryFormat)
{
    using namespace test_util;
    for (const picture_format_name& pf : picture_formats) {
        for (const SpriteCase& c : sprite_cases) {
            SCOPED_TRACE(std::string(pf.name) + ", " + c.name);
            SDL_Surface* white = picture_as(pf.format, FIGURE_W, FIGURE_H, 255, 255, 255);
            // picture_as doesn't record its surface, so it is handed to made here for TearDown to
            // free.
            made.push_back(white);
            SDL_Surface* set_a[EVIL_SET_FRAMES] = {};
            place_only(c, white, set_a);
            frame();
            const Uint32 want = pf.format == PIC_PAL8_NO_WHITE ? SDL_MapRGB(screen->format, 250, 250, 250)
                                                               : colour_of(gfx[0]);
            EXPECT_EQ(pixel(ONLY_X, ONLY_Y), want);
        }
    }
}

TEST_F(Play, WalkCycleRunsOneStepAFrame)
{
    jump_ok = 1;
    hero_ani = 1;
    // Brings the cycle to image 0 whatever it started at: one frame moves off it, and at most
    // three more come round again, as the walk has images 0 to 3.
    for (int i = 0; i < 4 && hero.frame != 0; i++)
        frame();
    frame();
    for (int i = 0; i < 3 && hero.frame != 0; i++)
        frame();
    ASSERT_EQ(hero.frame, 0);
    const int want[] = {1, 2, 3, 0, 1};
    for (int f : want) {
        frame();
        EXPECT_EQ(hero.frame, f);
    }
    hero_ani = 0;
    hero.frame = 7;
    frame();
    EXPECT_EQ(hero.frame, 7) << "no walk, no change";
}

// A hero outside the view gets the corner 0, 0, which the contact test takes as not drawn. Bullets
// differ: theirs keep the old corner. The 99 shows that the frame really writes the zeros.
TEST_F(Play, HeroOutsideTheViewIsNotDrawn)
{
    const int places[] = {-1, VIEW_CELLS, INT_MAX, INT_MIN};
    for (int p : places) {
        hero.pos = p;
        hero.x = hero.y = 99;
        frame();
        EXPECT_EQ(hero.x, 0) << p;
        EXPECT_EQ(hero.y, 0) << p;
    }
}

TEST_F(Play, TilesWithoutAnImageShowTheBackground)
{
    const Uint32 back = SDL_MapRGB(screen->format, 90, 90, 90);
    // Images exist for tiles 0 to 14, so 15 is the first without one; -1 and INT_MAX would index
    // far outside the table if they weren't refused.
    const int tiles[] = {3, 15, 16, -1, INT_MAX, EXIT_TILE};
    hero.pos = cell(20, 10);
    for (int k = 0; k < 6; k++)
        level->map[cell(k, 0)].tile = tiles[k];
    frame();
    EXPECT_EQ(pixel(VIEW_X + 1, VIEW_Y + 1), colour_of(gfx[3]));
    for (int k = 1; k < 4; k++)
        EXPECT_EQ(pixel(VIEW_X + 16 * k + 1, VIEW_Y + 1), back) << tiles[k];
    EXPECT_EQ(pixel(VIEW_X + 16 * 5 + 1, VIEW_Y + 1), colour_of(gfx[EXIT_TILE]));
    // One column past the limit, view column 29, row 7 is map cell 7999, the last one, and row 8
    // is 8000. The view then holds cells that the map doesn't have, and they must be left as
    // background.
    offset = MAX_OFFSET + 24;  // past the map's end: nothing for the missing cells
    frame();
    EXPECT_EQ(pixel(VIEW_X + 16 * 29 + 1, VIEW_Y + 16 * 7 + 1), colour_of(gfx[0])) << "cell 7999";
    EXPECT_EQ(pixel(VIEW_X + 16 * 29 + 1, VIEW_Y + 16 * 8 + 1), back) << "cell 8000";
}

TEST_F(Play, MissingImagesDrawNothingAndGiveEmptyRectangles)
{
    memset(hgfx, 0, sizeof hgfx);
    particles[0] = nullptr;
    SDL_Surface* empty_set[EVIL_SET_FRAMES] = {};
    // Two ways of having no picture: a frame array full of nulls here, and no array at all for the
    // next enemy.
    evil[0] = {cell(8, 2), 0, 0, 0, 0, 0, 0, empty_set};
    evil[1] = {cell(9, 2), 0, 0, 0, 1, 0, 0, nullptr};
    level->items[0] = {cell(10, 2), 9};   // no such kind
    level->items[1] = {cell(11, 2), -3};
    rls_particle(emiter, cell(12, 2), 1, 1);
    frame();
    // The corners are recorded without an image too, at the cell's place: column 3 gives 3 * 16 =
    // 48 pixels from VIEW_X.
    EXPECT_EQ(hero.x, VIEW_X + 48);
    EXPECT_EQ(evil[0].x, VIEW_X + 128);
    EXPECT_EQ(evil[1].x, VIEW_X + 144);
    EXPECT_EQ(emiter[0].x, VIEW_X + 192);
    const Uint32 back = SDL_MapRGB(screen->format, 90, 90, 90);
    // Without the tile image the background shows through, so anything drawn for these sprites
    // would stand out.
    gfx[0] = nullptr;
    frame();
    for (int k = 3; k < 13; k++)
        EXPECT_EQ(pixel(VIEW_X + 16 * k + 4, VIEW_Y + 32 + 4), back) << k;
    // Rectangles of 0 x 0 pixels: nothing is hit and the hero is not touched.
    evil[0].x = hero.x;
    // The corners now coincide, so only the empty size of the missing image keeps them from
    // touching.
    evil[0].y = hero.y;
    proc_particles(emiter);
    EXPECT_EQ(evil[0].dead, 0);
}

TEST_F(Play, ScoreLineTakesGreenThenRedFromRand)
{
    SDL_Font* saved_font = font;
    SDL_Font* saved_cfont = cfont;
    font = SDL_InitFont(BD_GAME_DIR "/font/system.mxf");
    cfont = SDL_InitFont(BD_GAME_DIR "/font/e.mxf");
    ASSERT_NE(cfont, nullptr);
    ASSERT_NE(font, nullptr);
    snprintf(level->name, sizeof level->name, "Hollow");
    srand(42);
    // Two statements fix the order of the calls, green first and then red. The same seed is set
    // again before the frame, which must draw the same two numbers in that order; another rand()
    // before them would change the colour.
    const int green = rand() % 255;
    const int red = rand() % 255;
    srand(42);
    frame();
    const Uint32 want = SDL_MapRGB(screen->format, static_cast<Uint8>(red), static_cast<Uint8>(green), 255);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    int score_ink = 0, other = 0, name_ink = 0;
    for (int y = 15; y < 45; y++)
        for (int x = 25; x < 615; x++) {
            const Uint32 p = pixel(x, y);
            if (p == 0)
                continue;
            // From x 350 on, any ink must have the random score colour, and left of that any must
            // be the name's white. All else is counted in other, which has to stay 0.
            if (x >= 350)
                (p == want ? score_ink : other)++;
            else
                (p == white ? name_ink : other)++;
        }
    EXPECT_GT(score_ink, 0);
    EXPECT_GT(name_ink, 0);
    EXPECT_EQ(other, 0);
    SDL_FreeFont(font);
    SDL_FreeFont(cfont);
    font = saved_font;
    cfont = saved_cfont;
}

// ---------------------------------------------------------------------------------------
// A long random run over a hostile level: no read may leave the records, no index may go
// out of range, the hero and the view stay where the rules keep them.

TEST_F(Play, RandomRunOverAHostileLevel)
{
    // Values at the edges of the rules: 7975 and 7976 around a bullet's last step, 7999 and 8000
    // around the map's end. INT_MAX - 3 overflows when 4 is added for the cell underfoot, and
    // INT_MIN + 20 when 24 is taken off for a step left.
    const int odd_cells[] = {0, 1, -1, -24, -48, 23, 24, 719, 720, 7975, 7976, 7999, 8000, 8051,
                             INT_MAX, INT_MIN, INT_MAX - 3, INT_MIN + 20};
    const int odd_tiles[] = {-1, 0, 14, 15, 16, 1000, INT_MIN, INT_MAX};
    const int n_cells = sizeof odd_cells / sizeof odd_cells[0];
    const int n_tiles = sizeof odd_tiles / sizeof odd_tiles[0];
    const int keys[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_a, SDLK_s};
    std::string path = std::string(BD_TMP) + "/play_hostile.grd";
    if (const std::string why = test_util::level_path_too_long(path); !why.empty())
        GTEST_SKIP() << why;
    custom_level = 1;
    snprintf(custom_lvl, sizeof custom_lvl, "%s", path.c_str());
    // Each round starts the hero at another odd cell. The seed depends on the round alone, so a
    // failing round gives the same sequence again.
    for (int round = 0; round < n_cells; round++) {
        srand(static_cast<unsigned>(round) + 1);
        memset(level, 0, sizeof *level);
        memset(level->name, 'x', sizeof level->name);  // no NUL at all
        for (int n = 0; n < MAP_CELLS; n++) {
            // About a quarter of the cells block, with any value from 1 to 255, since every
            // non-zero value counts as solid.
            level->map[n].solid = static_cast<Uint8>(rand() % 4 == 0 ? 1 + rand() % 255 : 0);
            level->map[n].tile = rand() % 3 ? rand() % 16 : odd_tiles[rand() % n_tiles];
        }
        for (int i = 0; i < EVIL_SLOTS; i++)
            level->evil_start[i] = rand() % 2 ? rand() % MAP_CELLS : odd_cells[rand() % n_cells];
        for (int i = 0; i < ITEM_SLOTS; i++)
            level->items[i] = {rand() % 2 ? rand() % 800 : odd_cells[rand() % n_cells],
                               rand() % 2 ? 1 + rand() % 5 : odd_cells[rand() % n_cells]};
        level->hero_start = odd_cells[round];
        // The file holds this same level, so a hero who meets an exit tile gets the same starts
        // again and the checks below stay valid.
        ASSERT_TRUE(test_util::write_file(path, level, sizeof *level));
        hero.pos = level->hero_start;
        offset = 0;
        build_evil(level);
        for (int step = 0; step < 600; step++) {
            for (int k : keys)
                press(k, rand() % 3 == 0);
            // Ticks come in about half the steps, so frames also run several times between two
            // ticks, as they can when drawing is faster than the game's step.
            if (rand() % 2)
                tick();
            frame();
            if (rand() % 200 == 0)
                hero_die();
            // Refilled each step, so the random deaths never reach game over and the run stays in
            // play.
            lives = 5;
            ASSERT_NE(level, nullptr);
            ASSERT_GE(offset, 0);
            ASSERT_LE(offset, MAX_OFFSET);
            // The view moves by whole columns; an offset that isn't a multiple of 24 would shift
            // every row on screen.
            ASSERT_EQ(offset % COLUMN_CELLS, 0);
            // The sum is made in 64 bits because pos can be INT_MAX here, and adding an offset to
            // that would overflow an int.
            const long long h = static_cast<long long>(offset) + hero.pos;
            // A hero that starts off the map stays at its start until a fall or rise
            // brings it onto a free cell; once on the map only a death takes it back.
            const int on_map = h >= 0 && h < MAP_CELLS;
            ASSERT_TRUE(on_map || (offset == 0 && hero.pos == level->hero_start))
                << "round " << round << " step " << step << " pos " << hero.pos << " offset "
                << offset << " start " << level->hero_start;
            ASSERT_TRUE(hero.frame >= 0 && hero.frame <= HERO_FRAME_LAST);
            for (int i = 0; i < EVIL_SLOTS; i++) {
                const int start = level->evil_start[i];
                // Enemies whose start lies off the map are left out: an odd start such as INT_MAX
                // may remain where it is, so just those that began on the map are held to the
                // range.
                if (evil[i].set != -1 && start >= 0 && start < MAP_CELLS) {
                    ASSERT_TRUE(evil[i].pos >= -4 && evil[i].pos < MAP_CELLS) << i;
                }
            }
        }
    }
}

}  // namespace

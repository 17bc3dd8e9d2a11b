// fuzz_picture: BMP bytes loaded the way the game loads its pictures (load_picture: the
// header check, then SDL's reader), then drawn every way the game draws one, on screens of
// 16, 24 and 32 bits: in every image slot through a play frame (tiles, the keyed sprites,
// hero and grandmas mirrored), the intro, both menu pages and the credits (the mix, with and
// without its random nudge), the mirrored blit both ways past the screen's edges, and the
// pixels read with getpixel and written back with setpixel, which must leave the picture's
// bytes as they were. The credits and the mirrored blits, whose cost grows with the screen's
// area pixel by pixel, go to small screens of the same layouts, and so do the intro and the
// menu (pictures at fixed places, and text), and the play frames of a picture larger than a
// sprite; a sprite's play frames go to the game's size.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "blank.h"
#include "files.h"
#include "game.h"
#include "interface.h"
#include "level.h"

namespace {

constexpr int SCREENS = 3;
// The three screen layouts a display gives: 16-bit 565, 24-bit and 32-bit RGB.
const struct {
    int bits;
    Uint32 r, g, b;
} screen_formats[SCREENS] = {
    {16, 0xF800, 0x07E0, 0x001F},
    {24, 0xFF0000, 0x00FF00, 0x0000FF},
    {32, 0xFF0000, 0x00FF00, 0x0000FF},
};
constexpr int TILE_LIMIT = CELL_PIXELS * CELL_PIXELS;  // larger pictures are not used as
                                         // tiles: 720 whole blits of one a frame only cost time
constexpr int SPRITE_LIMIT = 64 * 64;    // larger pictures are drawn on the small screens only
constexpr int READ_LIMIT = 1 << 16;      // the read-back covers pictures up to this whole, and
                                         // the first and last rows of larger ones
// The small screens: larger than the game's sprites and smaller than its big pictures, so
// the mix and the mirrored blits meet pictures smaller and larger than the screen.
constexpr int SMALL_W = 32;
constexpr int SMALL_H = 24;
constexpr int HERO_CELL = 5 * COLUMN_CELLS + 10;

SDL_Surface* screens[SCREENS];
SDL_Surface* small_screens[SCREENS];
SDL_Surface* blank;
_Level* arena;
char path[64];

// A level whose view holds a bit of everything: tiles of every number and some without an
// image, grandmas facing both ways (one dying), items, and bullets in flight.
void make_arena()
{
    arena = static_cast<_Level*>(calloc(1, sizeof(_Level)));
    if (!arena)
        return;
    for (int n = 0; n < VIEW_CELLS; n++)
        arena->map[n].tile = n % 19 == 0 ? 17 : n % 14;  // never the exit
    for (int i = 0; i < 6; i++) {
        arena->evil_start[i] = 3 + i * 5 * COLUMN_CELLS + (i % 4) * 5;
        arena->items[i] = {2 * COLUMN_CELLS + i * 4 * COLUMN_CELLS + 11, 1 + i % 5};
    }
    arena->evil_start[6] = VIEW_CELLS - 2;  // the lowest row: sprites hang below the view
}

// Everything in view, facing dir; the hero and every grandma get drawn this frame.
void set_scene(int dir)
{
    build_evil(arena);
    for (int i = 0; i < EVIL_SLOTS; i++)
        if (evil[i].set != -1) {
            evil[i].dir = (i + dir) % 2;
            evil[i].frame = i % 8;
            evil[i].dead = evil[i].frame > 4;
        }
    hero = {HERO_CELL, 0, 0, dir ? 2 : 6, dir};
    offset = 0;
    hero_ani = dir;
    shoot_ani = !dir;
    jump = 0;
    jump_ok = 1;
    init_particles(emiter);
    for (int k = 0; k < 4; k++)
        emiter[k] = {0, 0, 1, 100 + k * 3 * COLUMN_CELLS + k, k % 2};
}

void fill_slots(SDL_Surface* pic)
{
    const int tile_ok = pic && long(pic->w) * pic->h <= TILE_LIMIT;
    for (SDL_Surface*& s : gfx)
        s = tile_ok ? pic : nullptr;
    for (int i = 0; i < 9; i++)
        hgfx[i] = pic;
    for (int i = 0; i < 10; i++)
        evil_gfx[i] = pic;
    for (SDL_Surface*& s : collect)
        s = pic;
    particles[0] = bg[0] = crest = logo = pic;
}

void read_row(SDL_Surface* pic, void* p, int y)
{
    const Uint8 bpp = pic->format->BitsPerPixel;
    for (int x = 0; x < pic->w; x++) {
        SDL_Color c;
        const Uint32 v = getpixel(pic, x, y, bpp, pic->pitch, &c);
        setpixel(p, Uint32(x), Uint32(y), v, bpp, pic->pitch);
    }
}

// getpixel then setpixel of the same value, over the whole picture (or its first and last
// rows, whole, for a large one), changes no byte.
void read_back(SDL_Surface* pic)
{
    void* p = lock(pic);
    if (p) {
        const size_t bytes = size_t(pic->pitch) * pic->h;
        std::vector<Uint8> before(static_cast<Uint8*>(p), static_cast<Uint8*>(p) + bytes);
        if (long(pic->w) * pic->h <= READ_LIMIT) {
            for (int y = 0; y < pic->h; y++)
                read_row(pic, p, y);
        } else {
            read_row(pic, p, 0);
            read_row(pic, p, pic->h - 1);
        }
        if (memcmp(before.data(), p, bytes) != 0)
            __builtin_trap();
    }
    unlock(pic);
}

// The mirrored blit onto the screen and back onto the picture, at corners past every edge,
// with blocks smaller and larger than the picture.
void mirror_both_ways(SDL_Surface* pic, SDL_Surface* screen)
{
    // Each way keyed with the source's own white, as the game keys a sprite.
    Uint32 pic_key, screen_key;
    white_key(pic, &pic_key);
    white_key(screen, &screen_key);
    const int w = pic->w, h = pic->h;
    const struct {
        int x, y, bw, bh;
    } places[] = {
        {0, 0, w, h},
        {-w / 2, -h / 2, w, h},
        {screen->w - w / 2, screen->h - h / 2, w, h},
        {7, 9, w + 7, h + 3},
        {screen->w - 1, 3, w - 1, 1},
        {-30000, 30000, 65535, 65535},
    };
    for (const auto& pl : places) {
        SDL_Rect s = {Sint16(pl.x), Sint16(pl.y), Uint16(pl.bw), Uint16(pl.bh)};
        SDL_Rect d = {Sint16(pl.x), Sint16(pl.y), 0, 0};
        SDL_ReverseBlt(pic, &s, screen, &d, pic_key);
        SDL_ReverseBlt(screen, &s, pic, &d, screen_key);
    }
}

int setup()
{
    snprintf(path, sizeof path, "/tmp/fuzz_picture_%d.bmp", int(getpid()));
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 0;
    for (int i = 0; i < SCREENS; i++) {
        const auto& f = screen_formats[i];
        screens[i] = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, f.bits, f.r, f.g, f.b, 0);
        small_screens[i] = SDL_CreateRGBSurface(SDL_SWSURFACE, SMALL_W, SMALL_H, f.bits, f.r, f.g, f.b, 0);
        if (!screens[i] || !small_screens[i])
            return 0;
    }
    blank = make_blank(screens[0]);
    if (!blank)
        return 0;
    make_arena();
    return arena != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int ready = setup();
    if (!ready)
        __builtin_trap();
    FILE* f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    // The game's one way to load a picture: a regular file, its header checked, then SDL.
    SDL_Surface* pic = load_picture(get_path("D:\\", path));
    remove(path);
    if (!pic)
        return 0;
    read_back(pic);
    fill_slots(pic);
    game_reset();
    lives = 3;
    const int sprite = long(pic->w) * pic->h <= SPRITE_LIMIT;
    for (int i = 0; i < SCREENS; i++) {
        SDL_Surface* screen = sprite ? screens[i] : small_screens[i];
        front = screen;
        // Grandmas face both ways in each frame; the hero faces right on the 24-bit screen.
        set_scene(i % 2);
        render_map(screen, arena);
        front = small_screens[i];
        render_enter_level();
        shown_logo = 1;
        for (menu_level = 0; menu_level < 2; menu_level++)
            render_start();
        menu_level = 0;
        // Credits frames from the first weight, which nudges its pixels at random, and the
        // next, which does not. The 32-bit screen's mix builds a table of 65536 entries a
        // frame: it gets one frame, the first weight's when the picture's width is odd.
        screens_reset();
        cur_scr = SCR_CREDITS;
        if (screen_formats[i].bits == 32) {
            if (pic->w % 2 == 0) {
                front = blank;
                render_credits();
                front = small_screens[i];
            }
            render_credits();
        } else {
            render_credits();
            render_credits();
        }
        mirror_both_ways(pic, small_screens[i]);
    }
    front = screens[0];
    fill_slots(nullptr);
    SDL_FreeSurface(pic);
    return 0;
}

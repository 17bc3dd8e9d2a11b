// map.cpp: a picture of a whole level, every column, drawn with the game's own tiles and
// sprites where they start, with the hero's start, the exits and the checker's paths marked.
#include "lvlcheck.h"

#include <SDL.h>

#include <cstdlib>

#include "game.h"
#include "png.h"

namespace {

constexpr int MAP_COLUMNS = (MAP_CELLS + COLUMN_CELLS - 1) / COLUMN_CELLS;  // 334, the last partial
constexpr int MAP_W = MAP_COLUMNS * CELL_PIXELS;
constexpr int MAP_H = COLUMN_CELLS * CELL_PIXELS;
constexpr int VIEW_W = VIEW_COLUMNS * CELL_PIXELS;
constexpr int FIGURE_W = HERO_COLUMNS * CELL_PIXELS;
constexpr int FIGURE_H = HERO_ROWS * CELL_PIXELS;
constexpr int MARK = 2;                     // width of frames and path lines

struct Rgb {
    Uint8 r, g, b;
};

// None of these is the sprites' white, and none is a colour the shipped tiles use much.
const Rgb START_COLOUR = {0, 230, 64};    // frame round the hero's start
const Rgb EXIT_COLOUR = {255, 210, 0};    // frame round each exit cell
const Rgb PATH_COLOUR = {255, 0, 220};    // the shortest way to the exit
const Rgb FAULT_COLOUR = {230, 20, 20};   // the way into each fault

Uint32 colour(SDL_Surface* s, const Rgb& c)
{
    return SDL_MapRGB(s->format, c.r, c.g, c.b);
}

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint32 c)
{
    SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                  static_cast<Uint16>(h)};
    SDL_FillRect(s, &r, c);
}

void frame(SDL_Surface* s, int x, int y, int w, int h, Uint32 c)
{
    fill(s, x, y, w, MARK, c);
    fill(s, x, y + h - MARK, w, MARK, c);
    fill(s, x, y, MARK, h, c);
    fill(s, x + w - MARK, y, MARK, h, c);
}

void line(SDL_Surface* s, int x0, int y0, int x1, int y1, Uint32 c)
{
    int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int e = dx + dy;
    for (;;) {
        fill(s, x0 - MARK / 2, y0 - MARK / 2, MARK, MARK, c);
        if (x0 == x1 && y0 == y1)
            return;
        int e2 = 2 * e;
        if (e2 >= dy) {
            e += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            e += dx;
            y0 += sy;
        }
    }
}

int cell_x(long long n)
{
    return static_cast<int>(n / COLUMN_CELLS) * CELL_PIXELS;
}

int cell_y(long long n)
{
    return static_cast<int>(n % COLUMN_CELLS) * CELL_PIXELS;
}

// The hero's way as a line through the middle of its figure, tick by tick. A step through
// the end of a column shows as a jump across the map: that is the fault it marks.
void draw_trail(SDL_Surface* s, const std::vector<int>& cells, Uint32 c)
{
    for (size_t i = 0; i + 1 < cells.size(); i++)
        line(s, cell_x(cells[i]) + FIGURE_W / 2, cell_y(cells[i]) + FIGURE_H / 2,
             cell_x(cells[i + 1]) + FIGURE_W / 2, cell_y(cells[i + 1]) + FIGURE_H / 2, c);
    if (!cells.empty())
        fill(s, cell_x(cells.back()) + FIGURE_W / 2 - MARK, cell_y(cells.back()) + FIGURE_H / 2 - MARK,
             2 * MARK, 2 * MARK, c);
}

// Keyed as the map view keys it, so the game draws the same pictures alike after the map.
void draw_whole(SDL_Surface* img, SDL_Surface* s, int x, int y)
{
    key_white(img);
    SDL_Rect d = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(img->w),
                  static_cast<Uint16>(img->h)};
    SDL_UpperBlit(img, nullptr, s, &d);
}

// Where no tile is drawn the game shows its background picture through the view; the map
// shows it as a view at every thirtieth column would.
void draw_background(SDL_Surface* s)
{
    if (!bg[0])
        return;
    for (int x = 0; x < MAP_W; x += VIEW_W) {
        SDL_Rect from = {VIEW_X, VIEW_Y, VIEW_W, MAP_H};
        SDL_Rect to = {static_cast<Sint16>(x), 0, VIEW_W, MAP_H};
        SDL_UpperBlit(bg[0], &from, s, &to);
    }
}

void draw_tiles(SDL_Surface* s, const _Level* l)
{
    for (int n = 0; n < MAP_CELLS; n++) {
        int t = cell_tile(l, n);
        if (t < 0 || t >= TILE_SLOTS || !gfx[t])
            continue;
        SDL_Rect d = {static_cast<Sint16>(cell_x(n)), static_cast<Sint16>(cell_y(n)), CELL_PIXELS,
                      CELL_PIXELS};
        SDL_UpperBlit(gfx[t], nullptr, s, &d);
    }
}

// The sprites where a level starts, cell by cell in the map view's order (the hero, then
// enemy k and item k in turn): the hero facing right, every grandma facing left (the
// mirrored draw of its first 31 columns), the items of kinds 1 to 5 in turn by slot, since
// the game draws each item's kind afresh at every load.
void draw_sprites(SDL_Surface* s, const _Level* l)
{
    for (int n = 0; n < MAP_CELLS; n++) {
        int x = cell_x(n), y = cell_y(n);
        if (l->hero_start == n && hgfx[0])
            draw_whole(hgfx[0], s, x, y);
        for (int k = 0; k < EVIL_SLOTS; k++) {
            SDL_Surface* e = evil_gfx[0];
            if (l->evil_start[k] == n && n != 0 && e) {
                Uint32 key;
                white_key(e, &key);
                SDL_Rect from = {0, 0, static_cast<Uint16>(e->w - 1), static_cast<Uint16>(e->h)};
                SDL_Rect to = {static_cast<Sint16>(x), static_cast<Sint16>(y),
                               static_cast<Uint16>(e->w), static_cast<Uint16>(e->h)};
                SDL_ReverseBlt(e, &from, s, &to, key);
            }
            SDL_Surface* item = collect[1 + k % ITEM_KINDS];
            if (l->items[k].type != 0 && l->items[k].pos == n && item)
                draw_whole(item, s, x, y);
        }
    }
}

void draw_marks(SDL_Surface* s, const _Level* l)
{
    for (int n = 0; n < MAP_CELLS; n++)
        if (cell_tile(l, n) == EXIT_TILE)
            frame(s, cell_x(n), cell_y(n), CELL_PIXELS, CELL_PIXELS, colour(s, EXIT_COLOUR));
    if (l->hero_start >= 0 && l->hero_start < MAP_CELLS)
        frame(s, cell_x(l->hero_start), cell_y(l->hero_start), FIGURE_W, FIGURE_H,
              colour(s, START_COLOUR));
}

}  // namespace

int map_marks = 1;

int map_level(const _Level* l, const std::vector<int>& path, const std::vector<std::vector<int>>& faults,
              const char* png)
{
    // The screen's own format, so the map's pixels are the ones the map view shows.
    SDL_PixelFormat* f = front->format;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, MAP_W, MAP_H, f->BitsPerPixel, f->Rmask,
                                          f->Gmask, f->Bmask, 0);
    if (!s)
        return 0;
    SDL_FillRect(s, nullptr, 0);
    draw_background(s);
    draw_tiles(s, l);
    draw_sprites(s, l);
    if (map_marks) {
        draw_marks(s, l);
        for (const std::vector<int>& cells : faults)
            draw_trail(s, cells, colour(s, FAULT_COLOUR));
        draw_trail(s, path, colour(s, PATH_COLOUR));
    }
    int saved = png_write_surface(png, s);
    SDL_FreeSurface(s);
    return saved;
}

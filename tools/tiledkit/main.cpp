// main.cpp: tiledkit, the Tiled kit: draws the tilesets of the game's own pictures and writes
// the .tsx files, the object types and the Tiled project a level designer opens.
//
//   tiledkit DATA OUTDIR [--try SCRIPT BUILD [--folder DIR]]
//
// DATA is the built data tree (its pictures are loaded as the game loads them). OUTDIR gets
// brambledash-tiles.png/.tsx (the 16 tiles, each with its usual solid flag as the property
// "solid"), brambledash-figures.tsx with figures/*.png (the hero, a grandma facing left,
// the five item kinds, drawn with the game's blits, white see-through), brambledash-solid
// .png/.tsx (the marks of the solid layer), objecttypes.xml (the classes hero, grandma, item
// and their properties) and brambledash.tiled-project. With --try the project has a command
// (F5) that saves the map and runs SCRIPT on it with BUILD as its build, and its project panel
// lists DIR (the sources' levels) instead of the kit, whose maps of the shipped levels the
// build writes again; install/ gets the project without the command, listing the kit, for the
// installed game, which has no script to run.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include "tiled.h"
#include "assets.h"
#include "game.h"
#include "io.h"
#include "png.h"

namespace {

constexpr int DEPTH = 32;
constexpr int TILE = CELL_PIXELS;
constexpr int NO_PICTURE = TILE_SLOTS - 1;  // tile 15: shown as a grey check
constexpr Uint8 MARK_ALPHA = 110;           // the solid layer's marks let the tiles show
constexpr Uint8 EDGE_ALPHA = 230;

int failed;

void complain(const std::string& what)
{
    fprintf(stderr, "tiledkit: %s\n", what.c_str());
    failed = 1;
}

void write_text(const std::string& path, const std::string& text)
{
    std::string why;
    if (!io_write(path.c_str(), text.data(), text.size(), &why))
        complain(why);
}

void write_png(const std::string& path, SDL_Surface* s)
{
    if (!s || !png_write_surface(path.c_str(), s))
        failed = 1;
}

SDL_Surface* rgba_surface(int w, int h)
{
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
#else
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff);
#endif
}

SDL_Surface* screen_surface(int w, int h)
{
    SDL_PixelFormat* f = front->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
}

Uint32* pixel(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// The 16 tiles in one row, as the map view blits them (no key: tiles are opaque).
void tile_atlas(const std::string& dir)
{
    SDL_Surface* s = screen_surface(TILE * KIT_TILE_COUNT, TILE);
    if (!s)
        return complain("out of memory for the tile atlas");
    for (int t = 0; t < KIT_TILE_COUNT; t++) {
        SDL_Rect d = {static_cast<Sint16>(t * TILE), 0, TILE, TILE};
        if (t == NO_PICTURE || !gfx[t]) {
            if (t != NO_PICTURE)
                complain(std::string("tile ") + std::to_string(t) + " has no picture in the data tree");
            for (int y = 0; y < TILE; y++)
                for (int x = 0; x < TILE; x++) {
                    Uint8 v = ((x / 4 + y / 4) % 2) ? 96 : 160;
                    SDL_Rect p = {static_cast<Sint16>(t * TILE + x), static_cast<Sint16>(y), 1, 1};
                    SDL_FillRect(s, &p, SDL_MapRGB(s->format, v, v, v));
                }
            continue;
        }
        SDL_SetColorKey(gfx[t], 0, 0);
        SDL_UpperBlit(gfx[t], nullptr, s, &d);
    }
    write_png(dir + "/brambledash-tiles.png", s);
    SDL_FreeSurface(s);
}

// One figure as the map view draws it where a level starts, on white, and then white as
// see-through.
void figure(const std::string& dir, int f)
{
    SDL_Surface* pic = f == FIGURE_HERO ? hgfx[0] : f == FIGURE_GRANDMA ? evil_gfx[0] : collect[1 + f - FIGURE_ITEM];
    if (!pic)
        return complain(std::string("no picture for the figure ") + KIT_FIGURE_TABLE[f].file);
    int want_w = KIT_FIGURE_TABLE[f].columns * TILE, want_h = KIT_FIGURE_TABLE[f].rows * TILE;
    if (pic->w != want_w || pic->h != want_h)
        return complain(std::string("the picture of ") + KIT_FIGURE_TABLE[f].file + " is " + std::to_string(pic->w) + " x " +
                        std::to_string(pic->h) + ", not " + std::to_string(want_w) + " x " + std::to_string(want_h));
    SDL_Surface* s = screen_surface(pic->w, pic->h);
    SDL_Surface* out = rgba_surface(pic->w, pic->h);
    if (!s || !out) {
        SDL_FreeSurface(s);
        SDL_FreeSurface(out);
        return complain("out of memory for a figure");
    }
    const Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    SDL_FillRect(s, nullptr, white);
    if (f == FIGURE_GRANDMA) {
        // She starts walking left: the mirrored draw of her first w - 1 columns.
        Uint32 key;
        white_key(pic, &key);
        SDL_Rect from = {0, 0, static_cast<Uint16>(pic->w - 1), static_cast<Uint16>(pic->h)};
        SDL_Rect to = {0, 0, static_cast<Uint16>(pic->w), static_cast<Uint16>(pic->h)};
        SDL_ReverseBlt(pic, &from, s, &to, key);
    } else {
        key_white(pic);
        SDL_UpperBlit(pic, nullptr, s, nullptr);
    }
    SDL_LockSurface(s);
    SDL_LockSurface(out);
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            Uint8 r, g, b;
            SDL_GetRGB(*pixel(s, x, y), s->format, &r, &g, &b);
            bool clear = r == 255 && g == 255 && b == 255;
            *pixel(out, x, y) = SDL_MapRGBA(out->format, r, g, b, clear ? 0 : 255);
        }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(s);
    write_png(dir + "/figures/" + KIT_FIGURE_TABLE[f].file + ".png", out);
    SDL_FreeSurface(out);
    SDL_FreeSurface(s);
}

// The solid layer's marks: a blue frame for "passable", a red cross for "solid".
void solid_marks(const std::string& dir)
{
    SDL_Surface* s = rgba_surface(TILE * KIT_SOLID_COUNT, TILE);
    if (!s)
        return complain("out of memory for the solid marks");
    SDL_LockSurface(s);
    for (int m = 0; m < KIT_SOLID_COUNT; m++)
        for (int y = 0; y < TILE; y++)
            for (int x = 0; x < TILE; x++) {
                bool edge = x < 2 || y < 2 || x >= TILE - 2 || y >= TILE - 2;
                bool cross = m == 1 && (x == y || x + 1 == y || x == TILE - 1 - y || x + 1 == TILE - 1 - y);
                Uint32 c = m == 0 ? SDL_MapRGBA(s->format, 0, 120, 255, edge ? EDGE_ALPHA : MARK_ALPHA / 2)
                                  : SDL_MapRGBA(s->format, 230, 20, 20, edge || cross ? EDGE_ALPHA : MARK_ALPHA);
                *pixel(s, m * TILE + x, y) = c;
            }
    SDL_UnlockSurface(s);
    write_png(dir + "/brambledash-solid.png", s);
    SDL_FreeSurface(s);
}

std::string header(const char* name, int w, int h, int count, int columns)
{
    char buf[512];
    snprintf(buf, sizeof buf,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!-- Made by the build from the game's pictures (tools/tiledkit): edits are lost. -->\n"
             "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"%s\" tilewidth=\"%d\" tileheight=\"%d\" "
             "tilecount=\"%d\" columns=\"%d\">\n",
             name, w, h, count, columns);
    return buf;
}

void tilesets(const std::string& dir)
{
    std::string t = header(KIT_TILES, TILE, TILE, KIT_TILE_COUNT, KIT_TILE_COUNT);
    t += " <image source=\"brambledash-tiles.png\" width=\"" + std::to_string(TILE * KIT_TILE_COUNT) +
         "\" height=\"16\"/>\n";
    for (int i = 0; i < KIT_TILE_COUNT; i++) {
        char buf[320];
        snprintf(buf, sizeof buf,
                 " <tile id=\"%d\">\n  <properties>\n   <property name=\"picture\" value=\"%s\"/>\n"
                 "   <property name=\"solid\" type=\"int\" value=\"%d\"/>\n  </properties>\n </tile>\n",
                 i, tile_picture(i).c_str(), tile_solid(i));
        t += buf;
    }
    write_text(dir + "/brambledash-tiles.tsx", t + "</tileset>\n");

    std::string f = header(KIT_FIGURES, HERO_COLUMNS * TILE, HERO_ROWS * TILE, KIT_FIGURE_COUNT, 0);
    f += " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
    for (int i = 0; i < KIT_FIGURE_COUNT; i++) {
        const KitFigure& k = KIT_FIGURE_TABLE[i];
        char buf[256];
        snprintf(buf, sizeof buf, " <tile id=\"%d\" type=\"%s\">\n  <image width=\"%d\" height=\"%d\" source=\"figures/%s.png\"/>\n </tile>\n",
                 i, k.cls, k.columns * TILE, k.rows * TILE, k.file);
        f += buf;
    }
    write_text(dir + "/brambledash-figures.tsx", f + "</tileset>\n");

    std::string s = header(KIT_SOLID, TILE, TILE, KIT_SOLID_COUNT, KIT_SOLID_COUNT);
    s += " <image source=\"brambledash-solid.png\" width=\"32\" height=\"16\"/>\n";
    for (int i = 0; i < KIT_SOLID_COUNT; i++)
        s += " <tile id=\"" + std::to_string(i) + "\">\n  <properties>\n   <property name=\"solid\" type=\"int\" value=\"" +
             std::to_string(i) + "\"/>\n  </properties>\n </tile>\n";
    write_text(dir + "/brambledash-solid.tsx", s + "</tileset>\n");
}

void object_types(const std::string& dir)
{
    write_text(dir + "/objecttypes.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- The figures of a Brambledash level (made by the build). A slot left at -1 is given\n"
               "     in the order the game numbers cells; item-type is kept in the level file, where\n"
               "     only whether it is 0 matters (0 would empty the slot). -->\n"
               "<objecttypes>\n"
               " <objecttype name=\"hero\" color=\"#00e640\"/>\n"
               " <objecttype name=\"grandma\" color=\"#e61414\">\n"
               "  <property name=\"slot\" type=\"int\" default=\"-1\"/>\n"
               " </objecttype>\n"
               " <objecttype name=\"item\" color=\"#ffd200\">\n"
               "  <property name=\"slot\" type=\"int\" default=\"-1\"/>\n"
               "  <property name=\"item-type\" type=\"int\" default=\"1\"/>\n"
               " </objecttype>\n"
               "</objecttypes>\n");
}

// One word of a Tiled command line. Tiled splits the line as Qt does: a word in double
// quotes may hold blanks, and a double quote inside is written three times.
std::string command_word(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string(3, '"') : std::string(1, c);
    return out + "\"";
}

// Tiled 1.8 keeps a project's commands in the project file itself.
std::string project(const char* script, const char* build, const char* folder)
{
    nlohmann::json commands = nlohmann::json::array();
    if (script)
        commands.push_back({
            {"arguments", command_word(std::string("BD_BUILD=") + build) + " " + command_word(script) + " %mapfile"},
            {"command", "env"},
            {"enabled", true},
            {"name", "Try this level in Brambledash"},
            {"saveBeforeExecute", true},
            {"shortcut", "F5"},
            {"showOutput", true},
            {"workingDirectory", "%mappath"},
        });
    const nlohmann::json p = {
        {"automappingRulesFile", ""},
        {"commands", commands},
        {"extensionsPath", "extensions"},
        {"folders", {folder ? folder : "."}},
        {"objectTypesFile", "objecttypes.xml"},
        {"propertyTypes", nlohmann::json::array()},
    };
    // A path that is no UTF-8 cannot be said in JSON: its odd bytes become U+FFFD.
    return p.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

int make_dir(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        complain(path + ": cannot make the folder: " + strerror(errno));
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* script = nullptr;
    const char* build = nullptr;
    const char* folder = nullptr;
    if ((argc == 6 || (argc == 8 && !strcmp(argv[6], "--folder"))) && !strcmp(argv[3], "--try")) {
        script = argv[4];
        build = argv[5];
        folder = argc == 8 ? argv[7] : nullptr;
    } else if (argc != 3) {
        fprintf(stderr, "usage: tiledkit DATA OUTDIR [--try SCRIPT BUILD [--folder DIR]]\n");
        return 2;
    }
    const std::string dir = argv[2];
    if (!make_dir(dir) || !make_dir(dir + "/figures") || !make_dir(dir + "/install"))
        return 1;
    if (!load_game_assets(argv[1], DEPTH)) {
        fprintf(stderr, "tiledkit: cannot load the pictures of %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    tile_atlas(dir);
    for (int f = 0; f < KIT_FIGURE_COUNT; f++)
        figure(dir, f);
    solid_marks(dir);
    tilesets(dir);
    object_types(dir);
    write_text(dir + "/brambledash.tiled-project", project(script, build, folder));
    write_text(dir + "/install/brambledash.tiled-project", project(nullptr, nullptr, nullptr));
    rls();
    SDL_Quit();
    return failed;
}

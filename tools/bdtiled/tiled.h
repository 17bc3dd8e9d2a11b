// tiled.h: levels as Tiled maps: reading a TMX or JSON map into a level record, writing any
// record as a map that uses the Tiled kit's tilesets, and the names the kit and maps share.
#pragma once

#include <string>

#include "level.h"

// The map files grdc reads and writes.
enum TiledFormat { TILED_NONE = -1, TILED_TMX, TILED_JSON };

// The layer data encodings the TMX writer offers (Tiled writes all four).
enum TiledData { DATA_CSV, DATA_BASE64, DATA_ZLIB, DATA_GZIP };

// The kit's three tilesets, found in a map by these names (an external tileset by its
// file's name less ".tsx"), and each one's number of tiles.
constexpr const char* KIT_TILES = "brambledash-tiles";      // tile t is the game's tile t
constexpr const char* KIT_FIGURES = "brambledash-figures";  // the hero, a grandma, items
constexpr const char* KIT_SOLID = "brambledash-solid";      // the solid layer's two marks
constexpr int KIT_TILE_COUNT = TILE_SLOTS;
constexpr int KIT_FIGURE_COUNT = 7;
constexpr int KIT_SOLID_COUNT = 2;

// The layers a map is read from, by name, and the object classes.
constexpr const char* LAYER_TILES = "tiles";
constexpr const char* LAYER_SOLID = "solid";
constexpr const char* LAYER_FIGURES = "figures";
constexpr const char* CLASS_HERO = "hero";
constexpr const char* CLASS_GRANDMA = "grandma";
constexpr const char* CLASS_ITEM = "item";

// Figure tiles: the hero, a grandma (facing left, as she starts), items of kinds 1 to 5.
constexpr int FIGURE_HERO = 0;
constexpr int FIGURE_GRANDMA = 1;
constexpr int FIGURE_ITEM = 2;
constexpr int ITEM_PICTURES = 5;

// The kit's table of figures, one entry a tile of brambledash-figures (kit_figures.h): its
// picture's file (figures/NAME.png), the class its objects have, and its size in cells.
struct KitFigure {
    const char* file;
    const char* cls;
    int columns, rows;
};
constexpr KitFigure KIT_FIGURE_TABLE[] = {
#define KIT_FIGURE(file, cls, columns, rows) {file, cls, columns, rows},
#include "kit_figures.h"
#undef KIT_FIGURE
};
static_assert(sizeof KIT_FIGURE_TABLE / sizeof KIT_FIGURE_TABLE[0] == KIT_FIGURE_COUNT, "a figure tile a table entry");
static_assert(FIGURE_ITEM + ITEM_PICTURES == KIT_FIGURE_COUNT, "one figure tile per item kind");

// The gids the writer gives the tilesets (the reader takes whatever a map says).
constexpr int GID_TILES = 1;
constexpr int GID_FIGURES = GID_TILES + KIT_TILE_COUNT;
constexpr int GID_SOLID = GID_FIGURES + KIT_FIGURE_COUNT;

// A map is 24 rows of 16-pixel tiles and at most 334 columns: the record's 8000 cells are
// 333 whole columns and the first 8 rows of a 334th.
constexpr int MAP_ROWS_TILED = COLUMN_CELLS;
constexpr int MAP_COLUMNS_TILED = (MAP_CELLS + COLUMN_CELLS - 1) / COLUMN_CELLS;

// The solid byte a cell of tile t gets unless the map's solid layer says otherwise: 0 for
// the black, the blue sky, the dark back wall (13), the exit and tile 15, else 1 (as the
// shipped levels use them).
inline int tile_solid(int t)
{
    return t == 0 || t == 3 || t == 13 || t == EXIT_TILE || t == TILE_SLOTS - 1 ? 0 : 1;
}
// The picture name of tile t: its file in the game's tile table less ".bmp" ("grass"),
// "exit" for the exit, "none" for 15 and any other.
std::string tile_picture(int t);

// The format a path names by its ending: .tmx, or .tmj or .json; TILED_NONE otherwise.
inline int tiled_format_of(const std::string& path)
{
    auto ends = [&](const char* e) {
        const std::string end(e);
        return path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    if (ends(".tmx"))
        return TILED_TMX;
    if (ends(".tmj") || ends(".json"))
        return TILED_JSON;
    return TILED_NONE;
}

// What a file holds by its first bytes: XML, JSON, or anything else (a level text or file).
enum TiledContent { CONTENT_OTHER, CONTENT_XML, CONTENT_JSON };
int tiled_content_of(const std::string& bytes);

// Reads a whole map into l (cleared first). On bad input returns false with err set to
// "PLACE: what", PLACE being the map, a layer, a tile (column, row) or an object (id, name,
// pixel position) as Tiled shows them. With path (the map's own file), the external tilesets
// and the templates it names are read beside it: tilesets to be checked as Tiled draws with
// them when they are there, templates to give their objects' fields.
bool read_tiled_map(const std::string& text, int format, _Level* l, std::string* err, const char* path = nullptr);

// Writes l as a map of the given format whose tilesets are the kit's .tsx files in the
// folder kit (relative to the map, "" for beside it); data is the TMX layers' encoding.
// Reading it back gives exactly l.
std::string write_tiled_map(const _Level* l, int format, const std::string& kit, int data = DATA_CSV);

// main.cpp: lvlcheck, the level checker: loads each level file with the game's own loader,
// searches every way the hero can move through it with the game's own tick, and fails a
// level whose exit cannot be reached, that ends before the player moves, where a grandma
// reaches the hero's start before the player can act, or where the hero or a grandma falls
// through a column's end.
//
//   lvlcheck [--brief] [--source NAME] [--moves FILE] [--hold FILE] [--no-enemies FILE]
//            [--replay FILE] [--trace FILE] [--data DATA] [--shots DATA OUTDIR]
//            [--map DATA OUTDIR] [--plain] LEVEL.grd...
//
// --brief prints nothing but the failures, each as "LEVEL: why" on the error stream, as a
// compiler does (the data build runs it so); --source NAME names the level NAME there
// instead of its file (the text it was compiled from); --moves writes the shortest path
// one tick's input a line (N L R J JL JR); --hold writes it as "MS KEY..." lines of held
// keys (X key names: Left Right a) for the e2e test; --no-enemies writes a copy of the
// (last) level file without its enemies; --shots loads the pictures of the data tree DATA
// and saves each level's first view in OUTDIR; --map saves a PNG of each whole level,
// with its start, its exits and the shortest path marked, in OUTDIR (--plain: unmarked);
// --replay writes the shortest path as a recorded run of the (last) level given with --run,
// which the game plays to the exit, and --trace the tick trace the game shows playing it;
// both draw the game's frames with the pictures of the data tree DATA (--data).
#include <SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tiled.h"
#include "game.h"
#include "io.h"
#include "lvlcheck.h"
#include "proof.h"

namespace {

constexpr int ENEMY_TICKS = 1000;      // ticks every enemy is watched for
constexpr int JITTER_TRIALS = 40;      // runs of the hold script
constexpr int JITTER_MS = 30;          // how early or late each change of keys may come
constexpr int LAST_TOP_ROW = COLUMN_CELLS - HERO_ROWS;  // an enemy's top row in one column
constexpr int PATH_LINE = 72;          // characters of the compact path a line

const char* const fault_text[FAULT_COUNT] = {
    "the hero passes through the bottom or top of a column (a bottomless pit)",    // FAULT_WRAP
    "the hero leaves the view",                                                    // FAULT_VIEW
    "the hero can get stuck where the exit is out of reach (a trap)",              // FAULT_TRAP
};

struct Options {
    int brief;
    const char* source;
    const char* moves_file;
    const char* hold_file;
    const char* strip_file;
    const char* replay_file;
    const char* trace_file;
    const char* proof_data;
    const char* shot_data;
    const char* shot_dir;
    const char* map_data;
    const char* map_dir;
    std::vector<const char*> levels;
};

int failures;
// In brief mode: the name failures are told under; null for the full report.
const char* brief_name;
// 1 when the level came from a Tiled map (--source NAME.tmx or .tmj): places are then told
// as Tiled shows them, with the pixel position of the figure's object too.
int tiled_source;

// Where a figure of `rows` cells' height stands: "cell N", or for a Tiled map the column,
// the row and the x, y of its tile object (whose y is its bottom edge).
std::string figure_place(int cell, int rows)
{
    char text[96];
    int column = cell / COLUMN_CELLS, row = ((cell % COLUMN_CELLS) + COLUMN_CELLS) % COLUMN_CELLS;
    if (tiled_source)
        snprintf(text, sizeof text, "column %d, row %d, the object at pixel %d,%d", column, row,
                 column * CELL_PIXELS, (row + rows) * CELL_PIXELS);
    else
        snprintf(text, sizeof text, "cell %d", cell);
    return text;
}

void fail(const char* what)
{
    if (brief_name)
        fprintf(stderr, "%s: %s\n", brief_name, what);
    else
        printf("  FAIL: %s\n", what);
    failures++;
}

// The report's lines; silent in brief mode.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say(const char* fmt, ...)
{
    if (brief_name)
        return;
    va_list ap;
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
}

std::string compact(const std::vector<int>& moves)
{
    std::string out;
    std::string line;
    for (size_t i = 0; i < moves.size();) {
        size_t j = i;
        while (j < moves.size() && moves[j] == moves[i])
            j++;
        char run[32];
        if (j - i > 1)
            snprintf(run, sizeof run, "%s*%zu", move_name(moves[i]), j - i);
        else
            snprintf(run, sizeof run, "%s", move_name(moves[i]));
        if (!line.empty() && line.size() + strlen(run) + 1 > PATH_LINE) {
            out += "    " + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(run);
        i = j;
    }
    if (!line.empty())
        out += "    " + line + "\n";
    return out;
}

int columns_used(const _Level* l)
{
    int last = -1;
    for (int n = 0; n < MAP_CELLS; n++)
        if (l->map[n].solid != 0 || l->map[n].tile == EXIT_TILE)
            last = n / COLUMN_CELLS;
    return last + 1;
}

int count_exits(const _Level* l)
{
    int exits = 0;
    for (int n = 0; n < MAP_CELLS; n++)
        exits += l->map[n].tile == EXIT_TILE;
    return exits;
}

int count_enemies(const _Level* l)
{
    int count = 0;
    for (int i = 0; i < EVIL_SLOTS; i++)
        count += l->evil_start[i] != 0;
    return count;
}

int count_items(const _Level* l)
{
    int count = 0;
    for (int i = 0; i < ITEM_SLOTS; i++)
        count += l->items[i].type != 0;
    return count;
}

// Cells off the map block, so a grandma never leaves it; what the game does let her do is
// fall through the bottom of a column into the top of the next. A start off the map is
// refused by the level format (grdc): such a grandma would never be seen.
int enemy_astray(int pos)
{
    return pos < 0 || pos >= MAP_CELLS || pos % COLUMN_CELLS > LAST_TOP_ROW;
}

// Lets the enemies walk with the game's own enemy pass (never drawn, so they touch
// nothing) and fails the level when one starts off the map or falls through a column.
void check_enemies()
{
    build_evil(level);
    init_particles(emiter);
    hero.x = 0;
    hero.y = 0;
    for (int i = 0; i < EVIL_SLOTS; i++) {
        if (evil[i].set != -1 && enemy_astray(evil[i].pos)) {
            char text[128];
            snprintf(text, sizeof text, "enemy %d starts off the map or across a column's end (%s)",
                     i, figure_place(evil[i].pos, HERO_ROWS).c_str());
            fail(text);
            evil[i].set = -1;
        }
    }
    for (int t = 0; t < ENEMY_TICKS; t++) {
        proc_particles(emiter);
        for (int i = 0; i < EVIL_SLOTS; i++) {
            if (evil[i].set == -1 || !enemy_astray(evil[i].pos))
                continue;
            char text[224];
            snprintf(text, sizeof text,
                     "enemy %d (from %s) falls through a column's end after %d ticks: give it a floor",
                     i, figure_place(level->evil_start[i], HERO_ROWS).c_str(), t + 1);
            fail(text);
            evil[i].set = -1;
        }
    }
    for (int i = 0; i < EVIL_SLOTS; i++)
        evil[i].set = -1;
}

// A grandma on the hero's start, or walking into it within the first ticks, kills the hero
// at the start of every life, whatever the player does: the game is over in seconds.
void check_start_kills(_Level* l)
{
    for (const StartKill& k : start_kills(l)) {
        char text[256];
        snprintf(text, sizeof text,
                 "enemy %d (from %s) reaches the hero at its start in tick %d of every life, "
                 "before a player can act: move her further away",
                 k.slot, figure_place(k.cell, HERO_ROWS).c_str(), k.tick);
        fail(text);
    }
}

// Writes one output file whole (io_write) or fails the run with the reason.
void write_output(const char* file, const std::string& bytes)
{
    std::string why;
    if (!io_write(file, bytes.data(), bytes.size(), &why))
        fail(why.c_str());
}

void write_moves(const char* file, const std::vector<int>& path)
{
    std::string text;
    for (int m : path)
        text += std::string(move_name(m)) + "\n";
    write_output(file, text);
}

void write_hold(const char* file, const std::vector<Hold>& script)
{
    std::string text;
    for (const Hold& h : script) {
        text += std::to_string(h.ms);
        if (h.keys & KEY_LEFT)
            text += " Left";
        if (h.keys & KEY_RIGHT)
            text += " Right";
        if (h.keys & KEY_JUMP)
            text += " a";
        text += "\n";
    }
    write_output(file, text);
}

// A copy of the level file with every enemy start cleared, byte for byte otherwise (a short
// file stays short; a long one is cut to the record, all the game reads of it).
void write_without_enemies(const char* from, const char* to)
{
    std::string bytes, why;
    if (!io_read(from, LEVEL_BYTES, 1, &bytes, &why)) {
        fail(("cannot copy the level without enemies: " + why).c_str());
        return;
    }
    const size_t first = offsetof(_Level, evil_start);
    const size_t end = first + sizeof(int32_t) * EVIL_SLOTS;
    for (size_t i = first; i < end && i < bytes.size(); i++)
        bytes[i] = 0;
    write_output(to, bytes);
}

int any_fault(const SearchResult& r)
{
    for (int f = 0; f < FAULT_COUNT; f++)
        if (r.faults[f].seen)
            return 1;
    return 0;
}

void report_faults(const SearchResult& r)
{
    for (int f = 0; f < FAULT_COUNT; f++) {
        if (!r.faults[f].seen)
            continue;
        const HeroState& s = r.faults[f].state;
        int h = s.offset + s.pos;
        int column = h / COLUMN_CELLS;
        int row = ((h % COLUMN_CELLS) + COLUMN_CELLS) % COLUMN_CELLS;
        if (brief_name) {
            char text[256];
            snprintf(text, sizeof text, "%s, at column %d, row %d after %zu ticks", fault_text[f],
                     column, row, r.faults[f].moves.size());
            fail(text);
            continue;
        }
        fail(fault_text[f]);
        printf("    at hero cell %d (column %d, row %d), offset %d, after %zu ticks:\n", h, column,
               row, s.offset, r.faults[f].moves.size());
        printf("%s", compact(r.faults[f].moves).c_str());
    }
}

void check_shape(const _Level* l)
{
    if (level_name(l)[0] == 0)
        fail("the level has no title");
    if (l->hero_start < 0 || l->hero_start >= VIEW_CELLS)
        fail("the hero starts outside the first view");
    if (count_exits(l) == 0)
        fail("the level has no exit tile");
    for (int i = 0; i < ITEM_SLOTS; i++)
        if (l->items[i].type != 0 && (l->items[i].pos < 0 || l->items[i].pos >= MAP_CELLS))
            fail("an item lies outside the map");
}

// The pictures this run has written, so that no two levels share one.
std::vector<std::string> pictures_made;

// OUTDIR/<path>.EXT for a level file: its path with the folders joined by '_', so the two
// sets' level1.grd get two pictures; a leading "/", "./" and "../" are left out. Two paths
// may join to one name (a/b_c.grd and a_b/c.grd): the later one gets "-2", "-3", ... before
// the extension, and its "map:" or "first view:" line tells which.
std::string picture_path(const char* file, const char* dir, const char* ext)
{
    std::string name(file);
    while (name.compare(0, 1, "/") == 0 || name.compare(0, 2, "./") == 0 || name.compare(0, 3, "../") == 0)
        name.erase(0, name.find('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos)
        name.resize(dot);
    for (char& c : name)
        if (c == '/' || c == '.')
            c = '_';
    std::string path = std::string(dir) + "/" + name + ext;
    for (int n = 2; std::find(pictures_made.begin(), pictures_made.end(), path) != pictures_made.end(); n++)
        path = std::string(dir) + "/" + name + "-" + std::to_string(n) + ext;
    pictures_made.push_back(path);
    return path;
}

void save_shot(const char* file, _Level* l, const Options& o)
{
    std::string path = picture_path(file, o.shot_dir, ".bmp");
    std::string why;
    if (shot_level(l, path.c_str(), &why))
        say("  first view: %s\n", path.c_str());
    else
        fail(("cannot save the first view: " + why).c_str());
}

// The whole map with the level's items as it starts (the search has taken them since).
void save_map(const char* file, _Level* l, const _Item* start_items, const SearchResult& r,
              const Options& o)
{
    std::vector<int> path;
    std::vector<std::vector<int>> faults;
    if (r.found)
        path = path_cells(r.start, r.path);
    for (int f = 0; f < FAULT_COUNT; f++)
        if (r.faults[f].seen)
            faults.push_back(path_cells(r.start, r.faults[f].moves));
    _Item taken[ITEM_SLOTS];
    memcpy(taken, l->items, sizeof taken);
    memcpy(l->items, start_items, sizeof taken);
    std::string png = picture_path(file, o.map_dir, ".png");
    if (map_level(l, path, faults, png.c_str()))
        say("  map: %s\n", png.c_str());
    else
        fail("cannot save the map");
    memcpy(l->items, taken, sizeof taken);
}

// The items the search never took, by slot and place.
void report_items(const _Level* l, const _Item* start_items)
{
    for (int i = 0; i < ITEM_SLOTS; i++) {
        int pos = start_items[i].pos;
        if (start_items[i].type != 0 && l->items[i].type != 0 && !tiled_source)
            say("    out of reach: item %d at column %d, row %d\n", i, pos / COLUMN_CELLS,
                ((pos % COLUMN_CELLS) + COLUMN_CELLS) % COLUMN_CELLS);
        else if (start_items[i].type != 0 && l->items[i].type != 0)
            say("    out of reach: item %d at %s\n", i, figure_place(pos, 1).c_str());
    }
}

void report_path(const SearchResult& r, const Options& o)
{
    if (o.moves_file)
        write_moves(o.moves_file, r.path);
    // The hold script replays the path forty times: the full report's business only.
    if (brief_name && !o.hold_file)
        return;
    say("  exit: reached in %zu ticks (%.1f s)\n", r.path.size(),
           r.path.size() * TICK_PERIOD_MS / 1000.0);
    say("  path:\n%s", compact(r.path).c_str());
    std::vector<int> keys = tolerant_keys(r.start, r.path);
    std::vector<Hold> script = hold_script(keys);
    int good = jitter_runs(r.start, script, JITTER_TRIALS, JITTER_MS);
    say("  hold script: %zu stretches, reaches the exit in %d of %d runs with keys up to %d ms off\n",
        script.size(), good, JITTER_TRIALS, JITTER_MS);
    if (o.hold_file)
        write_hold(o.hold_file, script);
}

void check_level(const char* file, const Options& o)
{
    if (o.brief)
        brief_name = o.source ? o.source : file;
    tiled_source = o.source && tiled_format_of(o.source) != TILED_NONE;
    say("%s\n", o.source ? o.source : file);
    int before = failures;
    // The game's loader gives no reason for a file it cannot open; io_readable does.
    std::string why;
    _Level* l = io_readable(file, &why) ? load_level(file) : nullptr;
    if (!l) {
        fail(("cannot open the level file " + (why.empty() ? std::string(file) : why)).c_str());
        return;
    }
    level = l;
    // As the game's level change does: the view starts at the map's left edge.
    offset = 0;
    say("  title: \"%s\"\n", level_name(l));
    say("  size: %d columns used; hero starts at cell %d; %d enemies, %d items\n", columns_used(l),
        l->hero_start, count_enemies(l), count_items(l));
    check_shape(l);
    if (o.shot_dir)
        save_shot(file, l, o);
    check_enemies();
    check_start_kills(l);
    int items = count_items(l);
    _Item start_items[ITEM_SLOTS];
    memcpy(start_items, l->items, sizeof start_items);
    static _Level as_read;  // the record before the search takes its items, for the proof
    memcpy(&as_read, l, sizeof as_read);
    SearchResult r;
    search_level(&r);
    say("  search: %d hero states reachable, furthest column %d, %d of %d items within reach\n",
        r.states, r.max_column, items - count_items(l), items);
    report_items(l, start_items);
    if (o.map_dir)
        save_map(file, l, start_items, r, o);
    if (r.start_exit) {
        // The game ends the level on its first frame: nothing else about it matters.
        int h = r.start.offset + r.start.pos;
        char text[192];
        snprintf(text, sizeof text,
                 "the level ends before the player moves: the hero's top-left cell meets the exit "
                 "at column %d, row %d after %d idle ticks",
                 h / COLUMN_CELLS, h % COLUMN_CELLS, r.start_ticks);
        fail(text);
    } else if (!r.start_ok && !any_fault(r)) {
        // With no key held the hero lands, or falls through a column's end (a fault of its
        // own), within a column's height of ticks: a guard, should the tick ever change.
        fail("the hero never comes to rest at the start");
    }
    report_faults(r);
    if (r.found) {
        report_path(r, o);
        std::string proof_why;
        int reaches = 0;
        if ((o.replay_file || o.trace_file) &&
            !write_proof(file, &as_read, r, o.replay_file, o.trace_file, &reaches, &proof_why))
            fail(("cannot write the proof: " + proof_why).c_str());
        else if (o.replay_file || o.trace_file)
            // Not a failure of the level: the search leaves the grandmas to the player.
            fprintf(brief_name ? stderr : stdout, "%s%sproof: %s\n", brief_name ? brief_name : "  ",
                    brief_name ? ": " : "", reaches ? "the recorded run reaches the exit"
                    : "the recorded run loses a life to a grandma on the way");
    } else if (!r.start_exit) {
        fail("the exit cannot be reached");
    }
    if (o.strip_file)
        write_without_enemies(file, o.strip_file);
    level = nullptr;
    release_level(l);
    say("  %s\n", failures == before ? "ok" : "FAILED");
}

int parse_args(int argc, char** argv, Options* o)
{
    *o = Options{0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char** want = nullptr;
        if (!strcmp(a, "--brief")) {
            o->brief = 1;
            continue;
        }
        if (!strcmp(a, "--plain")) {
            map_marks = 0;
            continue;
        }
        if (!strcmp(a, "--source"))
            want = &o->source;
        else if (!strcmp(a, "--moves"))
            want = &o->moves_file;
        else if (!strcmp(a, "--hold"))
            want = &o->hold_file;
        else if (!strcmp(a, "--no-enemies"))
            want = &o->strip_file;
        else if (!strcmp(a, "--replay"))
            want = &o->replay_file;
        else if (!strcmp(a, "--trace"))
            want = &o->trace_file;
        else if (!strcmp(a, "--data"))
            want = &o->proof_data;
        if (!strcmp(a, "--shots") || !strcmp(a, "--map")) {
            if (i + 2 >= argc)
                return 0;
            int shots = !strcmp(a, "--shots");
            (shots ? o->shot_data : o->map_data) = argv[++i];
            (shots ? o->shot_dir : o->map_dir) = argv[++i];
            continue;
        }
        if (want) {
            if (i + 1 >= argc)
                return 0;
            *want = argv[++i];
        } else if (a[0] == '-') {
            return 0;
        } else {
            o->levels.push_back(a);
        }
    }
    return !o->levels.empty();
}

// The files that make a folder the game's data tree for the pictures: without them the
// game's loader would name every missing picture and the map would be drawn black.
const char* const tree_files[] = {
    "font/system.mxf",  // the game's fonts
    "font/e.mxf",
    "img/bg.bmp",       // the play screen's background
    "img/black.bmp",    // the first tile
};

int regular_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// 1 when dir is a data tree; else says so in one line, naming a data tree beneath it (the
// build folder given for its game folder) when there is one. A path that is no folder at
// all passes, for the loader to give its reason (no such file, not a folder).
int data_tree(const char* option, const char* dir)
{
    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        return 1;
    for (const char* f : tree_files) {
        if (regular_file(std::string(dir) + "/" + f))
            continue;
        std::string below = std::string(dir) + "/game";
        std::string hint = regular_file(below + "/" + f) ? "; " + below + " is one" : "";
        fprintf(stderr, "lvlcheck: %s %s: not a data tree of the game (it has no %s)%s\n", option, dir, f,
                hint.c_str());
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse_args(argc, argv, &o)) {
        fprintf(stderr, "usage: lvlcheck [--brief] [--source NAME] [--moves FILE] [--hold FILE] "
                        "[--no-enemies FILE] [--replay FILE] [--trace FILE] [--data DATA] [--shots DATA OUTDIR] [--map DATA OUTDIR] "
                        "[--plain] LEVEL.grd...\n");
        return 2;
    }
    // One data tree serves both pictures; the first view's, when both are given.
    const char* data = o.shot_data ? o.shot_data : o.map_data ? o.map_data : o.proof_data;
    if (data && !data_tree(o.shot_data ? "--shots" : o.map_data ? "--map" : "--data", data))
        return 2;
    for (const char* dir : {o.shot_dir, o.map_dir})
        if (dir && mkdir(dir, 0777) != 0 && errno != EEXIST) {
            fprintf(stderr, "lvlcheck: %s: cannot make the folder: %s\n", dir, strerror(errno));
            return 2;
        }
    if (data) {
        if (!shot_setup(data)) {
            fprintf(stderr, "lvlcheck: cannot load the pictures of %s: %s\n", data, SDL_GetError());
            return 2;
        }
    }
    for (const char* file : o.levels)
        check_level(file, o);
    if (data) {
        rls();
        SDL_Quit();
    }
    return failures ? 1 : 0;
}

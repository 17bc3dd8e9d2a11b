// level_text.cpp: the level text format (see docs/levels.md): parser, writer and byte image.
#include "level_text.h"
#include "tiled.h"  // the tile names

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text.h"

namespace {

constexpr int MAP_ROWS = COLUMN_CELLS;              // rows of the map text
constexpr int MAP_COLUMNS = MAP_CELLS / COLUMN_CELLS;  // 333 full columns
// Cells 7992 to 7999, the top of a 334th column, have no place in the map rows; 'cell' lines are
// what carries their tiles.
constexpr int TEXT_CELLS = MAP_COLUMNS * MAP_ROWS;  // 7992: the cells the map rows hold
constexpr int FIGURE_COLUMNS = HERO_COLUMNS;        // the hero and an enemy are 2 × 4 cells
constexpr int FIGURE_ROWS = HERO_ROWS;
constexpr int LAST_FIGURE_ROW = MAP_ROWS - FIGURE_ROWS;  // 20
constexpr int HERO_LAST_COLUMN = VIEW_COLUMNS - FIGURE_COLUMNS;  // 28: whole in the first view
constexpr int FIRST_CHAR = 33;                      // legend characters: printable, not space
constexpr int LAST_CHAR = 126;
// The legend is indexed by character code, so a byte of 128 or more has to be turned away before
// the lookup, as place_rows does.
constexpr int CHAR_SLOTS = 128;
constexpr int MAX_SOLID = 255;
constexpr int RESERVED_BYTES = 3;
constexpr int TILE_NAMES = 15;                      // tiles 0 to 14 have pictures
constexpr int LAST_TILE = TILE_SLOTS - 1;           // 15: a tile slot, but no picture
constexpr char DEFAULT_CHAR = ' ';                  // tile 0, passable: also past a row's end

// KIND_NONE has to stay 0, because a zeroed legend must read as undefined, and the order matters
// too: loops run from KIND_HERO or KIND_CELL up to KIND_ITEM.
enum Kind { KIND_NONE, KIND_CELL, KIND_HERO, KIND_ENEMY, KIND_ITEM };


// What one legend character stands for. A marker's entry has solid 0, so the cell under a hero,
// enemy or item becomes passable.
struct Entry {
    int kind;       // KIND_NONE when the character is not defined
    int32_t tile;
    int solid;
};

// A map row kept as written, with its line number in the text, so that place_rows can still point
// at a bad character after the whole text has been read.
struct Row {
    std::string text;
    int line;
};

// A hero, enemy or item found on the map. Whether it fits can be judged only once all cells are
// set, so it carries its line and column along for a later message.
struct Marker {
    int cell;
    int kind;
    int line;
    int col;
};

// One 'cell' line. These are held back until the map rows are placed, so they override the rows
// wherever they stand in the text; of two lines for one cell the later wins.
struct CellSet {
    int cell;
    int32_t tile;
    int solid;
};

// One 'reserved' line: the three bytes that follow a cell's solid byte. Map rows and 'cell' lines
// leave those bytes alone.
struct ReservedSet {
    int cell;
    uint8_t bytes[RESERVED_BYTES];
};

// One 'enemy-slot' or 'item-slot' line. An enemy has no type: the field is 0 there and place_slots
// does not read it.
struct SlotSet {
    int slot;
    int32_t pos;
    int32_t type;
    int line;
    int col;
};

// One word of a line as split cuts it. It is never empty, so s[0] may be read without a check.
struct Token {
    std::string s;
    int col;  // 1-based column of its first character
};

// Everything a level text says, gathered before the record is built.
struct Draft {
    // Indexed by character code and shared by tiles and markers, so a character has one meaning in
    // the whole text.
    Entry legend[CHAR_SLOTS];
    std::vector<Row> rows;
    int map_line;       // line of "map", 0 before it
    bool name_seen;
    std::string name;
    bool start_seen;
    int32_t start;
    int start_line, start_col;
    std::vector<CellSet> cells;
    std::vector<ReservedSet> reserved;
    std::vector<SlotSet> enemy_slots;
    std::vector<SlotSet> item_slots;
    std::vector<std::string>* warnings;  // "LINE:COL: warning: ..." lines, or null
};

// Sets err to "LINE:COL: msg", both counted from 1, and returns false so that a caller can report
// and give up in one return statement.
bool fail(std::string* err, int line, int col, const std::string& msg)
{
    char where[48];
    snprintf(where, sizeof where, "%d:%d: ", line, col);
    *err = where + msg;
    return false;
}

// Cuts a line at spaces and tabs: "tile # 4 1" gives words at columns 1, 6, 8 and 10. It does not
// stop at '#', which may be a legend character; telling comments apart is left to parse_directive
// and no_extra.
std::vector<Token> split(const std::string& line)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            i++;
        // Blanks at the end of the line lead here; without this stop an empty word would be added.
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            i++;
        out.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
    }
    return out;
}

// Reads a token that must be a decimal number from its first to its last character: "12x" fails,
// as does a value outside lo..hi. On failure *v is left as it was.
bool read_int(const Token& t, long long lo, long long hi, long long* v)
{
    const char* s = t.s.c_str();
    if (!*s)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number fail.
    errno = 0;
    long long n = strtoll(s, &end, 10);
    if (errno || end != s + t.s.size() || n < lo || n > hi)
        return false;
    *v = n;
    return true;
}

// Reads token i of a directive as a number in lo..hi.
bool number_arg(const std::vector<Token>& t, size_t i, long long lo, long long hi, int line,
                long long* v, std::string* err)
{
    // There is no token to point at, so the message gives the column just after the last word,
    // where the missing value would go.
    if (i >= t.size())
        return fail(err, line, t.back().col + static_cast<int>(t.back().s.size()),
                    "'" + text_visible(t[0].s) + "' needs more values");
    if (!read_int(t[i], lo, hi, v))
        return fail(err, line, t[i].col, "'" + text_visible(t[i].s) + "' is not a number from " +
                                             std::to_string(lo) + " to " + std::to_string(hi));
    return true;
}

// A directive takes exactly count tokens; anything after them must be a comment.
bool no_extra(const std::vector<Token>& t, size_t count, int line, std::string* err)
{
    // A comment needs a blank before its '#': "tile # 4 1 # grass" passes, while in "tile # 4 1#"
    // the last word is no number.
    if (t.size() > count && t[count].s[0] != '#')
        return fail(err, line, t[count].col, "unexpected '" + text_visible(t[count].s) + "'");
    return true;
}

// Checks that token 1 can be defined as a legend character: present, a single byte from 33 to 126,
// and not taken yet. The caller stores the entry itself, once the rest of the line has proved
// good.
bool legend_char(const std::vector<Token>& t, int line, Draft* d, std::string* err)
{
    if (t.size() < 2)
        return fail(err, line, t[0].col + static_cast<int>(t[0].s.size()),
                    "'" + text_visible(t[0].s) + "' needs a character");
    // Through unsigned char, since a plain char may be signed and a byte above 127 would then
    // become a negative index.
    unsigned char c = static_cast<unsigned char>(t[1].s[0]);
    if (t[1].s.size() != 1 || c < FIRST_CHAR || c > LAST_CHAR)
        return fail(err, line, t[1].col, "a legend character is one printable character, not '" +
                                             text_visible(t[1].s) + "'");
    // Tiles and markers share the table, so this also catches a character used once by 'tile' and
    // again by 'hero'.
    if (d->legend[c].kind != KIND_NONE)
        return fail(err, line, t[1].col, std::string("character '") + text_visible(t[1].s) + "' is defined twice");
    return true;
}

// Adds a warning for the caller's list, or does nothing when the caller passed none. Parsing goes
// on either way.
void warn(Draft* d, int line, int col, const std::string& msg)
{
    if (!d->warnings)
        return;
    char where[48];
    snprintf(where, sizeof where, "%d:%d: warning: ", line, col);
    d->warnings->push_back(where + msg);
}

// A legend or marker line names one of the 16 tile slots; odd values in a level file
// (decompiled ones) are kept by 'cell' lines instead.
bool tile_arg(const std::vector<Token>& t, int line, Draft* d, long long* tile, std::string* err)
{
    // The whole 32-bit range is let through first, so that tile 16 or -1 gets the message below
    // about which tiles exist instead of the general one about numbers.
    if (!number_arg(t, 2, INT32_MIN, INT32_MAX, line, tile, err))
        return false;
    if (*tile < 0 || *tile > LAST_TILE) {
        char msg[128];
        snprintf(msg, sizeof msg, "tile %lld does not exist: tiles are 0 to %d", *tile, LAST_TILE);
        return fail(err, line, t[2].col, msg);
    }
    if (*tile == LAST_TILE)
        warn(d, line, t[2].col, "tile 15 has no picture: the background shows through it");
    return true;
}

// Handles "tile CHAR TILE SOLID": "tile # 4 1" makes '#' a solid cell of tile 4. The legend is not
// used before build, so such a line may also stand after the map.
bool parse_tile(const std::vector<Token>& t, int line, Draft* d, std::string* err)
{
    long long tile, solid;
    if (!legend_char(t, line, d, err) || !tile_arg(t, line, d, &tile, err) ||
        !number_arg(t, 3, 0, MAX_SOLID, line, &solid, err) || !no_extra(t, 4, line, err))
        return false;
    d->legend[static_cast<unsigned char>(t[1].s[0])] = {KIND_CELL, static_cast<int32_t>(tile),
                                                       static_cast<int>(solid)};
    return true;
}

// Handles "hero", "enemy" and "item", each followed by CHAR TILE. There is no solid value to give:
// it is stored as 0, and a fourth word that is not a comment is an error.
bool parse_marker(const std::vector<Token>& t, int line, int kind, Draft* d, std::string* err)
{
    long long tile;
    if (!legend_char(t, line, d, err) || !tile_arg(t, line, d, &tile, err) ||
        !no_extra(t, 3, line, err))
        return false;
    d->legend[static_cast<unsigned char>(t[1].s[0])] = {kind, static_cast<int32_t>(tile), 0};
    return true;
}

// The title is the rest of the line after "name "; \\ is a backslash and \xHH any byte.
bool parse_name(const std::string& line, size_t from, int lineno, Draft* d, std::string* err)
{
    if (d->name_seen)
        return fail(err, lineno, 1, "a second 'name'");
    d->name_seen = true;
    std::string out;
    size_t at = 0;
    // The length limit is needed further on: build copies the name into the record by the name's
    // own length, with no check there.
    const int fault = title_unescape(line, from, LEVEL_NAME, &out, &at);
    if (fault == TITLE_BAD_BACKSLASH)
        return fail(err, lineno, static_cast<int>(at) + 1, "a backslash in the name starts \\\\ or \\xHH");
    if (fault == TITLE_TOO_LONG)
        return fail(err, lineno, static_cast<int>(at) + 1, "the name is longer than 256 bytes");
    std::string shown;
    // This looks at the line as typed, not at the decoded name, so that a byte written on purpose
    // as \xHH is not refused.
    at = title_undrawn(line, from, &shown);
    if (at != std::string::npos)
        return fail(err, lineno, static_cast<int>(at) + 1,
                    shown + " is not drawn by the game's fonts, which have the printable ASCII characters (space to ~) "
                            "alone: write it so, or as \\xHH bytes on purpose");
    d->name = out;
    return true;
}

// Reads "enemy-slot SLOT POS" or "item-slot SLOT POS TYPE". Only the slot number is held to its
// array; position and type may be any 32-bit value, so that unusual records can be written as text
// and read back.
bool parse_slot(const std::vector<Token>& t, int line, bool item, Draft* d, std::string* err)
{
    // Set here though number_arg sets them: gcc 12 at -O3 cannot see that and warns.
    long long slot = 0, pos = 0, type = 0;
    // The number of words including the directive itself, which is where no_extra begins to look
    // for a comment.
    size_t count = item ? 4 : 3;
    if (!number_arg(t, 1, 0, (item ? ITEM_SLOTS : EVIL_SLOTS) - 1, line, &slot, err) ||
        !number_arg(t, 2, INT32_MIN, INT32_MAX, line, &pos, err) ||
        (item && !number_arg(t, 3, INT32_MIN, INT32_MAX, line, &type, err)) ||
        !no_extra(t, count, line, err))
        return false;
    SlotSet s = {static_cast<int>(slot), static_cast<int32_t>(pos), static_cast<int32_t>(type),
                 line, t[0].col};
    (item ? d->item_slots : d->enemy_slots).push_back(s);
    return true;
}

// Handles one line outside the map rows. Blank lines and comments succeed without effect; most
// directives are only noted in the draft, and what depends on the finished map is checked in
// build.
bool parse_directive(const std::string& line, int lineno, Draft* d, std::string* err)
{
    std::vector<Token> t = split(line);
    if (t.empty() || t[0].s[0] == '#')
        return true;
    const std::string& w = t[0].s;
    long long a, b, c, r;
    // The name is taken from the raw line, because splitting would lose its spacing and it may
    // contain '#'. The offset skips the word and one blank: in "name Level 1" it is 0 + 4 + 1 = 5,
    // the 'L'.
    if (w == "name")
        return parse_name(line, t[0].col - 1 + w.size() + 1, lineno, d, err);
    if (w == "tile")
        return parse_tile(t, lineno, d, err);
    if (w == "hero")
        return parse_marker(t, lineno, KIND_HERO, d, err);
    if (w == "enemy")
        return parse_marker(t, lineno, KIND_ENEMY, d, err);
    if (w == "item")
        return parse_marker(t, lineno, KIND_ITEM, d, err);
    if (w == "map") {
        if (d->map_line)
            return fail(err, lineno, t[0].col, "a second 'map'");
        // This is both the sign that a map was seen and the signal to parse_level_text, which
        // compares it with the current line number to start taking map rows.
        d->map_line = lineno;
        return no_extra(t, 1, lineno, err);
    }
    if (w == "start") {
        if (d->start_seen)
            return fail(err, lineno, t[0].col, "a second 'start'");
        if (!number_arg(t, 1, INT32_MIN, INT32_MAX, lineno, &a, err) || !no_extra(t, 2, lineno, err))
            return false;
        // The number was read with the full 32-bit range so that a start of 720 gets this message,
        // which names the real limit.
        if (a < 0 || a >= VIEW_CELLS)
            return fail(err, lineno, t[1].col, "hero start outside the first view (0..719)");
        d->start_seen = true;
        d->start = static_cast<int32_t>(a);
        d->start_line = lineno;
        d->start_col = t[0].col;
        return true;
    }
    if (w == "enemy-slot")
        return parse_slot(t, lineno, false, d, err);
    if (w == "item-slot")
        return parse_slot(t, lineno, true, d, err);
    // Unlike a legend line, 'cell' takes any 32-bit tile value and reaches every cell up to 7999,
    // so it can state what the map rows cannot.
    if (w == "cell") {
        if (!number_arg(t, 1, 0, MAP_CELLS - 1, lineno, &a, err) ||
            !number_arg(t, 2, INT32_MIN, INT32_MAX, lineno, &b, err) ||
            !number_arg(t, 3, 0, MAX_SOLID, lineno, &c, err) || !no_extra(t, 4, lineno, err))
            return false;
        d->cells.push_back({static_cast<int>(a), static_cast<int32_t>(b), static_cast<int>(c)});
        return true;
    }
    if (w == "reserved") {
        ReservedSet s = {};
        if (!number_arg(t, 1, 0, MAP_CELLS - 1, lineno, &a, err))
            return false;
        s.cell = static_cast<int>(a);
        // The three bytes are words 2 to 4, after the directive and the cell number.
        for (int i = 0; i < RESERVED_BYTES; i++) {
            if (!number_arg(t, 2 + i, 0, MAX_SOLID, lineno, &r, err))
                return false;
            s.bytes[i] = static_cast<uint8_t>(r);
        }
        if (!no_extra(t, 2 + RESERVED_BYTES, lineno, err))
            return false;
        d->reserved.push_back(s);
        return true;
    }
    return fail(err, lineno, t[0].col, "unknown directive '" + text_visible(w) + "'");
}

// 1 when a 2 × 4 figure with its top-left at cell n lies in the map rows and every one of
// its cells is passable.
int figure_fits(const _Level* l, int n)
{
    // Cells run down the columns: cell 500 is column 20, row 20, the lowest row for a figure four
    // cells high. From cell 501, row 21, the figure would run over into the top of the next
    // column.
    int row = n % MAP_ROWS, col = n / MAP_ROWS;
    // This has to come before the loops, which index the map without checks. The last column that
    // leaves room for the figure's width is 331.
    if (n < 0 || row > LAST_FIGURE_ROW || col + FIGURE_COLUMNS > MAP_COLUMNS)
        return 0;
    for (int c = 0; c < FIGURE_COLUMNS; c++)
        for (int r = 0; r < FIGURE_ROWS; r++)
            if (l->map[n + c * MAP_ROWS + r].solid)
                return 0;
    return 1;
}

// The parser and the writer both ask this, which is why a hero the writer shows as a marker is
// accepted when read back. The column limit keeps the whole figure in the first view, not just its
// top-left cell.
int hero_marker_fits(const _Level* l, int n)
{
    return n >= 0 && n < VIEW_CELLS && n / MAP_ROWS <= HERO_LAST_COLUMN && figure_fits(l, n);
}

// Shared by place_slots and enemies_as_markers, so the writer makes no enemy marker that the
// parser would refuse.
int enemy_marker_fits(const _Level* l, int n)
{
    // Cell 0 would read as "no enemy" in the file.
    return n > 0 && figure_fits(l, n);
}

// Copies the map rows into the record and collects the markers. Rows that are missing or short
// leave their cells as the zeros parse_level_text put there, which is passable tile 0.
bool place_rows(const Draft* d, _Level* l, std::vector<Marker>* markers, std::string* err)
{
    for (size_t r = 0; r < d->rows.size(); r++) {
        const Row& row = d->rows[r];
        for (size_t c = 0; c < row.text.size(); c++) {
            unsigned char ch = static_cast<unsigned char>(row.text[c]);
            if (ch == DEFAULT_CHAR)
                continue;
            // The range test stands first because it guards the table lookup after it.
            if (ch >= CHAR_SLOTS || d->legend[ch].kind == KIND_NONE) {
                char msg[64];
                if (ch >= FIRST_CHAR && ch <= LAST_CHAR)
                    snprintf(msg, sizeof msg, "unknown character '%c'", ch);
                else
                    snprintf(msg, sizeof msg, "unknown character (byte %d)", ch);
                return fail(err, row.line, static_cast<int>(c) + 1, msg);
            }
            const Entry& e = d->legend[ch];
            // The text runs along rows but the record along columns: the 11th character of the
            // third row has c = 10 and r = 2, so it is cell 10 * 24 + 2 = 242.
            int n = static_cast<int>(c) * MAP_ROWS + static_cast<int>(r);
            l->map[n].tile = e.tile;
            l->map[n].solid = static_cast<uint8_t>(e.solid);
            // Markers are only noted here: whether a figure fits depends on cells to the right and
            // below, and on 'cell' lines, which are not in the record yet.
            if (e.kind != KIND_CELL)
                markers->push_back({n, e.kind, row.line, static_cast<int>(c) + 1});
        }
    }
    // Slots fill in cell order, column by column, as the game numbers cells.
    std::sort(markers->begin(), markers->end(),
              [](const Marker& a, const Marker& b) { return a.cell < b.cell; });
    return true;
}

// Takes the hero's start from exactly one source, a map marker or a 'start' line; none, two
// markers or both kinds is an error. Only a marker is tested for fitting, so a 'start' may stand
// where the figure overlaps solid cells.
bool place_hero(const Draft* d, const std::vector<Marker>& markers, _Level* l, std::string* err)
{
    const Marker* found = nullptr;
    for (const Marker& m : markers) {
        if (m.kind != KIND_HERO)
            continue;
        if (found) {
            char msg[80];
            snprintf(msg, sizeof msg, "a second hero start (the first is at %d:%d)", found->line,
                     found->col);
            return fail(err, m.line, m.col, msg);
        }
        found = &m;
    }
    if (found && d->start_seen)
        return fail(err, d->start_line, d->start_col, "a hero start both on the map and by 'start'");
    if (d->start_seen) {
        l->hero_start = d->start;
        return true;
    }
    if (!found)
        return fail(err, d->map_line ? d->map_line : 1, 1, "no hero start");
    // hero_marker_fits would refuse this too, but with a message about free cells instead of the
    // view.
    if (found->cell >= VIEW_CELLS)
        return fail(err, found->line, found->col, "hero start outside the first view (0..719)");
    if (!hero_marker_fits(l, found->cell))
        return fail(err, found->line, found->col,
                    "the hero (2 x 4 cells) does not fit here: it needs free cells inside the first view");
    l->hero_start = found->cell;
    return true;
}

// Fills the enemy or the item slots. Markers take slots 0, 1, 2 and so on in the order of their
// cells, which place_rows has sorted; slot lines name their slot. Unnamed slots stay 0, meaning
// empty.
bool place_slots(const std::vector<Marker>& markers, const std::vector<SlotSet>& slots, bool item,
                 _Level* l, std::string* err)
{
    int kind = item ? KIND_ITEM : KIND_ENEMY;
    const char* what = item ? "item" : "enemy";
    int count = 0;
    for (const Marker& m : markers) {
        if (m.kind != kind)
            continue;
        // The two ways are exclusive per kind, since a numbered slot could collide with one a
        // marker takes. Enemy markers beside 'item-slot' lines are fine.
        if (!slots.empty())
            return fail(err, slots[0].line, slots[0].col,
                        std::string(what) + "-slot cannot be mixed with " + what + " markers on the map");
        // Tested before the write below, so count stays inside the array.
        if (count == (item ? ITEM_SLOTS : EVIL_SLOTS))
            return fail(err, m.line, m.col, std::string("more than 50 ") + (item ? "items" : "enemies"));
        if (!item && m.cell == 0)
            return fail(err, m.line, m.col, "an enemy cannot start in cell 0");
        if (!item && !enemy_marker_fits(l, m.cell))
            return fail(err, m.line, m.col, "the enemy (2 x 4 cells) does not fit here: it needs free cells");
        // A map marker has no room for an item type, so it gets type 1; items_as_markers accepts
        // only that type for the same reason.
        if (item) {
            l->items[count].pos = m.cell;
            l->items[count].type = 1;
        } else {
            l->evil_start[count] = m.cell;
        }
        count++;
    }
    // Applied in the order of the text, so the last line for a slot wins.
    for (const SlotSet& s : slots) {
        if (item) {
            l->items[s.slot].pos = s.pos;
            l->items[s.slot].type = s.type;
        } else {
            l->evil_start[s.slot] = s.pos;
        }
    }
    return true;
}

// Turns the draft into the record. The order counts: map rows first, then 'cell' lines over them,
// and the hero and slots last, because their fitting tests read the final solid bytes.
bool build(const Draft* d, _Level* l, std::string* err)
{
    // The rest of the field keeps the zeros from parse_level_text; a name that fills it has no
    // zero at its end.
    memcpy(l->name, d->name.data(), d->name.size());
    std::vector<Marker> markers;
    if (!place_rows(d, l, &markers, err))
        return false;
    for (const CellSet& c : d->cells) {
        l->map[c.cell].tile = c.tile;
        l->map[c.cell].solid = static_cast<uint8_t>(c.solid);
    }
    for (const ReservedSet& r : d->reserved)
        memcpy(l->map[r.cell].reserved, r.bytes, RESERVED_BYTES);
    // The first step that fails stops the chain, so err keeps its message.
    return place_hero(d, markers, l, err) && place_slots(markers, d->enemy_slots, false, l, err) &&
           place_slots(markers, d->item_slots, true, l, err);
}

// Writing ---------------------------------------------------------------------------------

// How the writer shows the hero, the enemies and the items: as map markers when the
// parser would read them back to the same slots, else by slot directives.
struct Plan {
    bool hero_marker;
    bool enemy_markers;
    bool item_markers;
    // The writer looks here to tell a marker cell from a plain one, so a kind that falls back to
    // directives must have its entries reset.
    int kind[MAP_CELLS];  // KIND_HERO/ENEMY/ITEM on marker cells, else KIND_NONE
};

// True when reading markers back would rebuild these very slots. As the parser numbers markers
// from slot 0 in cell order, the starts must rise with no gap: 100, 300, 0, 0 will do, while 300,
// 100 or 100, 0, 300 needs 'enemy-slot' lines.
bool enemies_as_markers(const _Level* l)
{
    int prev = 0;
    bool ended = false;
    for (int i = 0; i < EVIL_SLOTS; i++) {
        int32_t n = l->evil_start[i];
        if (n == 0) {
            ended = true;
            continue;
        }
        // As prev starts at 0, the comparison also rejects negative starts, before
        // enemy_marker_fits sees them.
        if (ended || n <= prev || n >= TEXT_CELLS || !enemy_marker_fits(l, n))
            return false;
        prev = n;
    }
    return true;
}

// The same test for items, which must also be of type 1 and lie in passable cells, since a marker
// reads back with type 1 and solid 0.
bool items_as_markers(const _Level* l)
{
    // One below the first cell, because an item, unlike an enemy, may lie in cell 0.
    int prev = -1;
    bool ended = false;
    for (int i = 0; i < ITEM_SLOTS; i++) {
        const _Item& it = l->items[i];
        // Both fields must be 0 for an empty slot. One with type 0 but a position fails the test
        // below, so its position is kept by an 'item-slot' line.
        if (it.type == 0 && it.pos == 0) {
            ended = true;
            continue;
        }
        // The position is compared with both bounds before it is used as an index.
        if (ended || it.type != 1 || it.pos <= prev || it.pos >= TEXT_CELLS || l->map[it.pos].solid)
            return false;
        prev = it.pos;
    }
    return true;
}

// Enters one kind's figures in the plan. It indexes without checks, so it may be called only after
// the matching fitting test has succeeded.
void mark(Plan* p, const _Level* l, int kind)
{
    if (kind == KIND_HERO) {
        p->kind[l->hero_start] = KIND_HERO;
        return;
    }
    // One bound serves enemies and items alike, so EVIL_SLOTS and ITEM_SLOTS have to stay equal.
    for (int i = 0; i < EVIL_SLOTS; i++) {
        if (kind == KIND_ENEMY && l->evil_start[i])
            p->kind[l->evil_start[i]] = KIND_ENEMY;
        if (kind == KIND_ITEM && l->items[i].type)
            p->kind[l->items[i].pos] = KIND_ITEM;
    }
}

// True when no marker of this kind would fall on a cell already marked.
bool marks_free(const Plan* p, const _Level* l, int kind)
{
    for (int i = 0; i < EVIL_SLOTS; i++) {
        if (kind == KIND_ENEMY && l->evil_start[i] && p->kind[l->evil_start[i]] != KIND_NONE)
            return false;
        if (kind == KIND_ITEM && l->items[i].type && p->kind[l->items[i].pos] != KIND_NONE)
            return false;
    }
    return true;
}

// Decides kind by kind, hero first, then enemies, then items. A cell holds one character, so the
// earlier kind keeps a shared cell: one item on the hero's start cell sends all the items to
// 'item-slot' lines.
void make_plan(const _Level* l, Plan* p)
{
    for (int i = 0; i < MAP_CELLS; i++)
        p->kind[i] = KIND_NONE;
    p->hero_marker = hero_marker_fits(l, l->hero_start);
    if (p->hero_marker)
        mark(p, l, KIND_HERO);
    // The order of the two tests matters: marks_free uses the starts as indexes, and
    // enemies_as_markers has by then shown them to be in range.
    p->enemy_markers = enemies_as_markers(l) && marks_free(p, l, KIND_ENEMY);
    if (p->enemy_markers)
        mark(p, l, KIND_ENEMY);
    p->item_markers = items_as_markers(l) && marks_free(p, l, KIND_ITEM);
    if (p->item_markers)
        mark(p, l, KIND_ITEM);
}

// Legend characters in the order the writer hands them out; 'e' is left out so that no
// written map row can read "end".
const char char_pool[] =
    ".#=%&+@:;~-_^oO0123456789ABCDFGIJKLMNPQRSTUVWYZabcdfghijklmnpqrstuvwyz!$()*,/<>?[]{}|'\"`HXxE\\";

// The characters already given out, so that no two legend entries share one.
struct Chars {
    bool used[CHAR_SLOTS];
};

// The first unused character of preferred, then of the pool; 0 when all are taken.
char take_char(Chars* c, const char* preferred)
{
    for (const char* s = preferred; *s; s++)
        if (!c->used[static_cast<unsigned char>(*s)]) {
            c->used[static_cast<unsigned char>(*s)] = true;
            return *s;
        }
    for (const char* s = char_pool; *s; s++)
        if (!c->used[static_cast<unsigned char>(*s)]) {
            c->used[static_cast<unsigned char>(*s)] = true;
            return *s;
        }
    return 0;
}

// One legend line the map needs. The kind is part of its identity: the same tile under the hero
// and in a plain cell takes two characters.
struct Pair {
    int32_t tile;
    int solid;
    int kind;   // KIND_CELL or a marker kind
    int count;
    char ch;
};

int find_pair(const std::vector<Pair>& v, int32_t tile, int solid, int kind)
{
    for (size_t i = 0; i < v.size(); i++)
        if (v[i].tile == tile && v[i].solid == solid && v[i].kind == kind)
            return static_cast<int>(i);
    return -1;
}

// Gathers the legend pairs of the map rows' cells, most used first.
std::vector<Pair> gather_pairs(const _Level* l, const Plan* p)
{
    std::vector<Pair> v;
    for (int n = 0; n < TEXT_CELLS; n++) {
        const _Cell& c = l->map[n];
        int kind = p->kind[n] == KIND_NONE ? KIND_CELL : p->kind[n];
        // A space already stands for this pair, so it needs no legend line.
        if (kind == KIND_CELL && c.tile == 0 && c.solid == 0)
            continue;
        int i = find_pair(v, c.tile, c.solid, kind);
        if (i < 0)
            v.push_back({c.tile, c.solid, kind, 1, 0});
        else
            v[i].count++;
    }
    // Frequent pairs come first to get their preferred characters. A stable sort leaves equal
    // counts in the order they were met on the map.
    std::stable_sort(v.begin(), v.end(), [](const Pair& a, const Pair& b) { return a.count > b.count; });
    return v;
}

// The characters to try first for a pair; take_char goes on to the pool when they are used up.
const char* preferred_chars(const Pair& p)
{
    if (p.kind == KIND_HERO)
        return "H";
    if (p.kind == KIND_ENEMY)
        return "XYZ";
    if (p.kind == KIND_ITEM)
        return "*o+";
    if (p.tile == EXIT_TILE && !p.solid)
        return "D";
    return p.solid ? "#=%&" : ".:;~";
}

// A legend line can only name tiles 0 to 15; other values stay as 'cell' lines.
bool legend_tile(int32_t tile)
{
    return tile >= 0 && tile <= LAST_TILE;
}

// Hands out characters, markers first; a marker kind left without one turns into slot
// directives, and a cell pair without one into 'cell' directives.
void assign_chars(std::vector<Pair>* v, Plan* p)
{
    Chars chars = {};
    chars.used[static_cast<unsigned char>('e')] = true;
    // Markers choose before plain cells, because a marker kind without a character costs all its
    // markers, while a plain pair only turns into 'cell' lines.
    for (int kind = KIND_HERO; kind <= KIND_ITEM; kind++)
        for (Pair& pr : *v)
            if (pr.kind == kind && legend_tile(pr.tile))
                pr.ch = take_char(&chars, preferred_chars(pr));
    for (int kind = KIND_HERO; kind <= KIND_ITEM; kind++) {
        bool lost = false;
        // One pair without a character is enough to give up the whole kind, as the parser refuses
        // a mix of markers and slot lines.
        for (const Pair& pr : *v)
            lost = lost || (pr.kind == kind && !pr.ch);
        if (!lost)
            continue;
        bool* flag = kind == KIND_HERO ? &p->hero_marker
                     : kind == KIND_ENEMY ? &p->enemy_markers : &p->item_markers;
        *flag = false;
        // With the marks gone, the second gather_pairs in write_level_text counts these cells as
        // plain ones.
        for (int n = 0; n < MAP_CELLS; n++)
            if (p->kind[n] == kind)
                p->kind[n] = KIND_NONE;
    }
    for (Pair& pr : *v)
        if (pr.kind == KIND_CELL && legend_tile(pr.tile))
            pr.ch = take_char(&chars, preferred_chars(pr));
}

// Formats up to four numbers. They all arrive as long long, so every conversion in fmt must be
// %lld; those fmt does not use are ignored.
void append(std::string* out, const char* fmt, long long a, long long b = 0, long long c = 0,
            long long d = 0)
{
    char buf[128];
    snprintf(buf, sizeof buf, fmt, a, b, c, d);
    *out += buf;
}

void write_name(const _Level* l, std::string* out)
{
    *out += "name " + title_escape(l->name, LEVEL_NAME) + "\n";
}

// Writes one legend line and ends it with the picture's name as a comment. The blanks before that
// '#' make it a word of its own, which is what no_extra asks for.
void write_entry(const Pair& p, std::string* out)
{
    char line[96];
    const char* word = p.kind == KIND_HERO ? "hero" : p.kind == KIND_ENEMY ? "enemy"
                       : p.kind == KIND_ITEM ? "item" : "tile";
    // n is the length so far, where the comment is appended. Markers leave out the solid value,
    // since parse_marker would reject it.
    int n = p.kind == KIND_CELL ? snprintf(line, sizeof line, "%s %c %d %d", word, p.ch, p.tile, p.solid)
                                : snprintf(line, sizeof line, "%s %c %d", word, p.ch, p.tile);
    if (p.tile >= 0 && p.tile < TILE_NAMES)
        snprintf(line + n, sizeof line - n, "  # %s", tile_picture(p.tile).c_str());
    else
        snprintf(line + n, sizeof line - n, "  # no picture");
    *out += line;
    *out += '\n';
}

void write_legend(const std::vector<Pair>& v, std::string* out)
{
    *out += "# legend: CHAR TILE SOLID (0 passable); markers: CHAR TILE; ' ' is tile 0, passable\n";
    for (int kind = KIND_CELL; kind <= KIND_ITEM; kind++)
        for (const Pair& p : v)
            if (p.kind == kind && p.ch)
                write_entry(p, out);
}

void write_map(const _Level* l, const Plan* p, const std::vector<Pair>& v, std::string* out)
{
    *out += "map\n";
    for (int r = 0; r < MAP_ROWS; r++) {
        std::string row(MAP_COLUMNS, DEFAULT_CHAR);
        for (int c = 0; c < MAP_COLUMNS; c++) {
            int n = c * MAP_ROWS + r;
            int kind = p->kind[n] == KIND_NONE ? KIND_CELL : p->kind[n];
            // A pair without a character leaves a space here, which alone would read as passable
            // tile 0; write_cells then states the true values.
            int i = find_pair(v, l->map[n].tile, l->map[n].solid, kind);
            if (i >= 0 && v[i].ch)
                row[c] = v[i].ch;
        }
        // Trims trailing blanks, which the parser fills in again. In a row of blanks nothing is
        // found, npos + 1 is 0 and the row becomes an empty line, which still counts as a row.
        row.erase(row.find_last_not_of(DEFAULT_CHAR) + 1);
        *out += row;
        *out += '\n';
    }
    *out += "end\n";
}

// Cells the map rows cannot show: those of the 334th column and those whose pair got no
// character.
void write_cells(const _Level* l, const Plan* p, const std::vector<Pair>& v, std::string* out)
{
    for (int n = 0; n < MAP_CELLS; n++) {
        const _Cell& c = l->map[n];
        // This must agree with what write_map put in the rows: a cell wrongly taken as shown would
        // be lost from the text.
        bool shown;
        if (n >= TEXT_CELLS) {
            shown = c.tile == 0 && c.solid == 0;
        } else {
            int kind = p->kind[n] == KIND_NONE ? KIND_CELL : p->kind[n];
            int i = find_pair(v, c.tile, c.solid, kind);
            shown = (kind == KIND_CELL && c.tile == 0 && c.solid == 0) || (i >= 0 && v[i].ch);
        }
        if (!shown)
            append(out, "cell %lld %lld %lld\n", n, c.tile, c.solid);
    }
    // Map characters and 'cell' lines do not carry these bytes, so they are looked at for every
    // cell, shown or not.
    for (int n = 0; n < MAP_CELLS; n++) {
        const uint8_t* r = l->map[n].reserved;
        if (r[0] || r[1] || r[2])
            append(out, "reserved %lld %lld %lld %lld\n", n, r[0], r[1], r[2]);
    }
}

void write_slots(const _Level* l, const Plan* p, std::string* out)
{
    if (!p->hero_marker) {
        // The parser refuses such a start, so the remark goes just above the line in question; the
        // value itself is still written as it is.
        if (l->hero_start < 0 || l->hero_start >= VIEW_CELLS)
            *out += "# this hero start lies outside the first view: move it before building\n";
        append(out, "start %lld\n", l->hero_start);
    }
    // Nothing is written for empty slots, because the parser starts from a zeroed record.
    for (int i = 0; i < EVIL_SLOTS && !p->enemy_markers; i++)
        if (l->evil_start[i])
            append(out, "enemy-slot %lld %lld\n", i, l->evil_start[i]);
    for (int i = 0; i < ITEM_SLOTS && !p->item_markers; i++)
        if (l->items[i].pos || l->items[i].type)
            append(out, "item-slot %lld %lld %lld\n", i, l->items[i].pos, l->items[i].type);
}

// Writes the lowest byte first whatever the machine's own order, and moves the pointer on by four:
// 300 becomes 44, 1, 0, 0.
void put32(unsigned char** p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++)
        *(*p)++ = static_cast<unsigned char>(u >> (8 * i));
}

// The inverse of put32, reading 44, 1, 0, 0 as 44 + 256 = 300.
int32_t get32(const unsigned char** p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; i++)
        u |= static_cast<uint32_t>(*(*p)++) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace

// Reads the text line by line into a draft, either as directives or, between "map" and "end", as
// map rows, and then builds the record. After a failure l may be partly filled and should not be
// used.
bool parse_level_text(const std::string& text, _Level* l, std::string* err,
                      std::vector<std::string>* warnings)
{
    // Everything the text does not mention relies on these zeros: blank cells, empty slots and the
    // rest of the name.
    memset(l, 0, sizeof *l);
    // The vector also zeroes its element, so the legend starts undefined, map_line at 0 and the
    // seen flags false.
    std::vector<Draft> holder(1);  // the draft is large: keep it off the stack
    Draft* d = &holder[0];
    d->warnings = warnings;
    bool in_map = false;
    size_t at = 0;
    int lineno = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        lineno++;
        // Lets texts with CRLF line ends through; otherwise "end" would not be recognised and each
        // map row would have a stray character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Map rows are not split or searched for comments: here '#' is a legend character and an
        // empty line is a row of blanks.
        if (in_map) {
            if (line == "end") {
                in_map = false;
            } else if (d->rows.size() == MAP_ROWS) {
                return fail(err, lineno, 1, "more than 24 map rows");
            } else if (line.size() > MAP_COLUMNS) {
                return fail(err, lineno, MAP_COLUMNS + 1, "map row wider than 333 columns");
            } else {
                d->rows.push_back({line, lineno});
            }
            continue;
        }
        if (!parse_directive(line, lineno, d, err))
            return false;
        // True just after the "map" line itself, since line numbers start at 1 and map_line is 0
        // until then.
        in_map = d->map_line == lineno;
    }
    return build(d, l, err);
}

// Plans the markers, gives out characters, and writes legend, map, slots and leftover cells. The
// pairs are gathered twice because assign_chars may drop a marker kind, which changes what its
// cells need.
std::string write_level_text(const _Level* l)
{
    std::vector<Plan> holder(1);
    Plan* p = &holder[0];
    make_plan(l, p);
    std::vector<Pair> pairs = gather_pairs(l, p);
    assign_chars(&pairs, p);
    // A kind that fell back to directives leaves its cells as plain cells: gather again.
    std::vector<Pair> cells = gather_pairs(l, p);
    for (Pair& c : cells) {
        // Cells of a dropped marker kind are now plain. They take the character of an equal plain
        // pair if there is one; otherwise they get 0 and end up as 'cell' lines.
        int i = find_pair(pairs, c.tile, c.solid, c.kind);
        c.ch = i >= 0 ? pairs[i].ch : 0;
    }
    std::string out;
    write_name(l, &out);
    write_legend(cells, &out);
    write_map(l, p, cells, &out);
    write_slots(l, p, &out);
    write_cells(l, p, cells, &out);
    return out;
}

// Writes the record field by field, so the bytes do not depend on the machine's byte order or
// struct padding. In order: name, enemy starts, hero start, cells of 8 bytes (tile, solid, three
// reserved) and items of 8. level_from_bytes must keep the same order.
void level_to_bytes(const _Level* l, unsigned char* out)
{
    unsigned char* p = out;
    memcpy(p, l->name, LEVEL_NAME);
    p += LEVEL_NAME;
    for (int i = 0; i < EVIL_SLOTS; i++)
        put32(&p, l->evil_start[i]);
    put32(&p, l->hero_start);
    for (int n = 0; n < MAP_CELLS; n++) {
        put32(&p, l->map[n].tile);
        *p++ = l->map[n].solid;
        for (int i = 0; i < RESERVED_BYTES; i++)
            *p++ = l->map[n].reserved[i];
    }
    for (int i = 0; i < ITEM_SLOTS; i++) {
        put32(&p, l->items[i].pos);
        put32(&p, l->items[i].type);
    }
}

void level_from_bytes(const unsigned char* in, size_t n, _Level* l)
{
    // A zeroed copy of full size lets short input be read without running past its end: the
    // missing fields become 0. Bytes beyond LEVEL_BYTES are ignored.
    std::vector<unsigned char> bytes(LEVEL_BYTES, 0);
    memcpy(bytes.data(), in, std::min(n, static_cast<size_t>(LEVEL_BYTES)));
    const unsigned char* p = bytes.data();
    memcpy(l->name, p, LEVEL_NAME);
    p += LEVEL_NAME;
    for (int i = 0; i < EVIL_SLOTS; i++)
        l->evil_start[i] = get32(&p);
    l->hero_start = get32(&p);
    for (int c = 0; c < MAP_CELLS; c++) {
        l->map[c].tile = get32(&p);
        l->map[c].solid = *p++;
        for (int i = 0; i < RESERVED_BYTES; i++)
            l->map[c].reserved[i] = *p++;
    }
    for (int i = 0; i < ITEM_SLOTS; i++) {
        l->items[i].pos = get32(&p);
        l->items[i].type = get32(&p);
    }
}

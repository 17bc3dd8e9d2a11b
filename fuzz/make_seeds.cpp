// make_seeds.cpp: writes the fuzzers' seed corpora from the built data tree: the shipped
// levels, the shortest way through each as play input, both fonts with the game's texts and
// scales, the game's pictures with one of them written again in every BMP layout SDL reads,
// and recorded runs through each level.
//
//   make_seeds GAME_DIR OUT_DIR      (OUT_DIR/<target>/ for each fuzz target)
#include <SDL.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "game.h"
#include "level.h"
#include "replay_text.h"
#include "lvlcheck.h"
#include "tiled.h"
#include "play_input.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The play seeds (the layout is play_input.h's); each fits in PLAY_TICKS ticks.
constexpr int SETTLE_TICKS = 24;         // a hero placed at row 0 has landed by then
constexpr int SHOT_EVERY = 6;            // ticks between shots in the fighting seeds
constexpr int BACK_TICKS = 20;           // ticks walking back left at the end of them
constexpr int WAY_TICKS = PLAY_TICKS - SETTLE_TICKS - 4;  // a way this long leaves time for Enter
constexpr int FIGHT_TICKS = PLAY_TICKS - SETTLE_TICKS - BACK_TICKS;  // of the way, with shots

int failed;

void fail(const std::string& what)
{
    fprintf(stderr, "make_seeds: %s\n", what.c_str());
    failed = 1;
}

int read_bytes(const std::string& path, Bytes* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + n);
    fclose(f);
    return 1;
}

void write_bytes(const std::string& path, const Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fail(path + ": cannot write");
        return;
    }
    const bool whole = b.empty() || fwrite(b.data(), 1, b.size(), f) == b.size();
    if (fclose(f) != 0 || !whole)
        fail(path + ": cannot write");
}

void make_dir(const std::string& path)
{
    mkdir(path.c_str(), 0755);
}

void put16(Bytes* b, uint32_t v)
{
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}

void put32(Bytes* b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Levels ------------------------------------------------------------------------------------

struct LevelFile {
    std::string path;  // in the data tree
    std::string name;  // for the seed's file name
};

std::vector<LevelFile> shipped_levels(const std::string& game)
{
    std::vector<LevelFile> out;
    const char* const sets[] = {"level", "Tarnwick/level"};
    const char* const names[] = {"set0", "set1"};
    for (int s = 0; s < 2; s++)
        for (int n = 1; n <= SET_LEVELS; n++)
            out.push_back({game + "/" + sets[s] + "/level" + std::to_string(n) + ".grd",
                           std::string(names[s]) + "_level" + std::to_string(n)});
    return out;
}

// The shortest way to the exit, as tick keys, from the hero as the level loads it with the
// view scrolled as set-up byte setup starts it; empty when there is none.
std::vector<int> exit_keys(const std::string& path, uint8_t setup)
{
    std::vector<int> keys;
    level = load_level(path.c_str());
    if (!level) {
        fail(path + ": cannot load");
        return keys;
    }
    // As a level change leaves the game: the view at the map's left edge, no jump running.
    offset = 0;
    for (int n = (setup >> SETUP_VIEW_SHIFT) * VIEW_STEP; n > 0; n--)
        scroll_right();
    jump = jump_ok = shoot_ani = hero_ani = 0;
    SearchResult r;
    search_level(&r);
    if (r.found)
        for (int m : r.path)
            keys.push_back(move_keys(m));
    release_level(level);
    level = nullptr;
    return keys;
}

void level_seeds(const std::string& game, const std::string& out)
{
    make_dir(out + "/fuzz_level");
    make_dir(out + "/fuzz_play");
    for (const LevelFile& lf : shipped_levels(game)) {
        Bytes file;
        if (!read_bytes(lf.path, &file) || file.size() != sizeof(_Level)) {
            fail(lf.path + ": missing or not a whole level");
            continue;
        }
        write_bytes(out + "/fuzz_level/" + lf.name + ".grd", file);
        write_bytes(out + "/fuzz_play/" + lf.name + ".grd", file);

        // From the level's start, and from the view started as far along as a short way to
        // the exit leads from (the hero may start in a wall there).
        if (exit_keys(lf.path, 0).empty())
            fail(lf.path + ": the search found no way to the exit");
        uint8_t far_setup = SETUP_VIEW_END;
        for (;;) {
            const size_t n = exit_keys(lf.path, far_setup).size();
            if (!far_setup || (n > 0 && n <= size_t(WAY_TICKS)))
                break;
            far_setup = uint8_t(far_setup - (1 << SETUP_VIEW_SHIFT));
        }
        const struct {
            uint8_t setup;
            const char* name;
        } starts[] = {{0, ""}, {far_setup, "_end"}};
        for (const auto& st : starts) {
            const std::vector<int> keys = exit_keys(lf.path, st.setup);
            if (keys.empty() || (st.setup == 0 && st.name[0]))
                continue;
            // The way with the grandmas left out, so the level is finished and the next
            // loads when the way fits in the ticks.
            Bytes quiet = file;
            memset(quiet.data() + offsetof(_Level, evil_start), 0, sizeof(int32_t) * EVIL_SLOTS);
            quiet.push_back(SETUP_LIVES | st.setup);
            quiet.insert(quiet.end(), SETTLE_TICKS, 0);
            for (size_t i = 0; i < keys.size() && i < size_t(PLAY_TICKS - SETTLE_TICKS); i++)
                quiet.push_back(uint8_t(keys[i]));
            // Enter on the intro of the level loaded again, then on into it.
            const uint8_t after[] = {0, TICK_ENTER, TICK_ENTER, TICK_RIGHT, TICK_RIGHT | TICK_JUMP};
            for (uint8_t b : after)
                if (quiet.size() < sizeof(_Level) + 1 + PLAY_TICKS)
                    quiet.push_back(b);
            write_bytes(out + "/fuzz_play/" + lf.name + st.name + "_exit", quiet);

            // The way's first ticks with the grandmas in, on a high score, stopping now and
            // then to fire (a shot leaves only after frames in which the hero stands still),
            // then back left so the view scrolls back, firing again.
            Bytes fight = file;
            fight.push_back(SETUP_LIVES | SETUP_HIGH_SCORE | st.setup);
            fight.insert(fight.end(), SETTLE_TICKS, 0);
            int ticks = 0;
            for (size_t i = 0; i < keys.size() && ticks < FIGHT_TICKS; i++, ticks++) {
                if (i % SHOT_EVERY == 0 && !(keys[i] & KEY_JUMP)) {
                    fight.push_back(TICK_SHOT | TICK_FRAMES_4);
                    ticks++;
                }
                fight.push_back(uint8_t(keys[i]));
            }
            for (int i = 0; i < BACK_TICKS; i++)
                fight.push_back(i % SHOT_EVERY == 0 ? TICK_SHOT | TICK_FRAMES_4 : KEY_LEFT);
            write_bytes(out + "/fuzz_play/" + lf.name + st.name + "_fight", fight);
        }
    }

    // A file that ends after the first enemy slot, that enemy at the largest int: the rest
    // of the record reads as zeros, and the enemy's cell is far past the map's end.
    Bytes far(offsetof(_Level, evil_start), 0);
    put32(&far, INT32_MAX);
    write_bytes(out + "/fuzz_level/enemy_at_int_max.grd", far);
}

// Every shipped level as the Tiled maps grdc writes: TMX in each layer encoding, and JSON.
void tiled_seeds(const std::string& game, const std::string& out)
{
    make_dir(out + "/fuzz_tiled");
    const char* const data_names[] = {"csv", "base64", "zlib", "gzip"};
    for (const LevelFile& lf : shipped_levels(game)) {
        _Level* l = load_level(lf.path.c_str());
        if (!l) {
            fail(lf.path + ": cannot load");
            continue;
        }
        for (int d = DATA_CSV; d <= DATA_GZIP; d++) {
            std::string tmx = write_tiled_map(l, TILED_TMX, "kit", d);
            write_bytes(out + "/fuzz_tiled/" + lf.name + "_" + data_names[d] + ".tmx", Bytes(tmx.begin(), tmx.end()));
        }
        std::string tmj = write_tiled_map(l, TILED_JSON, "kit");
        write_bytes(out + "/fuzz_tiled/" + lf.name + ".tmj", Bytes(tmj.begin(), tmj.end()));
        release_level(l);
    }
}

// Fonts ---------------------------------------------------------------------------------------

// The font input: x and y (signed bytes), the scaled cell's width and height, the text's
// length and the text, then the font file.
void font_seeds(const std::string& game, const std::string& out)
{
    struct Text {
        int8_t x, y;
        uint8_t w, h;
        const char* text;
    };
    const Text texts[] = {
        {25, 25, 16, 16, "Loading.. Bitmaps"},
        {-3, 9, 24, 12, "Score: 2147483647 Lives: -1\nNow Entering Level Meadow Gate"},
        {1, 1, 7, 5, "Brambledash  - Quillfern \"Open Source, Open Mind\" ~\x7f\xe9"},
    };
    make_dir(out + "/fuzz_font");
    for (const char* name : {"system", "e"}) {
        Bytes font;
        if (!read_bytes(game + "/font/" + name + ".mxf", &font)) {
            fail(game + "/font/" + name + ".mxf: cannot read");
            continue;
        }
        int k = 0;
        for (const Text& t : texts) {
            Bytes b = {uint8_t(t.x), uint8_t(t.y), t.w, t.h, uint8_t(strlen(t.text))};
            b.insert(b.end(), t.text, t.text + strlen(t.text));
            b.insert(b.end(), font.begin(), font.end());
            write_bytes(out + "/fuzz_font/" + name + "_" + std::to_string(k++), b);
        }
    }
}

// Pictures ------------------------------------------------------------------------------------

// A picture as rows of RGB bytes, top row first.
struct Rgb {
    int w = 0, h = 0;
    Bytes px;
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 3]; }
};

int load_rgb(const std::string& path, Rgb* pic)
{
    SDL_Surface* s = load_picture(path.c_str());
    if (!s)
        return 0;
    pic->w = s->w;
    pic->h = s->h;
    pic->px.resize(size_t(s->w) * s->h * 3);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            SDL_Color c;
            getpixel(s, x, y, s->format->BitsPerPixel, s->pitch, &c);
            uint8_t* p = &pic->px[(size_t(y) * s->w + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return 1;
}

// Up to `most` colours: the first ones met, every later one mapped to the nearest of them.
struct Palette {
    std::vector<uint32_t> rgb;
    int index(const uint8_t* p, size_t most)
    {
        const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        int best = 0;
        long best_d = -1;
        for (size_t i = 0; i < rgb.size(); i++) {
            if (rgb[i] == c)
                return int(i);
            const long dr = long(rgb[i] >> 16) - p[0], dg = long(rgb[i] >> 8 & 0xFF) - p[1],
                       db = long(rgb[i] & 0xFF) - p[2];
            const long d = dr * dr + dg * dg + db * db;
            if (best_d < 0 || d < best_d) {
                best_d = d;
                best = int(i);
            }
        }
        if (rgb.size() < most) {
            rgb.push_back(c);
            return int(rgb.size() - 1);
        }
        return best;
    }
};

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t INFO_BYTES = 40;
constexpr uint32_t V4_BYTES = 108;
constexpr uint32_t CORE_BYTES = 12;

// One BMP layout: depth, compression, header, row order.
struct Layout {
    const char* name;
    int bits;
    uint32_t compression;
    uint32_t header;     // INFO_BYTES, V4_BYTES or CORE_BYTES
    int top_down;        // rows stored top row first (a negative height)
    uint32_t masks[4];   // red, green, blue, alpha for BI_BITFIELDS; 0 otherwise
};

const Layout layouts[] = {
    {"bits1", 1, BI_RGB, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"bits4", 4, BI_RGB, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"bits8", 8, BI_RGB, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"rle4", 4, BI_RLE4, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"rle8", 8, BI_RLE8, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"bits16_555", 16, BI_RGB, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"bits16_565", 16, BI_BITFIELDS, INFO_BYTES, 0, {0xF800, 0x07E0, 0x001F, 0}},
    {"bits24", 24, BI_RGB, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"bits24_topdown", 24, BI_RGB, INFO_BYTES, 1, {0, 0, 0, 0}},
    {"bits24_core", 24, BI_RGB, CORE_BYTES, 0, {0, 0, 0, 0}},
    {"bits32", 32, BI_RGB, INFO_BYTES, 0, {0, 0, 0, 0}},
    {"bits32_fields", 32, BI_BITFIELDS, INFO_BYTES, 0, {0x0000FF00, 0x00FF0000, 0xFF000000, 0}},
    {"bits32_alpha", 32, BI_BITFIELDS, V4_BYTES, 0, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
};

// A channel of 8 bits placed under mask.
uint32_t place(uint8_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1))
        shift++;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1))
        bits++;
    return (uint32_t(v) >> (8 - (bits > 8 ? 8 : bits))) << shift & mask;
}

// The pixel rows, bottom row first unless top-down, each padded to four bytes.
Bytes pixel_rows(const Rgb& pic, const Layout& l, Palette* pal)
{
    Bytes data;
    const size_t colours = l.bits <= 8 ? size_t(1) << l.bits : 0;
    for (int r = 0; r < pic.h; r++) {
        const int y = l.top_down ? r : pic.h - 1 - r;
        Bytes row;
        if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
            // Runs of one index, at most 255 pixels each, then the end of the line.
            for (int x = 0; x < pic.w;) {
                const int i = pal->index(pic.at(x, y), colours);
                int n = 1;
                while (x + n < pic.w && n < 255 && pal->index(pic.at(x + n, y), colours) == i)
                    n++;
                row.push_back(uint8_t(n));
                row.push_back(uint8_t(l.compression == BI_RLE4 ? (i << 4 | i) : i));
                x += n;
            }
            row.push_back(0);
            row.push_back(r == pic.h - 1 ? 1 : 0);  // end of line, or of the bitmap
            data.insert(data.end(), row.begin(), row.end());
            continue;
        }
        uint32_t acc = 0;
        int acc_bits = 0;
        for (int x = 0; x < pic.w; x++) {
            const uint8_t* p = pic.at(x, y);
            if (l.bits <= 8) {
                acc = acc << l.bits | uint32_t(pal->index(p, colours));
                acc_bits += l.bits;
                if (acc_bits == 8) {
                    row.push_back(uint8_t(acc));
                    acc = 0;
                    acc_bits = 0;
                }
            } else if (l.bits == 16) {
                const uint32_t v = l.compression == BI_BITFIELDS
                                       ? place(p[0], l.masks[0]) | place(p[1], l.masks[1]) | place(p[2], l.masks[2])
                                       : place(p[0], 0x7C00) | place(p[1], 0x03E0) | place(p[2], 0x001F);
                put16(&row, v);
            } else if (l.bits == 24) {
                row.push_back(p[2]);
                row.push_back(p[1]);
                row.push_back(p[0]);
            } else {
                const uint32_t v = l.compression == BI_BITFIELDS
                                       ? place(p[0], l.masks[0]) | place(p[1], l.masks[1]) |
                                             place(p[2], l.masks[2]) | place(0xFF, l.masks[3])
                                       : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                put32(&row, v);
            }
        }
        if (acc_bits)
            row.push_back(uint8_t(acc << (8 - acc_bits)));
        while (row.size() % 4)
            row.push_back(0);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

Bytes encode_bmp(const Rgb& pic, const Layout& l)
{
    Palette pal;
    const Bytes data = pixel_rows(pic, l, &pal);
    const size_t colours = l.bits <= 8 ? size_t(1) << l.bits : 0;
    const uint32_t entry = l.header == CORE_BYTES ? 3 : 4;
    const uint32_t masks = l.compression == BI_BITFIELDS && l.header == INFO_BYTES ? 12 : 0;
    const uint32_t offset = 14 + l.header + masks + uint32_t(colours) * entry;
    Bytes b = {'B', 'M'};
    put32(&b, offset + uint32_t(data.size()));
    put32(&b, 0);
    put32(&b, offset);
    put32(&b, l.header);
    if (l.header == CORE_BYTES) {
        put16(&b, uint32_t(pic.w));
        put16(&b, uint32_t(pic.h));
        put16(&b, 1);
        put16(&b, uint32_t(l.bits));
    } else {
        put32(&b, uint32_t(pic.w));
        put32(&b, l.top_down ? uint32_t(-pic.h) : uint32_t(pic.h));
        put16(&b, 1);
        put16(&b, uint32_t(l.bits));
        put32(&b, l.compression);
        put32(&b, uint32_t(data.size()));
        put32(&b, 2835);  // 72 dpi
        put32(&b, 2835);
        put32(&b, uint32_t(colours));
        put32(&b, 0);
        if (l.header == V4_BYTES) {
            for (uint32_t m : l.masks)
                put32(&b, m);
            put32(&b, 0x73524742);  // 'sRGB'
            b.insert(b.end(), 36 + 12, 0);  // end points and gamma
        } else if (masks) {
            for (int i = 0; i < 3; i++)
                put32(&b, l.masks[i]);
        }
    }
    for (size_t i = 0; i < colours; i++) {
        const uint32_t c = i < pal.rgb.size() ? pal.rgb[i] : 0;
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        if (entry == 4)
            b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

void picture_seeds(const std::string& game, const std::string& out)
{
    make_dir(out + "/fuzz_picture");
    // The game's own pictures as the build wrote them.
    const char* const shipped[] = {
        "img/grass.bmp", "img/col3.bmp", "img/shot.bmp", "img/crest.bmp", "img/logo.bmp",
        "img/bg.bmp", "img/hero/hero1.bmp", "img/grandma/evil1.bmp",
    };
    for (const char* name : shipped) {
        Bytes b;
        if (!read_bytes(game + "/" + name, &b)) {
            fail(game + "/" + name + ": cannot read");
            continue;
        }
        std::string seed = name;
        for (char& c : seed)
            if (c == '/')
                c = '_';
        write_bytes(out + "/fuzz_picture/" + seed, b);
    }
    // A sprite with white about it and a tile, in every layout; an odd width pads the rows.
    for (const char* name : {"img/hero/hero_shot2.bmp", "img/col5.bmp"}) {
        Rgb pic;
        if (!load_rgb(game + "/" + name, &pic)) {
            fail(game + "/" + name + ": SDL cannot read it");
            continue;
        }
        if (strstr(name, "col5")) {
            pic.w -= 1;  // a width that is no multiple of 4 (or 8, or 2)
            Bytes cut;
            for (int y = 0; y < pic.h; y++)
                cut.insert(cut.end(), &pic.px[size_t(y) * (pic.w + 1) * 3],
                           &pic.px[size_t(y) * (pic.w + 1) * 3] + size_t(pic.w) * 3);
            pic.px = cut;
        }
        const std::string stem = strstr(name, "hero") ? "hero" : "item";
        for (const Layout& l : layouts) {
            const std::string path = out + "/fuzz_picture/" + stem + "_" + l.name + ".bmp";
            write_bytes(path, encode_bmp(pic, l));
            // A seed the game refuses would only test the refusal.
            SDL_Surface* back = load_picture(path.c_str());
            if (!back || back->w != pic.w || back->h != pic.h)
                fail(path + ": the game does not load it back (" + SDL_GetError() + ")");
            SDL_FreeSurface(back);
        }
    }
}

// fuzz_replay's seeds: for each shipped level a run on the sets that loads it, walks the
// menu and plays its shortest way to the exit, through the replay text compiler; and one of
// each of its records at their edges.
void replay_seeds(const std::string& game, const std::string& out)
{
    make_dir(out + "/fuzz_replay");
    for (int set = 0; set < 2; set++) {
        for (int n = 1; n <= SET_LEVELS; n++) {
            const std::string path = game + "/" + level_str[set] + "level/level" + std::to_string(n) + ".grd";
            std::string text = "sets\nload set 0 level 1 kinds cycle\nload set " + std::to_string(set) +
                               " level " + std::to_string(n) + " seed " + std::to_string(n * 977) +
                               " kinds cycle\npass 6\nfire\npass 3\nfire space\npass 3\nfire down/space\n"
                               "pass enter\npace " + std::to_string(1 + n % 5) + "\n";
            for (int k : exit_keys(path, 0)) {
                std::string word;
                if (k & KEY_LEFT)
                    word += "+left";
                if (k & KEY_RIGHT)
                    word += "+right";
                if (k & KEY_JUMP)
                    word += "+jump";
                text += "tick " + (word.empty() ? std::string("-") : word.substr(1)) + "\n";
            }
            text += "pass 2 shot+button1+hat-left\nend escape\n";
            std::string bytes, why;
            if (!replay_text_compile(text, "seed", "", game, "1.0.0", &bytes, &why)) {
                fail(why);
                continue;
            }
            write_bytes(out + "/fuzz_replay/set" + std::to_string(set) + "_level" + std::to_string(n) + ".bdr",
                        Bytes(bytes.begin(), bytes.end()));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_seeds GAME_DIR OUT_DIR\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "make_seeds: SDL does not start: %s\n", SDL_GetError());
        return 1;
    }
    const std::string game = argv[1], out = argv[2];
    make_dir(out);
    level_seeds(game, out);
    tiled_seeds(game, out);
    font_seeds(game, out);
    picture_seeds(game, out);
    replay_seeds(game, out);
    SDL_Quit();
    return failed;
}

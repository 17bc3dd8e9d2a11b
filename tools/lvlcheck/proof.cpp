// proof.cpp: the checker's proof as a recorded run: the shortest path to the exit written
// as a replay of the level given with --run (the start menu, the intro, then one tick a
// move), and the tick trace the game must show playing it, predicted with the game's own
// tick and the grandmas walking as the game walks them.
#include "proof.h"

#include <cstdlib>
#include <cstring>

#include "game.h"
#include "io.h"
#include "outfile.h"
#include "replay.h"
#include "trace.h"

namespace {

constexpr int PROOF_PACE = 4;       // passes a tick, as a 60 Hz display draws an 80 ms tick
constexpr int TITLE_PASSES = 6;     // passes before the title delay ends
constexpr int MENU_PASSES = 3;      // passes between two menu firings
constexpr int LOADS = 3;            // the start-up's game, the menu's choice, the exit's

int to_string_sink(const uint8_t* data, size_t n, void* ctx)
{
    static_cast<std::string*>(ctx)->append(reinterpret_cast<const char*>(data), n);
    return 1;
}

ReplayWriter writer;

void passes(int n, uint32_t word, int fired)
{
    for (int i = 0; i < n; i++)
        replay_write_pass(&writer, 1, word, fired, 1, word);
}

uint32_t move_word(int m)
{
    const int keys = move_keys(m);
    return ((keys & KEY_LEFT) ? uint32_t(IN_LEFT) : 0u) | ((keys & KEY_RIGHT) ? uint32_t(IN_RIGHT) : 0u) |
           ((keys & KEY_JUMP) ? uint32_t(IN_JUMP) : 0u);
}

void tick(uint32_t word)
{
    passes(PROOF_PACE - 1, word, 0);
    passes(1, word, 1);
}

}  // namespace

void proof_kinds(_Level* l)
{
    int k = 0;
    for (_Item& it : l->items)
        if (it.type != 0)
            it.type = k++ % ITEM_KINDS + 1;
}

#ifndef BD_VERSION
#define BD_VERSION "unknown"
#endif

int write_proof(const char* file, const _Level* loaded, const SearchResult& r, const char* replay_file,
                const char* trace_file, std::string* why)
{
    // The record as the game reads it, before any kind is drawn.
    ReplayHeader h;
    memset(&h, 0, sizeof h);
    h.format = REPLAY_FORMAT;
    snprintf(h.version, sizeof h.version, "%s", BD_VERSION);
    h.run = 1;
    h.run_hash = replay_hash(loaded, sizeof *loaded);
    snprintf(h.run_name, sizeof h.run_name, "%s", file);
    ReplayLoad load;
    memset(&load, 0, sizeof load);
    load.source = LOAD_RUN;
    load.hash = h.run_hash;
    int k = 0;
    for (int i = 0; i < ITEM_SLOTS; i++)
        if (loaded->items[i].type != 0)
            load.kinds[i] = uint8_t(k++ % ITEM_KINDS + 1);

    if (replay_file) {
        std::string out;
        replay_write_begin(&writer, &h, to_string_sink, &out);
        for (int i = 0; i < LOADS; i++)
            replay_write_load(&writer, &load);
        passes(TITLE_PASSES, 0, 0);          // the start-up's check and the title
        passes(1, 0, 1);                     // the title delay ends
        passes(MENU_PASSES, 0, 0);
        passes(1, IN_SPACE, 1);              // Play New Game
        passes(MENU_PASSES, 0, 0);
        passes(1, IN_SPACE, 1);              // the first set: the --run level
        passes(MENU_PASSES, 0, 0);
        passes(1, IN_RETURN, 0);             // Enter on the intro starts play
        for (int t = 0; t < r.start_ticks; t++)
            tick(0);
        for (int m : r.path)
            tick(move_word(m));
        passes(1, 0, 0);                     // the frame that meets the exit
        replay_write_end(&writer, END_ESCAPE);
        if (!io_write(replay_file, out.data(), out.size(), why))
            return 0;
    }
    if (trace_file) {
        // The game as it starts play: a new game's counters, no jump or shot, the view at the
        // map's left edge, the enemies as loaded and not yet drawn.
        _Level* l = static_cast<_Level*>(malloc(sizeof *l));
        if (!l) {
            *why = "no memory";
            return 0;
        }
        memcpy(l, loaded, sizeof *l);
        proof_kinds(l);
        _Level* was = level;
        level = l;
        const int was_custom = custom_level;
        custom_level = 1;
        hero.pos = l->hero_start;
        hero.frame = 0;
        hero.dir = 1;
        build_evil(l);
        init_particles(emiter);
        offset = 0;
        jump = jump_ok = shoot_ani = hero_ani = 0;
        hero.x = hero.y = 0;
        score = 0;
        lives = NEW_GAME_LIVES;
        trace_reset();
        char text[OUTFILE_WHY];
        int ok = trace_start(trace_file, text, sizeof text);
        if (ok) {
            for (int i = 0; i < LOADS - 1; i++)
                trace_load();
            for (int t = 0; t < r.start_ticks; t++)
                run_tick(0);
            for (int m : r.path)
                run_tick(move_keys(m));
            trace_load();
            ok = trace_stop(text, sizeof text);
        }
        if (!ok)
            *why = text;
        level = was;
        custom_level = was_custom;
        free(l);
        return ok;
    }
    return 1;
}

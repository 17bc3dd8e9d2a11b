// proof.cpp: the checker's proof as a recorded run: the shortest path to the exit written
// as a replay of the level given with --run (the start menu, the intro, then one tick a
// move), and the tick trace the game must show playing it. The grandmas walk, and touch,
// as in the game: each tick is run after the frames a 60 Hz display draws in its period,
// drawn by the game's own map view (with the pictures loaded, since every contact is a
// test of drawn rectangles). Where a grandma would take a life, the hero stops where it
// last stood at rest before that and shoots the way it faces, then waits for the bullet,
// once more each time; when shots do not help, it waits longer there instead, or at an
// earlier rest, until it gets through.
#include "proof.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "game.h"
#include "progress.h"
#include "io.h"
#include "outfile.h"
#include "replay.h"
#include "trace.h"

#ifndef BD_VERSION
#define BD_VERSION "unknown"
#endif

namespace {

constexpr int PROOF_PACE = 4;       // passes a tick, as a 60 Hz display draws an 80 ms tick
constexpr int TITLE_PASSES = 6;     // passes before the title delay ends
constexpr int MENU_PASSES = 3;      // passes between two menu firings
constexpr int LOADS = 3;            // the start-up's game, the menu's choice, the exit's
constexpr int KEY_SHOT = 8;         // 's', beside lvlcheck.h's KEY_* bits
constexpr int SHOT_TICKS = 4;       // a shot's tick and the ticks waited for its bullet
constexpr int SHOT_ROUNDS = 6;      // shots tried at one rest before plain waits
constexpr int WAIT_STEP = 2;        // ticks a later round waits
constexpr int ROUNDS_MAX = SHOT_ROUNDS + 30;  // rounds at one rest before an earlier one
constexpr int LOOK_BACK = 6;        // moves before a loss the hero stops at the latest
constexpr int TRIES_MAX = 24;       // simulations before the plain path is written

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

uint32_t keys_word(int keys)
{
    return ((keys & KEY_LEFT) ? uint32_t(IN_LEFT) : 0u) | ((keys & KEY_RIGHT) ? uint32_t(IN_RIGHT) : 0u) |
           ((keys & KEY_JUMP) ? uint32_t(IN_JUMP) : 0u) | ((keys & KEY_SHOT) ? uint32_t(IN_SHOT) : 0u);
}

// Everything a tick or a frame of play changes.
struct Snapshot {
    _Hero hero;
    _Evil evil[EVIL_SLOTS];
    _Emiter emiter[EMITER_SLOTS];
    int offset, hero_ani, jump, jump_ok, shoot_ani, score, lives;
    _Item items[ITEM_SLOTS];
};

void save(Snapshot* s)
{
    s->hero = hero;
    memcpy(s->evil, evil, sizeof evil);
    memcpy(s->emiter, emiter, sizeof emiter);
    s->offset = offset;
    s->hero_ani = hero_ani;
    s->jump = jump;
    s->jump_ok = jump_ok;
    s->shoot_ani = shoot_ani;
    s->score = score;
    s->lives = lives;
    memcpy(s->items, level->items, sizeof s->items);
}

void restore(const Snapshot& s)
{
    hero = s.hero;
    memcpy(evil, s.evil, sizeof evil);
    memcpy(emiter, s.emiter, sizeof emiter);
    offset = s.offset;
    hero_ani = s.hero_ani;
    jump = s.jump;
    jump_ok = s.jump_ok;
    shoot_ani = s.shoot_ani;
    score = s.score;
    lives = s.lives;
    memcpy(level->items, s.items, sizeof s.items);
}

// The game as it starts play on l: a new game's counters, no jump or shot, the view at the
// map's left edge, the enemies as loaded and not yet drawn.
void start_play(_Level* l)
{
    level = l;
    hero.pos = l->hero_start;
    hero.frame = 0;
    hero.dir = 1;
    hero.x = hero.y = 0;
    build_evil(l);
    init_particles(emiter);
    offset = 0;
    jump = jump_ok = shoot_ani = hero_ani = 0;
    score = 0;
    lives = NEW_GAME_LIVES;
}

// One tick as the game plays it: its frames, each ending the level on the exit (or the game
// when no life is left), then the tick with keys held. 1 when a frame ended the level.
int play_tick(int keys)
{
    for (int f = 0; f < PROOF_PACE; f++) {
        draw_play(front, level);
        if (hero_on_exit(level) || lives < 0)
            return 1;
    }
    Uint8* held = SDL_GetKeyState(nullptr);
    held[SDLK_LEFT] = (keys & KEY_LEFT) != 0;
    held[SDLK_RIGHT] = (keys & KEY_RIGHT) != 0;
    held[SDLK_a] = (keys & KEY_JUMP) != 0;
    held[SDLK_s] = (keys & KEY_SHOT) != 0;
    proccess_game(PLAY_TICK_MS);
    return 0;
}

// The ticks put in front of a move for its rounds: shots first, then plain waits.
std::vector<int> inserted(int rounds)
{
    std::vector<int> keys;
    for (int j = 0; j < rounds; j++) {
        if (j < SHOT_ROUNDS) {
            keys.push_back(KEY_SHOT);
            keys.insert(keys.end(), SHOT_TICKS - 1, 0);
        } else {
            keys.insert(keys.end(), WAIT_STEP, 0);
        }
    }
    return keys;
}

constexpr int AIM_COLUMNS = 12;     // a grandma this near ahead is shot at
constexpr int AIM_SHOTS = 3;        // shots at most from one place

// 1 when a live grandma stands ahead of the hero, near, in the rows a bullet flies in.
int grandma_ahead()
{
    const long long h = static_cast<long long>(offset) + hero.pos;
    const long long row = (h % COLUMN_CELLS) + 1;
    const long long col = h / COLUMN_CELLS;
    for (const _Evil& e : evil) {
        if (e.set == -1 || e.dead)
            continue;
        const long long er = e.pos % COLUMN_CELLS, ec = e.pos / COLUMN_CELLS;
        const long long ahead = hero.dir == 1 ? ec - col : col - ec;
        if (row >= er && row < er + HERO_ROWS && ahead >= 1 && ahead <= AIM_COLUMNS)
            return 1;
    }
    return 0;
}

// The ticks of the plan: the moves with their rounds in front of them.
std::vector<int> plan_keys(const std::vector<int>& moves, const std::vector<int>& rounds)
{
    std::vector<int> keys;
    for (size_t i = 0; i < moves.size(); i++) {
        const std::vector<int> extra = inserted(rounds[i]);
        keys.insert(keys.end(), extra.begin(), extra.end());
        keys.push_back(moves[i]);
    }
    return keys;
}

// The frame after the last tick, the replay's last pass.
int last_frame()
{
    draw_play(front, level);
    return hero_on_exit(level) || lives < 0;
}

// The plan played as the replay plays it; 1 when a frame meets the exit.
int plan_ends(const std::vector<int>& keys)
{
    for (int k : keys)
        if (play_tick(k))
            return 1;
    return last_frame();
}

}  // namespace

void proof_kinds(_Level* l)
{
    int k = 0;
    for (_Item& it : l->items)
        if (it.type != 0)
            it.type = k++ % ITEM_KINDS + 1;
}

int write_proof(const char* file, const _Level* loaded, const SearchResult& r, const char* replay_file,
                const char* trace_file, int* reaches, std::string* why)
{
    *reaches = 0;
    if (!front) {
        *why = "the proof draws the game's frames: give the data tree with --data";
        return 0;
    }
    _Level* l = static_cast<_Level*>(malloc(sizeof *l));
    if (!l) {
        *why = "no memory";
        return 0;
    }
    memcpy(l, loaded, sizeof *l);
    proof_kinds(l);
    _Level* was = level;
    const int was_custom = custom_level;
    custom_level = 1;

    // The idle ticks to rest, then the path; the hero may wait before any move it makes
    // from rest, where an idle tick leaves it as it is.
    std::vector<int> moves(size_t(r.start_ticks), 0);
    for (int m : r.path)
        moves.push_back(move_keys(m));
    std::vector<int> rest(moves.size(), 0);
    start_play(l);
    for (size_t i = 0; i < moves.size(); i++) {
        const HeroState s = get_hero_state();
        Snapshot before;
        save(&before);
        Uint8* held = SDL_GetKeyState(nullptr);
        held[SDLK_LEFT] = held[SDLK_RIGHT] = held[SDLK_a] = held[SDLK_s] = 0;
        proccess_game(PLAY_TICK_MS);
        const HeroState idle = get_hero_state();
        rest[i] = i >= size_t(r.start_ticks) && idle.pos == s.pos && idle.offset == s.offset &&
                  idle.jump == s.jump && idle.jump_ok == s.jump_ok;
        restore(before);
        held[SDLK_LEFT] = (moves[i] & KEY_LEFT) != 0;
        held[SDLK_RIGHT] = (moves[i] & KEY_RIGHT) != 0;
        held[SDLK_a] = (moves[i] & KEY_JUMP) != 0;
        proccess_game(PLAY_TICK_MS);
    }
    std::vector<int> rounds(moves.size(), 0);
    std::vector<int> played;  // the ticks the last simulation played
    for (int tries = 0; tries < TRIES_MAX && !*reaches; tries++) {
        start_play(l);
        memcpy(l->items, loaded->items, sizeof l->items);
        proof_kinds(l);
        // Which move the first life was lost at, or the exit met. Standing at rest with a
        // grandma ahead, the hero shoots first.
        int lost = -1, met = 0;
        played.clear();
        for (size_t i = 0; i < moves.size() && !met && lost < 0; i++) {
            std::vector<int> ticks = inserted(rounds[i]);
            for (int shot = 0; rest[i] && shot < AIM_SHOTS && grandma_ahead(); shot++)
                ticks.insert(ticks.begin(), {KEY_SHOT, 0, 0, 0});
            ticks.push_back(moves[i]);
            for (size_t t = 0; t < ticks.size() && !met && lost < 0; t++) {
                met = play_tick(ticks[t]);
                played.push_back(ticks[t]);
                if (lives < NEW_GAME_LIVES)
                    lost = int(i);
            }
        }
        if (lost < 0) {
            *reaches = met || last_frame();
            break;
        }
        // One round more at the last rest a few moves before the loss (a grandma next to
        // the hero is too near to shoot); a rest whose rounds ran out is given up for the
        // one before it.
        int at = lost - LOOK_BACK;
        while (at >= 0 && (!rest[size_t(at)] || rounds[size_t(at)] >= ROUNDS_MAX)) {
            if (rounds[size_t(at)] >= ROUNDS_MAX)
                rounds[size_t(at)] = 0;
            at--;
        }
        if (at < 0)
            break;
        rounds[size_t(at)]++;
    }
    // Without a way past the grandmas the proof is the plain path, and the trace shows
    // where it loses its life.
    std::fill(rounds.begin(), rounds.end(), 0);
    const std::vector<int> keys = *reaches ? played : plan_keys(moves, rounds);

    // The run as the game will show it: its trace, and whether the exit loads the level again.
    int ok = 1;
    char text[OUTFILE_WHY] = "";
    start_play(l);
    memcpy(l->items, loaded->items, sizeof l->items);
    proof_kinds(l);
    trace_reset();
    if (trace_file)
        ok = trace_start(trace_file, text, sizeof text);
    int met = 0;
    if (ok) {
        for (int i = 0; i < LOADS - 1; i++)
            trace_load();
        met = plan_ends(keys);
        if (met)
            trace_load();
        if (trace_file)
            ok = trace_stop(text, sizeof text);
    }
    if (!ok)
        *why = text;
    if (ok && replay_file) {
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
        std::string out;
        replay_write_begin(&writer, &h, to_string_sink, &out);
        for (int i = 0; i < LOADS - 1 + met; i++)
            replay_write_load(&writer, &load);
        passes(TITLE_PASSES, 0, 0);          // the start-up's check and the title
        passes(1, 0, 1);                     // the title delay ends
        passes(MENU_PASSES, 0, 0);
        passes(1, IN_SPACE, 1);              // Play New Game
        passes(MENU_PASSES, 0, 0);
        passes(1, IN_SPACE, 1);              // the first set: the --run level
        passes(MENU_PASSES, 0, 0);
        passes(1, IN_RETURN, 0);             // Enter on the intro starts play
        for (int key : keys) {
            passes(PROOF_PACE - 1, keys_word(key), 0);
            passes(1, keys_word(key), 1);
        }
        passes(1, 0, 0);                     // the frame that meets the exit
        replay_write_end(&writer, END_ESCAPE);
        if (!io_write(replay_file, out.data(), out.size(), why))
            ok = 0;
    }
    level = was;
    custom_level = was_custom;
    free(l);
    return ok;
}

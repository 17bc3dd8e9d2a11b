// proof.cpp: the checker's proof as a recorded run: a way to the exit written as a replay
// of the level given with --run (the start menu, the intro, then one tick a move), and the
// tick trace the game must show playing it. The grandmas walk, and touch, as in the game:
// each tick is run after the frames a 60 Hz display draws in its period, drawn by the
// game's own map view (with the pictures loaded, since every contact is a test of drawn
// rectangles). The way is searched in that same play, tick by tick over saved and restored
// game states (a beam, below), guided by the grandma-free search's distance to the exit, so
// it waits, shoots, jumps over or steps back where a grandma is in the way and loses no
// life. Invariant: a state holds everything a frame or a tick reads that changes in play
// (Snapshot); everything else (the level's map, the pictures) stays as loaded.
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

int to_string_sink(const uint8_t* data, size_t n, void* ctx)
{
    static_cast<std::string*>(ctx)->append(reinterpret_cast<const char*>(data), n);
    return 1;
}

ReplayWriter writer;
// Where the frames are drawn. The search draws on a surface of one pixel, without the
// background and the tiles: every blit is clipped away or left out, and the places a frame
// gives the figures (the contact tests' rectangles, made of the figures' pictures) are
// those of the full screen, which the run's own trace is drawn on.
SDL_Surface* canvas;
SDL_Surface* kept_tiles[TILE_SLOTS + 1];  // gfx, then bg[0], while the search draws without them

void draw_bare(int bare)
{
    for (int i = 0; i < TILE_SLOTS; i++) {
        if (bare)
            kept_tiles[i] = gfx[i];
        gfx[i] = bare ? nullptr : kept_tiles[i];
    }
    if (bare)
        kept_tiles[TILE_SLOTS] = bg[0];
    bg[0] = bare ? nullptr : kept_tiles[TILE_SLOTS];
}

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
    int offset, hero_ani, jump, jump_ok, shoot_ani, walk_step, score, lives;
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
    s->walk_step = walk_step;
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
    walk_step = s.walk_step;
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
    jump = jump_ok = shoot_ani = hero_ani = walk_step = 0;
    score = 0;
    lives = NEW_GAME_LIVES;
}

// One tick as the game plays it: its frames, each ending the level on the exit (or the game
// when no life is left), then the tick with keys held. 1 when a frame ended the level.
int play_tick(int keys)
{
    for (int f = 0; f < PROOF_PACE; f++) {
        draw_play(canvas, level);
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

// The frame after the last tick, the replay's last pass.
int last_frame()
{
    draw_play(canvas, level);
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

// The hero's distance to the exit ------------------------------------------------------
// The grandma-free search's graph once more, walked back from the exit: for every hero state
// the fewest ticks to the exit without grandmas. It guides the search below; the hero's
// movement does not depend on the grandmas, bullets, items or the shot, so it is exact for
// every game state with that hero state.

constexpr int FAR = 1 << 30;                                // no way to the exit known
constexpr int TO_EXIT = -2;                                 // a move that reaches the exit

// dist[state_index] for every hero state reachable from start, FAR for the rest. The level's
// items are taken by the ticks and given back.
void exit_distances(const HeroState& start, std::vector<int>* dist)
{
    dist->assign(size_t(STATE_SLOTS), FAR);
    const int first = state_index(start);
    if (first < 0)
        return;
    _Item items[ITEM_SLOTS];
    memcpy(items, level->items, sizeof items);
    for (_Evil& e : evil)
        e.set = -1;
    init_particles(emiter);
    std::vector<int> seen(size_t(STATE_SLOTS), -1);  // queue position of each state
    std::vector<int> queue{first};
    std::vector<int> next;                              // MOVE_COUNT successors a queued state
    seen[size_t(first)] = 0;
    for (size_t head = 0; head < queue.size(); head++) {
        for (int m = 0; m < MOVE_COUNT; m++) {
            set_hero_state(state_at(queue[head]));
            run_tick(move_keys(m));
            const int at = state_index(get_hero_state());
            if (on_exit()) {
                next.push_back(TO_EXIT);
                continue;
            }
            if (at >= 0 && seen[size_t(at)] < 0) {
                seen[size_t(at)] = int(queue.size());
                queue.push_back(at);
            }
            next.push_back(at >= 0 ? seen[size_t(at)] : -1);
        }
    }
    memcpy(level->items, items, sizeof items);
    // Backwards from the exit, breadth first, over the reversed moves.
    const size_t count = queue.size();
    std::vector<int> into_start(count + 1, 0);
    for (int to : next)
        if (to >= 0)
            into_start[size_t(to) + 1]++;
    for (size_t i = 0; i < count; i++)
        into_start[i + 1] += into_start[i];
    std::vector<int> into(static_cast<size_t>(into_start[count]));
    std::vector<int> fill(into_start.begin(), into_start.end() - 1);
    std::vector<int> by_queue(count, FAR);
    std::vector<int> work;
    for (size_t i = 0; i < next.size(); i++) {
        const size_t from = i / MOVE_COUNT;
        if (next[i] >= 0)
            into[size_t(fill[size_t(next[i])]++)] = int(from);
        else if (next[i] == TO_EXIT && by_queue[from] == FAR) {
            by_queue[from] = 1;
            work.push_back(int(from));
        }
    }
    for (size_t w = 0; w < work.size(); w++) {
        const int at = work[w];
        for (int j = into_start[size_t(at)]; j < into_start[size_t(at) + 1]; j++) {
            if (by_queue[size_t(into[size_t(j)])] == FAR) {
                by_queue[size_t(into[size_t(j)])] = by_queue[size_t(at)] + 1;
                work.push_back(into[size_t(j)]);
            }
        }
    }
    for (size_t i = 0; i < count; i++)
        (*dist)[size_t(queue[i])] = by_queue[i];
}

// The search past the grandmas -----------------------------------------------------------
// Decision: a beam search over the real game state, one tick a step, rather than patches
// on the grandma-free path. Each step plays every move (the six of the search and a shot)
// from every kept state with the game's own frames and tick, drops each that loses a life,
// merges identical states, and keeps the BEAM states nearest the exit (by the table above),
// at most PER_PLACE of them on one hero state, so waiting, shooting, jumping over and
// stepping back all stay in the beam beside the states that pressed on. Ties go to the
// earlier kept state and the search's move order, so the proof is the same on every run.
// It is tried with a narrow beam first and a wider one while it finds nothing: most levels
// need little room, the crowded ones more.

const int beam_moves[] = {
    KEY_RIGHT,             // on
    KEY_JUMP | KEY_RIGHT,  // a running jump
    0,                     // wait
    KEY_JUMP,              // a standing jump
    KEY_SHOT,              // a shot the way the hero faces
    KEY_LEFT,              // back
    KEY_JUMP | KEY_LEFT,   // a running jump back
};
constexpr int BEAM_MOVES = sizeof beam_moves / sizeof beam_moves[0];
const int beam_widths[] = {
    8,    // enough where the grandmas are few
    48,   // enough for every shipped level
    256,  // the widest tried
};
constexpr int PER_PLACE = 3;           // kept states on one hero state
constexpr int BEAM_TICKS_MIN = 400;    // ticks a search may take at least
constexpr int BEAM_TICKS_FACTOR = 4;   // and this many times the grandma-free path's ticks
constexpr int STALL_TICKS = 120;       // ticks without coming nearer after which a beam gives up

uint64_t snapshot_hash(const Snapshot& s)
{
    return replay_hash(&s, sizeof s);
}

struct Node {
    Snapshot state;
    int parent;     // index among the previous step's kept nodes
    int move;       // index into beam_moves
    int dist;       // ticks to the exit without grandmas; 0 on the exit
    int place;      // state_index, or -1
    uint64_t hash;
};

// Keys of a way from the state now (after the idle start) to the exit without losing a life,
// or empty.
std::vector<int> beam_search(const std::vector<int>& dist, int width, int max_ticks)
{
    std::vector<Node> kept(1), made;
    made.reserve(size_t(width) * BEAM_MOVES);
    memset(&kept[0].state, 0, sizeof kept[0].state);
    save(&kept[0].state);
    kept[0].parent = -1;
    kept[0].move = 0;
    kept[0].dist = 0;
    kept[0].place = -1;
    kept[0].hash = 0;
    // The choices of every step, to walk back from the exit: (parent, move) of each kept node.
    std::vector<std::vector<std::pair<int, int>>> steps;
    std::vector<uint8_t> on_place(size_t(STATE_SLOTS), 0);
    std::vector<uint64_t> hashes;
    std::vector<int> order;
    int nearest = FAR, nearest_tick = 0;
    for (int tick = 0; tick < max_ticks && !kept.empty() && tick - nearest_tick < STALL_TICKS; tick++) {
        made.clear();
        int done = -1;
        for (size_t k = 0; k < kept.size() && done < 0; k++) {
            for (int m = 0; m < BEAM_MOVES; m++) {
                restore(kept[k].state);
                if (play_tick(beam_moves[m]) || lives < NEW_GAME_LIVES)
                    continue;
                Node n;
                memset(&n.state, 0, sizeof n.state);
                save(&n.state);
                n.parent = int(k);
                n.move = m;
                n.place = state_index(get_hero_state());
                n.dist = hero_on_exit(level) ? 0 : n.place >= 0 ? dist[size_t(n.place)] : FAR;
                if (n.dist == FAR)
                    continue;
                n.hash = snapshot_hash(n.state);
                made.push_back(n);
                if (n.dist == 0) {
                    done = int(made.size()) - 1;
                    break;
                }
            }
        }
        if (done >= 0) {
            std::vector<int> keys{beam_moves[made[size_t(done)].move]};
            for (int at = made[size_t(done)].parent, s = int(steps.size()) - 1; s >= 0; s--) {
                keys.push_back(beam_moves[steps[size_t(s)][size_t(at)].second]);
                at = steps[size_t(s)][size_t(at)].first;
            }
            std::reverse(keys.begin(), keys.end());
            return keys;
        }
        // Nearest first; made is already in (kept order, move order), so a stable sort keeps ties so.
        order.resize(made.size());
        for (size_t i = 0; i < made.size(); i++)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(),
                         [&made](int a, int b) { return made[size_t(a)].dist < made[size_t(b)].dist; });
        if (!order.empty() && made[size_t(order[0])].dist < nearest) {
            nearest = made[size_t(order[0])].dist;
            nearest_tick = tick;
        }
        std::vector<Node> next;
        next.reserve(size_t(width));
        hashes.clear();
        std::vector<std::pair<int, int>> step;
        for (int i : order) {
            if (int(next.size()) >= width)
                break;
            const Node& n = made[size_t(i)];
            if (n.place >= 0 && on_place[size_t(n.place)] >= PER_PLACE)
                continue;
            if (std::find(hashes.begin(), hashes.end(), n.hash) != hashes.end())
                continue;
            hashes.push_back(n.hash);
            if (n.place >= 0)
                on_place[size_t(n.place)]++;
            step.emplace_back(n.parent, n.move);
            next.push_back(n);
        }
        for (const Node& n : next)
            if (n.place >= 0)
                on_place[size_t(n.place)] = 0;
        steps.push_back(step);
        kept.swap(next);
    }
    return {};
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

    // The idle ticks to rest, then a way past the grandmas from there; without one the
    // proof is the plain path, and the trace shows where it loses its life.
    std::vector<int> keys(size_t(r.start_ticks), 0);
    canvas = front;
    start_play(l);
    int alive = 1;
    for (int k : keys)
        if (play_tick(k) || lives < NEW_GAME_LIVES)
            alive = 0;
    std::vector<int> way;
    if (alive) {
        std::vector<int> dist;
        Snapshot rest;
        memset(&rest, 0, sizeof rest);
        save(&rest);
        exit_distances(get_hero_state(), &dist);
        const int ticks = std::max(BEAM_TICKS_MIN, BEAM_TICKS_FACTOR * int(r.path.size()));
        const SDL_PixelFormat* f = front->format;
        SDL_Surface* dot = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, f->BitsPerPixel, f->Rmask, f->Gmask,
                                                f->Bmask, f->Amask);
        canvas = dot ? dot : front;
        draw_bare(1);
        for (int width : beam_widths) {
            restore(rest);
            way = beam_search(dist, width, ticks);
            if (!way.empty())
                break;
        }
        draw_bare(0);
        canvas = front;
        if (dot)
            SDL_FreeSurface(dot);
    }
    if (way.empty())
        for (int m : r.path)
            way.push_back(move_keys(m));
    keys.insert(keys.end(), way.begin(), way.end());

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
        *reaches = met && lives == NEW_GAME_LIVES;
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

// search.cpp: the hero's breadth-first search through a level. Every step is a real game
// tick (proccess_game with the keys written into SDL's key state array, then one frame's
// logic), so the search cannot drift from the game's own movement rules.
#include "lvlcheck.h"

#include <SDL.h>

#include <cstring>

#include "game.h"

namespace {

constexpr int SETTLE_TICKS = 200;        // idle ticks the hero gets to come to rest
constexpr int LAST_TOP_ROW = COLUMN_CELLS - HERO_ROWS;  // the hero's top row while it lies in one column
constexpr int LEADS_OUT = -2;            // a move that reaches the exit

// Search order for moves that reach a state in the same number of ticks: right first, so
// the path found walks right in long runs where it can.
const int search_order[MOVE_COUNT] = {
    MOVE_RIGHT,       // the usual way on
    MOVE_JUMP_RIGHT,  // a running jump
    MOVE_NONE,        // waiting (a fall, a jump's rise)
    MOVE_JUMP,        // a standing jump
    MOVE_LEFT,        // back
    MOVE_JUMP_LEFT,   // a running jump back
};

const int keys_of_move[MOVE_COUNT] = {
    0,                    // MOVE_NONE
    KEY_LEFT,             // MOVE_LEFT
    KEY_RIGHT,            // MOVE_RIGHT
    KEY_JUMP,             // MOVE_JUMP
    KEY_JUMP | KEY_LEFT,  // MOVE_JUMP_LEFT
    KEY_JUMP | KEY_RIGHT, // MOVE_JUMP_RIGHT
};

const char* const move_names[MOVE_COUNT] = {
    "N",   // MOVE_NONE
    "L",   // MOVE_LEFT
    "R",   // MOVE_RIGHT
    "J",   // MOVE_JUMP
    "JL",  // MOVE_JUMP_LEFT
    "JR",  // MOVE_JUMP_RIGHT
};

int same_state(const HeroState& a, const HeroState& b)
{
    return a.pos == b.pos && a.offset == b.offset && a.jump == b.jump && a.jump_ok == b.jump_ok;
}

// Records the faults s shows; 1 when it shows any, so the search goes no further from it.
int note_faults(SearchResult* r, const HeroState& s, const std::vector<int>& moves)
{
    int any = 0;
    for (int f = 0; f < FAULT_COUNT; f++) {
        if (!state_fault(s, f))
            continue;
        any = 1;
        if (!r->faults[f].seen) {
            r->faults[f].seen = 1;
            r->faults[f].state = s;
            r->faults[f].moves = moves;
        }
    }
    return any;
}

std::vector<int> moves_to(const std::vector<int>& parent, const std::vector<unsigned char>& via,
                          int index)
{
    std::vector<int> moves;
    while (parent[index] != index) {
        moves.push_back(via[index]);
        index = parent[index];
    }
    return std::vector<int>(moves.rbegin(), moves.rend());
}

// Idle ticks from the load until the hero's state repeats: the intro screen already runs
// the tick, so by the time the player can press a key the hero has landed. Every frame of
// play ends the level when the hero's top-left cell is on an exit, before any tick has run
// too, so a hero that starts on one, or falls past one coming to rest, never gets a move:
// the first level of a set shows play at once, and the next ones end on their first frame.
void settle_start(SearchResult* r)
{
    HeroState s = get_hero_state();
    s.jump = 0;
    s.jump_ok = 0;
    std::vector<int> none;
    r->start_ok = 0;
    r->start_exit = 0;
    r->start_ticks = 0;
    for (int t = 0; t < SETTLE_TICKS; t++) {
        set_hero_state(s);
        if (on_exit()) {
            r->start_exit = 1;
            break;
        }
        if (note_faults(r, s, none))
            break;
        run_tick(0);
        r->start_ticks = t + 1;
        HeroState next = get_hero_state();
        if (same_state(next, s)) {
            r->start_ok = 1;
            break;
        }
        s = next;
    }
    r->start = s;
}

// Marks every queued state from which some moves lead to the exit, working back from the
// exit; the first (nearest) state left unmarked is a trap.
void find_traps(SearchResult* r, const std::vector<int>& queue, const std::vector<int>& next_of,
                const std::vector<int>& parent, const std::vector<unsigned char>& via)
{
    size_t count = queue.size();
    std::vector<int> into_start(count + 1, 0);
    for (size_t i = 0; i < count * MOVE_COUNT; i++)
        if (next_of[i] >= 0)
            into_start[next_of[i] + 1]++;
    for (size_t i = 0; i < count; i++)
        into_start[i + 1] += into_start[i];
    std::vector<int> into(into_start[count]);
    std::vector<int> fill(into_start.begin(), into_start.end() - 1);
    std::vector<char> good(count, 0);
    std::vector<int> work;
    for (size_t i = 0; i < count * MOVE_COUNT; i++) {
        int from = static_cast<int>(i / MOVE_COUNT);
        if (next_of[i] >= 0)
            into[fill[next_of[i]]++] = from;
        else if (next_of[i] == LEADS_OUT && !good[from]) {
            good[from] = 1;
            work.push_back(from);
        }
    }
    while (!work.empty()) {
        int at = work.back();
        work.pop_back();
        for (int j = into_start[at]; j < into_start[at + 1]; j++) {
            if (!good[into[j]]) {
                good[into[j]] = 1;
                work.push_back(into[j]);
            }
        }
    }
    if (!r->found)
        return;
    for (size_t i = 0; i < count; i++) {
        if (good[i])
            continue;
        r->faults[FAULT_TRAP].seen = 1;
        r->faults[FAULT_TRAP].state = state_at(queue[i]);
        r->faults[FAULT_TRAP].moves = moves_to(parent, via, queue[i]);
        return;
    }
}

}  // namespace

int state_index(const HeroState& s)
{
    if (s.pos < 0 || s.pos >= VIEW_CELLS || s.offset < 0 || s.offset % COLUMN_CELLS != 0)
        return -1;
    int step = s.offset / COLUMN_CELLS;
    if (step >= OFFSET_STEPS || s.jump < 0 || s.jump >= JUMP_STATES)
        return -1;
    return ((step * VIEW_CELLS + s.pos) * JUMP_STATES + s.jump) * 2 + (s.jump_ok != 0);
}

HeroState state_at(int index)
{
    HeroState s;
    s.jump_ok = index % 2;
    index /= 2;
    s.jump = index % JUMP_STATES;
    index /= JUMP_STATES;
    s.pos = index % VIEW_CELLS;
    s.offset = index / VIEW_CELLS * COLUMN_CELLS;
    return s;
}

int move_keys(int m)
{
    return keys_of_move[m];
}

int keys_move(int keys)
{
    for (int m = 0; m < MOVE_COUNT; m++)
        if (keys_of_move[m] == keys)
            return m;
    return MOVE_NONE;
}

const char* move_name(int m)
{
    return move_names[m];
}

void set_hero_state(const HeroState& s)
{
    hero.pos = s.pos;
    offset = s.offset;
    jump = s.jump;
    jump_ok = s.jump_ok;
    shoot_ani = 0;
    hero_ani = 0;
    hero.frame = 0;
    // Never drawn, so neither the hero nor an enemy takes part in a contact test.
    hero.x = 0;
    hero.y = 0;
}

HeroState get_hero_state()
{
    HeroState s;
    s.pos = hero.pos;
    s.offset = offset;
    s.jump = jump;
    s.jump_ok = jump_ok;
    return s;
}

void run_tick(int keys)
{
    Uint8* held = SDL_GetKeyState(nullptr);
    held[SDLK_LEFT] = (keys & KEY_LEFT) != 0;
    held[SDLK_RIGHT] = (keys & KEY_RIGHT) != 0;
    held[SDLK_a] = (keys & KEY_JUMP) != 0;
    held[SDLK_s] = 0;
    proccess_game(PLAY_TICK_MS);
    logic();
}

int on_exit()
{
    return hero_on_exit(level);
}

int state_fault(const HeroState& s, int f)
{
    int h = s.offset + s.pos;
    switch (f) {
    case FAULT_WRAP:
        return h >= 0 && h % COLUMN_CELLS > LAST_TOP_ROW;
    case FAULT_VIEW:
        return s.pos < 0 || s.pos >= VIEW_CELLS;
    default:
        return 0;
    }
}

void search_level(SearchResult* r)
{
    for (int i = 0; i < EVIL_SLOTS; i++)
        evil[i].set = -1;
    init_particles(emiter);
    for (int f = 0; f < FAULT_COUNT; f++)
        r->faults[f] = FaultSeen{0, HeroState{0, 0, 0, 0}, {}};
    r->found = 0;
    r->path.clear();
    r->states = 0;
    settle_start(r);
    r->max_column = (r->start.offset + r->start.pos) / COLUMN_CELLS;
    int first = state_index(r->start);
    if (first < 0 || r->start_exit)
        return;

    std::vector<int> parent(STATE_SLOTS, -1);
    std::vector<unsigned char> via(STATE_SLOTS, 0);
    std::vector<int> queue;
    queue.reserve(1 << 16);
    // The moves out of each queued state, by queue position: another queued state, or
    // LEADS_OUT for the exit, or -1 for a state that goes nowhere the search follows.
    std::vector<int> next_of;
    next_of.reserve(MOVE_COUNT << 16);
    std::vector<int> queued(STATE_SLOTS, -1);
    parent[first] = first;
    queued[first] = 0;
    queue.push_back(first);
    for (size_t head = 0; head < queue.size(); head++) {
        int at = queue[head];
        next_of.resize((head + 1) * MOVE_COUNT, -1);
        HeroState s = state_at(at);
        r->states++;
        int column = (s.offset + s.pos) / COLUMN_CELLS;
        if (column > r->max_column)
            r->max_column = column;
        for (int k = 0; k < MOVE_COUNT; k++) {
            int m = search_order[k];
            set_hero_state(s);
            run_tick(move_keys(m));
            HeroState next = get_hero_state();
            int exit_here = on_exit();
            int index = state_index(next);
            if (exit_here)
                next_of[head * MOVE_COUNT + k] = LEADS_OUT;
            else if (index >= 0 && queued[index] >= 0)
                next_of[head * MOVE_COUNT + k] = queued[index];
            if (index >= 0 && parent[index] >= 0)
                continue;
            std::vector<int> moves;
            if (index < 0 || exit_here || state_fault(next, FAULT_WRAP)) {
                moves = moves_to(parent, via, at);
                moves.push_back(m);
            }
            if (index < 0) {
                note_faults(r, next, moves);
                continue;
            }
            parent[index] = at;
            via[index] = static_cast<unsigned char>(m);
            // The level ends on the exit, so nothing goes on from there.
            if (exit_here) {
                if (!r->found) {
                    r->found = 1;
                    r->path = moves;
                }
                continue;
            }
            if (note_faults(r, next, moves))
                continue;
            queued[index] = static_cast<int>(queue.size());
            next_of[head * MOVE_COUNT + k] = queued[index];
            queue.push_back(index);
        }
    }
    find_traps(r, queue, next_of, parent, via);
}

std::vector<int> path_cells(const HeroState& start, const std::vector<int>& moves)
{
    std::vector<int> cells;
    set_hero_state(start);
    cells.push_back(start.offset + start.pos);
    for (int m : moves) {
        run_tick(move_keys(m));
        cells.push_back(offset + hero.pos);
    }
    return cells;
}

int replay_keys(const HeroState& start, const std::vector<int>& keys, int tail)
{
    set_hero_state(start);
    int total = static_cast<int>(keys.size()) + tail;
    for (int t = 0; t < total; t++) {
        int k = keys.empty() ? 0 : keys[t < static_cast<int>(keys.size()) ? t : keys.size() - 1];
        // The state carries over from tick to tick: only the keys change here.
        HeroState s = get_hero_state();
        if (state_index(s) < 0)
            return -1;
        run_tick(k);
        if (on_exit())
            return t + 1;
    }
    return -1;
}

namespace {

constexpr int FIGURE_W = HERO_COLUMNS * CELL_PIXELS;  // the hero's and a grandma's pictures
constexpr int FIGURE_H = HERO_ROWS * CELL_PIXELS;
constexpr int HERO_SLOTS = sizeof hgfx / sizeof hgfx[0];

// Blank pictures put into the empty figure slots for the contact test, and taken out again.
struct StandIns {
    SDL_Surface* made[HERO_SLOTS + EVIL_SET_FRAMES];
    SDL_Surface** slot[HERO_SLOTS + EVIL_SET_FRAMES];
    int count;
};

void put_stand_in(StandIns* s, SDL_Surface** slot)
{
    if (*slot)
        return;
    SDL_Surface* img = SDL_CreateRGBSurface(SDL_SWSURFACE, FIGURE_W, FIGURE_H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!img)
        return;
    *slot = img;
    s->made[s->count] = img;
    s->slot[s->count] = slot;
    s->count++;
}

void take_stand_ins(StandIns* s)
{
    for (int i = 0; i < s->count; i++) {
        *s->slot[i] = nullptr;
        SDL_FreeSurface(s->made[i]);
    }
    s->count = 0;
}

// A life as the game starts one after a death: the view at the map's left edge, the hero
// at its start with no jump or shot running, no bullets, and the grandma of slot alone.
void start_life(const _Level* l, int slot)
{
    offset = 0;
    hero.pos = l->hero_start;
    hero.frame = 0;
    hero.dir = 1;
    hero.x = 0;
    hero.y = 0;
    jump = 0;
    jump_ok = 1;
    shoot_ani = 0;
    hero_ani = 0;
    init_particles(emiter);
    build_evil(l);
    for (int i = 0; i < EVIL_SLOTS; i++)
        if (i != slot)
            evil[i].set = -1;
}

}  // namespace

std::vector<StartKill> start_kills(_Level* l)
{
    std::vector<StartKill> kills;
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!screen)
        return kills;
    StandIns s;
    s.count = 0;
    for (int i = 0; i < HERO_SLOTS; i++)
        put_stand_in(&s, &hgfx[i]);
    for (int i = 0; i < EVIL_SET_FRAMES; i++)
        put_stand_in(&s, &evil_gfx[i]);

    _Level* kept_level = level;
    const _Hero kept_hero = hero;
    const int kept[] = {offset, jump, jump_ok, shoot_ani, hero_ani, lives, score};
    _Item items[ITEM_SLOTS];
    memcpy(items, l->items, sizeof items);
    level = l;
    for (int slot = 0; slot < EVIL_SLOTS; slot++) {
        if (l->evil_start[slot] == 0)
            continue;
        start_life(l, slot);
        lives = 1;
        // A frame comes first: the contact test reads where the last frame drew each figure.
        for (int t = 1; t <= REACT_TICKS && lives == 1; t++) {
            draw_play(screen, l);
            run_tick(0);
            if (lives != 1)
                kills.push_back(StartKill{slot, l->evil_start[slot], t});
        }
        memcpy(l->items, items, sizeof items);
    }
    for (int i = 0; i < EVIL_SLOTS; i++)
        evil[i].set = -1;
    init_particles(emiter);
    level = kept_level;
    hero = kept_hero;
    offset = kept[0];
    jump = kept[1];
    jump_ok = kept[2];
    shoot_ani = kept[3];
    hero_ani = kept[4];
    lives = kept[5];
    score = kept[6];
    take_stand_ins(&s);
    SDL_FreeSurface(screen);
    return kills;
}

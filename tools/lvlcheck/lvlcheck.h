// lvlcheck.h: the level checker's parts: the hero's search through a level, driven by the
// game's own tick, and the checks and reports built on it.
#pragma once

#include <string>
#include <vector>

#include "game.h"
#include "level.h"

// One tick's input: the keys held when the tick reads them.
enum Move {
    MOVE_NONE,        // nothing held
    MOVE_LEFT,        // left arrow
    MOVE_RIGHT,       // right arrow
    MOVE_JUMP,        // 'a'
    MOVE_JUMP_LEFT,   // 'a' and left
    MOVE_JUMP_RIGHT,  // 'a' and right
    MOVE_COUNT
};

// The keys of a move, as bits.
constexpr int KEY_LEFT = 1;
constexpr int KEY_RIGHT = 2;
constexpr int KEY_JUMP = 4;

// What moves the hero between ticks; everything else the tick touches (frame, dir,
// hero_ani) is animation only while no shot runs, and the search never shoots.
struct HeroState {
    int pos;      // view cell
    int offset;   // map cell of the view's first cell
    int jump;     // 0, or 2 to 8 between the ticks of a jump
    int jump_ok;  // 1 once the hero has stood
};

// Every hero state as one number, for the searches' tables of STATE_SLOTS entries.
constexpr int JUMP_STATES = 9;                              // jump holds 0 to 8
constexpr int OFFSET_STEPS = MAP_CELLS / COLUMN_CELLS + 2;  // view offsets the index holds
constexpr int STATE_SLOTS = OFFSET_STEPS * VIEW_CELLS * JUMP_STATES * 2;
// The state's number, or -1 for a state no table holds.
int state_index(const HeroState& s);
// The state a number stands for.
HeroState state_at(int index);

// What the game lets a hero meet that no level is meant to have. Cells off the map are
// not among them: the game blocks every one, so the map's edges are walls of their own,
// and the view stops at the map's end by itself.
enum Fault {
    FAULT_WRAP,       // the hero passes through the end of a column
    FAULT_VIEW,       // the hero leaves the view
    FAULT_TRAP,       // the hero gets where the exit cannot be reached any more
    FAULT_COUNT
};

// The first (shortest) way the search found to each fault.
struct FaultSeen {
    int seen;                 // 1 when some reachable state shows it
    HeroState state;          // the state that shows it
    std::vector<int> moves;   // the moves that lead there from the start
};

// Everything one search found.
struct SearchResult {
    HeroState start;               // the hero at rest after the load
    int start_ok;                  // 0 when the hero never comes to rest
    int start_exit;                // 1 when the level ends before the player moves: the
                                   // hero's top-left cell meets an exit while it comes to rest
    int start_ticks;               // the idle ticks from the load to start (or to the exit)
    int states;                    // reachable states
    int found;                     // 1 when the exit is reached
    std::vector<int> path;         // shortest moves from start to the exit
    int max_column;                // the furthest map column the hero's left cell reaches
    FaultSeen faults[FAULT_COUNT];
};

// The keys held in move m.
int move_keys(int m);
// The move that holds keys (KEY_* bits).
int keys_move(int keys);
// A short name of move m: N, L, R, J, JL, JR.
const char* move_name(int m);

// Puts the game's globals in state s with the current level, no enemies and no bullets.
void set_hero_state(const HeroState& s);
// Reads the hero's state from the game's globals.
HeroState get_hero_state();
// Runs one game tick with keys held (KEY_* bits) and then one frame's animation step.
void run_tick(int keys);
// 1 when the hero's top-left cell holds the exit tile (the game's own end-of-frame test).
int on_exit();
// 1 when fault f shows in state s.
int state_fault(const HeroState& s, int f);

// A grandma that touches the hero before a player can act: her slot, her start cell and
// the tick of the life in which the hero dies.
struct StartKill {
    int slot;
    int cell;
    int tick;
};

// The ticks of a life in which a touch comes before a player can act. After the intro's
// Enter (or a death, which brings every grandma back to her start) the player must see the
// play screen, find the hero and choose a key; a quick choice takes about 400 ms, and the
// tick reads the keys every 80 ms, so the first key a player presses in answer is read in
// the sixth tick. That tick's contact test still measures the figures where the frame
// before drew them, so a touch in any of ticks 1 to 6 cannot be helped: neither by a
// shot (a dying grandma walks and kills for three more ticks) nor by a step (she follows
// at the hero's pace).
constexpr int REACT_TICKS = 6;

// Plays the first REACT_TICKS ticks of a life of l (the hero at its start, every grandma
// at hers, nothing held) with the game's own tick and frames, each grandma alone, and
// lists those that kill the hero in them. Figures the data tree has not loaded are drawn
// as blank pictures of their documented size (HERO_COLUMNS x HERO_ROWS cells), which the
// contact test measures. Every global the game plays with is as before afterwards.
std::vector<StartKill> start_kills(_Level* l);
// Searches the current level (the global `level`) from the hero as load_level left it.
void search_level(SearchResult* r);
// The hero's map cell (offset + pos) at start and after each of moves.
std::vector<int> path_cells(const HeroState& start, const std::vector<int>& moves);
// Plays keys (KEY_* bits, one entry a tick) from start; the tick count at which the exit is
// reached, or -1 when it is not within them and `tail` ticks more of the last keys.
int replay_keys(const HeroState& start, const std::vector<int>& keys, int tail);

// The hold script ---------------------------------------------------------------------
// A player (or xdotool) holds keys for stretches of time rather than tick by tick; the
// script is the shortest path as such stretches, with each jump moved to the middle of
// the ticks in which it still works and its key held a little longer than it needs.

constexpr int TICK_PERIOD_MS = static_cast<int>(alarm_kept_ms(PLAY_TICK_MS));  // 80: as kept

// One stretch of held keys.
struct Hold {
    int keys;  // KEY_* bits
    int ms;    // how long
};

// The keys of each tick of path, made tolerant as above.
std::vector<int> tolerant_keys(const HeroState& start, const std::vector<int>& path);
// Groups a tick-by-tick key list into stretches.
std::vector<Hold> hold_script(const std::vector<int>& keys);
// Plays the script `trials` times with the tick at other phases and each change of keys
// early or late by up to jitter_ms; how many of those runs reach the exit.
int jitter_runs(const HeroState& start, const std::vector<Hold>& script, int trials, int jitter_ms);

// The first view ----------------------------------------------------------------------

// Loads the game's pictures and fonts from the data tree in dir onto a screen of the
// picture's depth (load_game_assets, offscreen); 0 on failure.
int shot_setup(const char* dir);
// Draws the play screen of l as a level start shows it (the game's own frame of play,
// without its end-of-frame tests, so the level stays loaded) and writes it as a BMP at
// path (io_write); 0 on failure, with the reason in why.
int shot_level(_Level* l, const char* path, std::string* why);

// The whole map ----------------------------------------------------------------------

// Draws all of l (after shot_setup) as the game's tiles and sprites at their starting
// places, frames the hero's start and every exit cell, draws the hero's way through the
// map cells of each of faults and then of path, and writes it as a PNG at png; 0 on failure.
int map_level(const _Level* l, const std::vector<int>& path,
              const std::vector<std::vector<int>>& faults, const char* png);
// 0 (--plain): map_level draws the cells and figures alone, with no frames or paths, to
// compare with other drawings of the same level.
extern int map_marks;

// plan.cpp: the hold script: the shortest path made into stretches of held keys that
// still reach the exit when the keys come a little early or late.
#include "lvlcheck.h"

#include "game.h"

namespace {

constexpr int JUMP_SHIFT = 6;      // ticks a jump is tried earlier and later
constexpr int JUMP_HOLD = 3;       // ticks the jump key stays down: the jump ignores it once it runs
constexpr int REPLAY_TAIL = 20;    // ticks of the last keys a replay may take beyond the path
constexpr int SCRIPT_TAIL_MS = 800;  // the last keys stay down this much longer
constexpr unsigned LCG_MUL = 1103515245u;
constexpr unsigned LCG_ADD = 12345u;

// The ticks in which a jump starts when keys are played from start.
std::vector<int> jump_ticks(const HeroState& start, const std::vector<int>& keys)
{
    std::vector<int> ticks;
    set_hero_state(start);
    for (size_t t = 0; t < keys.size(); t++) {
        int before = jump;
        run_tick(keys[t]);
        if (before == 0 && jump != 0)
            ticks.push_back(static_cast<int>(t));
        if (on_exit())
            break;
    }
    return ticks;
}

// keys with the jump key only where a jump starts, held from there for `hold` ticks.
std::vector<int> place_jumps(const std::vector<int>& keys, const std::vector<int>& starts, int hold)
{
    std::vector<int> out(keys);
    for (int& k : out)
        k &= ~KEY_JUMP;
    for (int t : starts)
        for (int i = t; i < t + hold && i < static_cast<int>(out.size()); i++)
            if (i >= 0)
                out[i] |= KEY_JUMP;
    return out;
}

int reaches(const HeroState& start, const std::vector<int>& keys)
{
    return replay_keys(start, keys, REPLAY_TAIL) >= 0;
}

// Moves jump j within the ticks where the whole path still works, to their middle.
void centre_jump(const HeroState& start, const std::vector<int>& keys, std::vector<int>* starts,
                 size_t j)
{
    int at = (*starts)[j];
    int lo = 0;
    int hi = 0;
    for (int d = -1; d >= -JUMP_SHIFT; d--) {
        std::vector<int> s(*starts);
        s[j] = at + d;
        if (s[j] < 0 || (j > 0 && s[j] <= s[j - 1]) || !reaches(start, place_jumps(keys, s, 1)))
            break;
        lo = d;
    }
    for (int d = 1; d <= JUMP_SHIFT; d++) {
        std::vector<int> s(*starts);
        s[j] = at + d;
        if ((j + 1 < s.size() && s[j] >= s[j + 1]) || s[j] >= static_cast<int>(keys.size()) ||
            !reaches(start, place_jumps(keys, s, 1)))
            break;
        hi = d;
    }
    (*starts)[j] = at + (lo + hi) / 2;
}

int keys_at(const std::vector<Hold>& script, const std::vector<int>& ends, int t)
{
    for (size_t i = 0; i < script.size(); i++)
        if (t < ends[i])
            return script[i].keys;
    return script.empty() ? 0 : script.back().keys;
}

}  // namespace

std::vector<int> tolerant_keys(const HeroState& start, const std::vector<int>& path)
{
    std::vector<int> keys;
    for (int m : path)
        keys.push_back(move_keys(m));
    std::vector<int> starts = jump_ticks(start, keys);
    std::vector<int> clean = place_jumps(keys, starts, 1);
    if (!reaches(start, clean))
        return keys;
    for (size_t j = 0; j < starts.size(); j++)
        centre_jump(start, clean, &starts, j);
    std::vector<int> held = place_jumps(clean, starts, JUMP_HOLD);
    return reaches(start, held) ? held : clean;
}

std::vector<Hold> hold_script(const std::vector<int>& keys)
{
    std::vector<Hold> script;
    for (int k : keys) {
        if (!script.empty() && script.back().keys == k)
            script.back().ms += TICK_PERIOD_MS;
        else
            script.push_back(Hold{k, TICK_PERIOD_MS});
    }
    if (!script.empty())
        script.back().ms += SCRIPT_TAIL_MS;
    return script;
}

int jitter_runs(const HeroState& start, const std::vector<Hold>& script, int trials, int jitter_ms)
{
    unsigned seed = 1;
    int good = 0;
    for (int trial = 0; trial < trials; trial++) {
        std::vector<int> ends;
        int sum = 0;
        for (const Hold& h : script) {
            sum += h.ms;
            seed = seed * LCG_MUL + LCG_ADD;
            int shift = static_cast<int>((seed >> 16) % (2 * jitter_ms + 1)) - jitter_ms;
            ends.push_back(sum + shift);
        }
        int phase = (trial * TICK_PERIOD_MS) / trials;
        set_hero_state(start);
        for (int t = phase; t < sum; t += TICK_PERIOD_MS) {
            run_tick(keys_at(script, ends, t));
            if (on_exit()) {
                good++;
                break;
            }
        }
    }
    return good;
}

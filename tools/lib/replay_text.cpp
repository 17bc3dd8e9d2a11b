// replay_text.cpp: the replay text compiler (the syntax is in replay_text.h).
#include "replay_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "game.h"
#include "progress.h"
#include "io.h"
#include "level.h"

namespace {

// One row of the table that parse_keys searches by name and replay_keys_text walks by bit. A bit
// must not be zero, because parse_keys takes zero to mean that no name matched.
struct KeyName {
    const char* name;
    uint32_t bit;
};
// The order here is the order replay_keys_text prints in: "jump+left" compiles to a word that
// prints back as "left+jump".
const KeyName key_names[] = {
    {"up", IN_UP},
    {"down", IN_DOWN},
    {"left", IN_LEFT},
    {"right", IN_RIGHT},
    {"space", IN_SPACE},
    {"enter", IN_RETURN},
    {"jump", IN_JUMP},
    {"shot", IN_SHOT},
    {"button0", IN_BUTTON0},
    {"button1", IN_BUTTON0 << 1},
    {"button2", IN_BUTTON0 << 2},
    {"button3", IN_BUTTON0 << 3},
    {"hat-up", 1u << IN_HAT_SHIFT},
    {"hat-right", 2u << IN_HAT_SHIFT},
    {"hat-down", 4u << IN_HAT_SHIFT},
    {"hat-left", 8u << IN_HAT_SHIFT},
};

struct EndName {
    const char* name;
    uint8_t reason;
};
const EndName end_names[] = {
    {"escape", END_ESCAPE},
    {"close", END_CLOSE},
    {"signal", END_SIGNAL},
    {"exit", END_EXIT},
    {"other", END_OTHER},
};

constexpr long PACE_MAX = 1000;
// The range check in parse_number applies this to the count as written, before pace multiplies the
// passes of a tick.
constexpr long COUNT_MAX = 100000000;  // passes of one line

// Receives the encoded bytes from the replay writer; ctx is the caller's out string, handed over
// in replay_write_begin. Returning 1 reports the bytes as taken.
int sink(const uint8_t* data, size_t n, void* ctx)
{
    static_cast<std::string*>(ctx)->append(reinterpret_cast<const char*>(data), n);
    return 1;
}

// Splits the word at each '+' and ORs the bits together, so a repeated key changes nothing. '-'
// stands for no keys only when it is the whole word; inside a list it is an unknown key.
int parse_keys(const std::string& word, uint32_t* w, std::string* why)
{
    *w = 0;
    if (word == "-")
        return 1;
    size_t at = 0;
    // The test is <= so that an empty last part is still looked at: "up+" has size 3, the second
    // round starts at 3, finds "" and is refused. After a proper last part, at becomes size + 1
    // and the loop ends. An empty word is refused the same way.
    while (at <= word.size()) {
        size_t end = word.find('+', at);
        if (end == std::string::npos)
            end = word.size();
        const std::string k = word.substr(at, end - at);
        uint32_t bit = 0;
        for (const KeyName& n : key_names)
            if (k == n.name)
                bit = n.bit;
        if (!bit) {
            *why = "unknown key '" + k + "'";
            return 0;
        }
        *w |= bit;
        at = end + 1;
    }
    return 1;
}

// Leaves *v alone on failure. The count of a pass, fire or tick depends on this: when the word
// turns out to be keys, the default of 1 stays.
int parse_number(const std::string& word, long lo, long hi, long* v)
{
    if (word.empty() || word.size() > 12)
        return 0;
    char* end = nullptr;
    const long n = strtol(word.c_str(), &end, 10);
    // *end is non-zero when anything follows the digits, so "12x" is refused rather than read as
    // 12.
    if (*end || n < lo || n > hi)
        return 0;
    *v = n;
    return 1;
}

// A level as the game reads it: its first LEVEL_BYTES bytes, the rest zero.
int read_level_record(const std::string& path, _Level* l, std::string* why)
{
    std::string bytes;
    if (!io_read(path.c_str(), LEVEL_BYTES, 1, &bytes, why))
        return 0;
    // The record is reused from one load to the next, and its whole size is hashed. Without the
    // clearing, a short file would keep bytes of the level before it and its hash would depend on
    // what was read earlier.
    memset(l, 0, sizeof *l);
    // io_read was called with cut set, so a longer file arrives here as its first LEVEL_BYTES
    // bytes. The copy relies on LEVEL_BYTES being no more than the size of _Level.
    memcpy(l, bytes.data(), bytes.size());
    return 1;
}

std::string joined(const std::string& dir, const std::string& path)
{
    // An empty dir must not reach the join below, or "a.grd" would become "/a.grd", a path from
    // the root.
    if (dir.empty() || path.empty() || path[0] == '/')
        return path;
    return dir + "/" + path;
}

}  // namespace

// Bits that key_names does not list are left out, so a word holding nothing but such bits also
// gives "-".
std::string replay_keys_text(uint32_t word)
{
    std::string s;
    for (const KeyName& n : key_names) {
        if (!(word & n.bit))
            continue;
        if (!s.empty())
            s += "+";
        s += n.name;
    }
    return s.empty() ? "-" : s;
}

const char* replay_end_text(uint8_t reason)
{
    for (const EndName& e : end_names)
        if (e.reason == reason)
            return e.name;
    return "other";
}

// Works in two stages: the whole text is parsed into the header, loads and steps, and only then is
// anything written, so an error in the text leaves out as it was. The record and the writer are
// static, so two calls must not overlap.
int replay_text_compile(const std::string& text, const std::string& source, const std::string& level_dir,
                        const std::string& data_dir, const char* version, std::string* out, std::string* why)
{
    static _Level record;  // 64 KB: kept off the stack
    ReplayHeader h;
    memset(&h, 0, sizeof h);
    h.format = REPLAY_FORMAT;
    snprintf(h.version, sizeof h.version, "%s", version);
    // -1 until a 'run' or 'sets' line is seen, then 1 for 'run' and 0 for 'sets'.
    int mode = -1;
    std::string run_path;
    long pace = 1;
    int ended = 0;
    uint8_t end_reason = END_OTHER;
    std::vector<ReplayLoad> loads;
    // A stretch of count identical passes, which keeps a long 'pass' or 'fire' line to one entry
    // until it is written.
    struct Step {
        long count;
        int fired;
        uint32_t word;   // what the render phase reads
        uint32_t alarm;  // what the callback reads
    };
    std::vector<Step> steps;

    std::istringstream in(text);
    std::string line;
    int no = 0;
    // Returns 0 so that a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& what) {
        *why = source + ":" + std::to_string(no) + ": " + what;
        return 0;
    };
    while (std::getline(in, line)) {
        no++;
        // The cut comes before the split into words, so a level's file name can hold neither '#'
        // nor a space.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string x; ws >> x;)
            w.push_back(x);
        if (w.empty())
            continue;
        if (ended)
            return fail("nothing may follow 'end'");
        const std::string& cmd = w[0];
        if (cmd == "run" || cmd == "sets") {
            if (mode >= 0)
                return fail("the run's levels are given twice");
            if (cmd == "run") {
                if (w.size() != 2)
                    return fail("'run' takes a level file");
                run_path = joined(level_dir, w[1]);
                std::string err;
                if (!read_level_record(run_path, &record, &err))
                    return fail("cannot read " + err);
                h.run = 1;
                h.run_hash = replay_hash(&record, sizeof record);
                // The header gets the name as the text gives it, not the joined path, cut to the
                // field's size if longer.
                snprintf(h.run_name, sizeof h.run_name, "%s", w[1].c_str());
            } else if (w.size() != 1) {
                return fail("'sets' takes nothing");
            }
            mode = cmd == "run";
        } else if (cmd == "load") {
            if (mode < 0)
                return fail("'run' or 'sets' must come before the first load");
            ReplayLoad l;
            memset(&l, 0, sizeof l);
            size_t i = 1;
            std::string path;
            long v = 0;
            if (i < w.size() && w[i] == "run") {
                if (!mode)
                    return fail("a load of the --run level in a run on the sets");
                l.source = LOAD_RUN;
                path = run_path;
                i++;
            } else if (i + 3 < w.size() + 0 && w[i] == "set" && w[i + 2] == "level") {
                long set = 0;
                if (mode)
                    return fail("a load of a set's level in a run on a --run level");
                if (!parse_number(w[i + 1], 0, 1, &set) || !parse_number(w[i + 3], 1, SET_LEVELS, &v))
                    return fail("'load set S level N' takes a set 0 or 1 and a level 1 to 8");
                l.source = uint8_t(set);
                l.number = uint8_t(v);
                // For example, 'load set 1 level 3' reads "level3.grd" in the folder named by
                // level_str[1] and "level", under data_dir.
                path = joined(data_dir, std::string(level_str[set]) + "level/level" + std::to_string(v) + ".grd");
                i += 4;
            } else {
                return fail("'load' takes 'run' or 'set S level N'");
            }
            int missing = 0;
            std::vector<long> kinds;
            int all = 0, cycle = 0, have_kinds = 0;
            for (; i < w.size(); i++) {
                if (w[i] == "seed" && i + 1 < w.size()) {
                    if (!parse_number(w[++i], 0, 0x7FFFFFFF, &v))
                        return fail("a seed is a number from 0");
                    l.seed = uint32_t(v);
                } else if (w[i] == "missing") {
                    missing = 1;
                } else if (w[i] == "kinds") {
                    have_kinds = 1;
                    // Takes every remaining word of the line, so 'seed' and 'missing' must stand
                    // before 'kinds'.
                    for (i++; i < w.size(); i++) {
                        if (w[i] == "all") {
                            all = 1;
                            continue;
                        }
                        if (w[i] == "cycle") {
                            cycle = 1;
                            continue;
                        }
                        if (!parse_number(w[i], 1, REPLAY_KIND_MAX, &v))
                            return fail("an item kind is 1 to 5, not '" + w[i] + "'");
                        kinds.push_back(v);
                    }
                } else {
                    return fail("unknown word '" + w[i] + "' in a load");
                }
            }
            if (missing) {
                if (have_kinds)
                    return fail("a missing level has no items");
                // The flag is added to the source already chosen. The level file is not opened,
                // and the hash and kinds stay zero.
                l.source |= LOAD_MISSING;
            } else {
                std::string err;
                if (!read_level_record(path, &record, &err))
                    return fail("cannot read " + err);
                l.hash = replay_hash(&record, sizeof record);
                // The item slots in use, in slot order; the kinds in the text are matched to
                // these, not to slot numbers.
                std::vector<int> present;
                for (int k = 0; k < ITEM_SLOTS; k++)
                    if (record.items[k].type != 0)
                        present.push_back(k);
                if (!present.empty() && !have_kinds)
                    return fail("the level has " + std::to_string(present.size()) + " items: give their kinds");
                // 'all' needs exactly one kind and 'cycle' none, which also refuses the two
                // together. Otherwise there must be one kind for each item present.
                if ((all && kinds.size() != 1) || (cycle && !kinds.empty()) ||
                    (!all && !cycle && kinds.size() != present.size()))
                    return fail("the level has " + std::to_string(present.size()) +
                                " items: give as many kinds, 'all K' or 'cycle'");
                // With items in slots 2, 5 and 7, 'kinds 4 1 3' sets slot 2 to 4, slot 5 to 1 and
                // slot 7 to 3. 'cycle' counts from 1 up to REPLAY_KIND_MAX and starts again,
                // giving these slots 1, 2 and 3.
                for (size_t k = 0; k < present.size(); k++)
                    l.kinds[present[k]] = uint8_t(all ? kinds[0] : cycle ? long(k % REPLAY_KIND_MAX) + 1 : kinds[k]);
            }
            loads.push_back(l);
        } else if (cmd == "pace") {
            if (w.size() != 2 || !parse_number(w[1], 1, PACE_MAX, &pace))
                return fail("'pace' takes a number of passes from 1 to 1000");
        } else if (cmd == "pass" || cmd == "fire" || cmd == "tick") {
            long count = 1;
            size_t i = 1;
            // A word that is not a count in range is left in place and read as keys below. A count
            // of 0 is accepted and yields no passes.
            if (i < w.size() && parse_number(w[i], 0, COUNT_MAX, &count))
                i++;
            uint32_t word = 0, alarm = 0;
            if (i < w.size()) {
                std::string err;
                const size_t slash = w[i].find('/');
                if (slash != std::string::npos && cmd == "pass")
                    return fail("a pass without a firing has one phase: no '/'");
                if (!parse_keys(w[i].substr(0, slash), &word, &err))
                    return fail(err);
                // Without a '/', both phases read the same keys. "left/jump" gives left to the
                // render phase and jump to the callback.
                alarm = word;
                if (slash != std::string::npos && !parse_keys(w[i].substr(slash + 1), &alarm, &err))
                    return fail(err);
                i++;
            }
            if (i != w.size())
                return fail("'" + cmd + "' takes a count and keys");
            // After 'pace 4', 'tick 2 left/jump' adds, twice over, 3 passes with left that do not
            // fire and 1 that fires with jump for the callback: 8 passes in all. At pace 1 the
            // quiet step is skipped.
            for (long k = 0; k < (cmd == "tick" ? count : 1); k++) {
                if (cmd == "tick" && pace > 1)
                    steps.push_back(Step{pace - 1, 0, word, word});
                if (cmd == "tick")
                    steps.push_back(Step{1, 1, word, alarm});
            }
            if (cmd != "tick")
                steps.push_back(Step{count, cmd == "fire", word, alarm});
        } else if (cmd == "end") {
            int found = 0;
            for (const EndName& e : end_names)
                if (w.size() == 2 && w[1] == e.name) {
                    end_reason = e.reason;
                    found = 1;
                }
            if (!found)
                return fail("'end' takes escape, close, signal, exit or other");
            ended = 1;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
    }
    // The two checks below concern the text as a whole, so they report the line after the last one
    // read.
    no++;
    if (mode < 0)
        return fail("no 'run' or 'sets'");
    if (loads.empty())
        return fail("no level load: the game loads a level at start-up");

    static ReplayWriter writer;
    out->clear();
    replay_write_begin(&writer, &h, sink, out);
    // All loads go out before the first pass, so the order of 'load' lines among themselves
    // counts, but not where they stand between the passes.
    for (const ReplayLoad& l : loads)
        replay_write_load(&writer, &l);
    for (const Step& s : steps)
        for (long k = 0; k < s.count; k++)
            replay_write_pass(&writer, 1, s.word, s.fired, 1, s.alarm);
    // A text without an 'end' line closes with END_OTHER, the starting value of end_reason.
    replay_write_end(&writer, end_reason);
    return 1;
}

// replay.h: the recorded-run format: its writer and its reader, on memory alone (no files,
// no SDL), so the desktop game, the browser and the tools share them.
//
// A run is what each pass of the main loop read: the input word of its screens (render)
// phase, whether the alarm fired after it, and the input word its callback read; plus, for
// every level load in order, which level it was (and a hash of its bytes), the clock value
// its item kinds were seeded from and the kinds drawn. The first pass is the start-up's
// alarm check, which has no render phase. Records (docs/replays.md):
//   QUIET n    n passes, the alarm not firing, every read giving the current word
//   FIRED n    n passes, the alarm firing after each, every read giving the current word
//   WORD w     the current word becomes w from the next phase on
//   SPLIT w    one pass whose render phase reads the current word and whose alarm fires
//              and reads w, which then is the current word
//   LOAD ...   the next level load
//   END r      how the run ended, then a CRC-32 of every byte before it; nothing follows
// The writer never allocates: its buffer is fixed and handed to a sink whenever it fills.
// The reader checks a whole file (structure, bounds, checksum) before any pass is played.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int REPLAY_FORMAT = 1;            // the format version this build reads and writes
constexpr int REPLAY_MAGIC_BYTES = 8;       // "BDREPLAY"
constexpr int REPLAY_VERSION_MAX = 32;      // bytes of the game version text
constexpr int REPLAY_NAME_MAX = 255;        // bytes of the --run level's name (messages only)
constexpr int REPLAY_ITEMS = 50;            // items of a level; kinds are packed two a byte
constexpr int REPLAY_KIND_BYTES = REPLAY_ITEMS / 2;
constexpr int REPLAY_KIND_MAX = 5;          // a present item's kind is 1 to this
constexpr uint32_t REPLAY_WORD_MAX = 0xFFFF;  // every input bit below
constexpr size_t REPLAY_FILE_MAX = 16u << 20;  // a longer file is refused (hours of play)
constexpr size_t REPLAY_BUFFER = 16384;     // the writer's buffer

// The input word: each key and pad input the game reads, one bit each.
enum : uint32_t {
    IN_UP = 1u << 0,       // up arrow (menu)
    IN_DOWN = 1u << 1,     // down arrow (menu)
    IN_LEFT = 1u << 2,     // left arrow (play)
    IN_RIGHT = 1u << 3,    // right arrow (play)
    IN_SPACE = 1u << 4,    // space (menu select)
    IN_RETURN = 1u << 5,   // Enter (intro, credits)
    IN_JUMP = 1u << 6,     // 'a'
    IN_SHOT = 1u << 7,     // 's'
    IN_BUTTON0 = 1u << 8,  // pad buttons 0 to 3 in bits 8 to 11
    IN_HAT0 = 1u << 12,    // the pad's hat 0, its SDL_HAT_* bits in bits 12 to 15
};
constexpr int IN_BUTTONS = 4;
constexpr int IN_HAT_SHIFT = 12;

// Where a level load took its level from.
enum : uint8_t {
    LOAD_SET0 = 0,     // level/levelN.grd
    LOAD_SET1 = 1,     // Tarnwick/level/levelN.grd
    LOAD_RUN = 2,      // the --run level
    LOAD_MISSING = 0x80,  // flag: the file could not be read, no level was loaded
};

// How a run ended.
enum : uint8_t {
    END_ESCAPE = 1,   // Escape
    END_CLOSE = 2,    // the window was closed
    END_SIGNAL = 3,   // SIGINT or SIGTERM
    END_EXIT = 4,     // the menu's Exit
    END_OTHER = 5,    // anything else (the page's quit, a replay's own end)
};

// What the header holds.
struct ReplayHeader {
    int format;                           // REPLAY_FORMAT
    char version[REPLAY_VERSION_MAX + 1]; // the game version that recorded it
    int run;                              // 1: played on a --run level; 0: the level sets
    uint64_t run_hash;                    // with run: replay_hash of the level record as read
    char run_name[REPLAY_NAME_MAX + 1];   // with run: the path it was given as (never opened)
};

// One level load.
struct ReplayLoad {
    uint8_t source;   // LOAD_SET0, LOAD_SET1 or LOAD_RUN, maybe with LOAD_MISSING
    uint8_t number;   // 1 to 8 for a set, 0 for the --run level
    uint64_t hash;    // replay_hash of the level record as read (before its kinds); 0 when missing
    uint32_t seed;    // the clock value the kinds were seeded from
    uint8_t kinds[REPLAY_ITEMS];  // 0 where no item is, else 1 to REPLAY_KIND_MAX
};

// One pass as played back.
struct ReplayPass {
    uint32_t render_word;  // what the screens read
    int fired;             // 1 when the alarm fired after the pass
    uint32_t alarm_word;   // what its callback read
};

// 64-bit FNV-1a of n bytes, the hash that names a level's bytes.
uint64_t replay_hash(const void* data, size_t n);
// CRC-32 (the zlib polynomial) of n bytes, continued from crc (0 to start).
uint32_t replay_crc(uint32_t crc, const void* data, size_t n);

// The writer -------------------------------------------------------------------------------

// Takes n bytes; 0 when they could not be written (the writer then stops and says so).
typedef int (*ReplaySink)(const uint8_t* data, size_t n, void* ctx);

// The writer's whole state, a plain record the caller keeps (a program-wide variable).
struct ReplayWriter {
    uint8_t buf[REPLAY_BUFFER];
    size_t used;
    ReplaySink sink;
    void* ctx;
    uint32_t crc;
    int failed;          // the sink refused bytes: nothing more is written
    uint32_t word;       // the current word as the file has it
    int run_kind;        // 0 none, 1 QUIET, 2 FIRED: the run being counted
    uint64_t run_count;
    // The pass being recorded.
    uint32_t render_word;
    uint32_t alarm_word;
    int render_read;     // its render phase read the input
    int alarm_read;
    uint64_t passes;
};

// Starts a file with its header; 0 when the sink failed.
int replay_write_begin(ReplayWriter* w, const ReplayHeader* h, ReplaySink sink, void* ctx);
// One pass as recorded: render_read and alarm_read tell whether each phase read the input
// at all (a phase that did not leaves the word as it was); fired whether the alarm fired.
void replay_write_pass(ReplayWriter* w, int render_read, uint32_t render_word, int fired,
                       int alarm_read, uint32_t alarm_word);
// The next level load.
void replay_write_load(ReplayWriter* w, const ReplayLoad* l);
// Ends the file with how the run ended and its checksum, and hands over the rest; 0 when
// any byte of the file could not be written.
int replay_write_end(ReplayWriter* w, uint8_t reason);

// The reader -------------------------------------------------------------------------------

// A file being played back: the bytes stay the caller's; cursors for passes and loads.
struct ReplayReader {
    const uint8_t* data;
    size_t size;
    size_t body;          // first record
    size_t end;           // the END record
    uint8_t end_reason;
    uint64_t passes;      // passes in the whole file
    uint64_t loads;       // level loads in the whole file
    // Playback.
    size_t pass_at;       // next record the pass cursor reads
    uint32_t word;
    int run_kind;         // 1 QUIET, 2 FIRED while a run is being played
    uint64_t run_left;
    uint64_t played;      // passes handed out
    size_t load_at;       // next record the load cursor looks at
    uint64_t loaded;      // loads handed out
};

// Checks data[0..n) whole and reads its header; 0 with the reason in why (a short text,
// "truncated after 120 bytes", "damaged: checksum", "format 2, this game reads 1", ...).
// The version is not compared here: that is the game's decision.
int replay_open(ReplayReader* r, const uint8_t* data, size_t n, ReplayHeader* h, char* why,
                size_t why_size);
// The next pass; 0 when the run has no more.
int replay_next_pass(ReplayReader* r, ReplayPass* p);
// The next level load; 0 when the run has no more.
int replay_next_load(ReplayReader* r, ReplayLoad* l);
// Passes left after the current one before the alarm fires again (for pacing), or -1 when
// it never fires again.
long long replay_passes_to_fire(const ReplayReader* r);

// demo.cpp: recording and playing back runs through the real game, and the time demo.
//
// A replay is refused before the window opens unless it is whole and sound (replay_open),
// of this game version, and every level it loads is at hand with the recorded bytes. While
// it plays, the game is checked against it at each step that can tell: a firing with no
// alarm armed, a level load of another level or one too many, the game ending before the
// recording does. Any of these stops playback with a line naming the pass; it cannot crash.
#include "demo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "game.h"
#include "progress.h"
#include "outfile.h"
#include "replay.h"
#include "trace.h"

#ifndef BD_VERSION
#define BD_VERSION "unknown"
#endif

int demo_mode = DEMO_OFF;

static constexpr int WHY_SIZE = OUTFILE_WHY;
static const char PROGRAM[] = "brambledash";

// Which key answers which bit of the input word: every key the screens and play read.
struct KeyBit {
    int key;
    uint32_t bit;
};
static const KeyBit key_bits[] = {
    {SDLK_UP, IN_UP},
    {SDLK_DOWN, IN_DOWN},
    {SDLK_LEFT, IN_LEFT},
    {SDLK_RIGHT, IN_RIGHT},
    {SDLK_SPACE, IN_SPACE},
    {SDLK_RETURN, IN_RETURN},
    {SDLK_a, IN_JUMP},
    {SDLK_s, IN_SHOT},
};

static const char* file_name;        // the recording or the replay
static unsigned long long pass_no;   // the pass in progress, 0 the start-up's alarm check
static int failed;
static int end_reason;

// Recording.
static OutFile out;
static ReplayWriter writer;
static ReplaySink memory_sink;       // the browser's: recording into memory, no file
static void* memory_ctx;
static int into_memory;              // this recording goes to memory_sink

// Playback.
static uint8_t* bytes;
static ReplayReader reader;
static ReplayHeader header;
static ReplayPass cur;
static int playing;                  // 0 once the replay stopped, ended or went otherwise
static int timedemo;
static Uint32 due_time;              // the alarm's due time as last seen, for the pace
static int due_known;
static Uint32 demo_began;            // the time demo's clock
static unsigned long long demo_frames;

// The phase in progress: 0 the screens, 1 the alarm's callback.
static int phase;
static int latched[2];
static uint32_t words[2];
static int fired;

// The command line ------------------------------------------------------------------------

// Without one of the new options the old rule holds exactly: "--full" counts only as the
// whole command line, so does "--run LEVEL", and any other line is ignored without a
// message. A line with --record, --replay, --trace or --timedemo anywhere is a list of
// options in any order, each at most once, --run and --full among them; anything else
// there is refused, since a recording that silently did not happen would lose the run.
// An option's value is the next word, and must not itself start with "--".
int demo_command_line(int argc, char* argv[], DemoCommand* cmd)
{
    memset(cmd, 0, sizeof *cmd);
    static const char* const extended[] = {"--record", "--replay", "--trace", "--timedemo"};
    for (int i = 1; i < argc; i++)
        for (const char* e : extended)
            if (strcmp(argv[i], e) == 0)
                cmd->extended = 1;
    if (!cmd->extended) {
        cmd->full = argc == 2 && strcmp(argv[1], "--full") == 0;
        cmd->run = argc == 3 && strcmp(argv[1], "--run") == 0 ? argv[2] : nullptr;
        return 1;
    }
    struct Valued {
        const char* name;
        const char** slot;
    };
    const Valued valued[] = {
        {"--run", &cmd->run},
        {"--record", &cmd->record},
        {"--replay", &cmd->replay},
        {"--trace", &cmd->trace},
    };
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        int* flag = strcmp(a, "--full") == 0 ? &cmd->full : strcmp(a, "--timedemo") == 0 ? &cmd->timedemo : nullptr;
        if (flag) {
            if (*flag) {
                fprintf(stderr, "%s: %s is given twice\n", PROGRAM, a);
                return 0;
            }
            *flag = 1;
            continue;
        }
        const Valued* v = nullptr;
        for (const Valued& c : valued)
            if (strcmp(a, c.name) == 0)
                v = &c;
        if (!v) {
            fprintf(stderr, "%s: unknown option '%s' (options: --full, --run LEVEL, --record FILE, "
                    "--replay FILE, --timedemo, --trace FILE)\n", PROGRAM, a);
            return 0;
        }
        if (*v->slot) {
            fprintf(stderr, "%s: %s is given twice\n", PROGRAM, a);
            return 0;
        }
        if (i + 1 >= argc || strncmp(argv[i + 1], "--", 2) == 0 || !argv[i + 1][0]) {
            fprintf(stderr, "%s: %s needs a %s name\n", PROGRAM, a, v->slot == &cmd->run ? "level file" : "file");
            return 0;
        }
        *v->slot = argv[++i];
    }
    if (cmd->record && cmd->replay) {
        fprintf(stderr, "%s: --record and --replay cannot be combined\n", PROGRAM);
        return 0;
    }
    if (cmd->timedemo && !cmd->replay) {
        fprintf(stderr, "%s: --timedemo plays a recording: give it --replay FILE\n", PROGRAM);
        return 0;
    }
    return 1;
}

// Levels at hand -----------------------------------------------------------------------------

// A level file read as load_level reads it (a short file leaves the rest zero), without
// touching the game's state; 0 when it cannot be read.
static _Level scratch;

static int level_hash(const char* path, uint64_t* hash)
{
    FILE* f = open_regular(path);
    if (!f)
        return 0;
    memset(&scratch, 0, sizeof scratch);
    const size_t got = fread(&scratch, 1, sizeof scratch, f);
    (void)got;
    fclose(f);
    *hash = replay_hash(&scratch, sizeof scratch);
    return 1;
}

static void set_path(char* path, size_t size, int set, int number)
{
    snprintf(path, size, "%slevel/level%d.grd", level_str[set & 1], number);
}

// Why load l of the replay cannot be played with the levels at hand, or 0.
static int load_unplayable(const ReplayLoad* l, char* why, size_t size)
{
    const int missing = (l->source & LOAD_MISSING) != 0;
    const int from = l->source & ~LOAD_MISSING;
    char path[PATH_SIZE];
    if (from == LOAD_RUN)
        snprintf(path, sizeof path, "%s", custom_lvl);
    else
        set_path(path, sizeof path, from, l->number);
    uint64_t hash = 0;
    const int here = level_hash(path, &hash);
    if (missing && here)
        snprintf(why, size, "recorded without %s, which is here now", path);
    else if (!missing && !here)
        snprintf(why, size, "it plays %s, which is not at hand", path);
    else if (!missing && hash != l->hash)
        snprintf(why, size, "recorded on another %s than the one at hand", path);
    else
        return 0;
    return 1;
}

// Starting ---------------------------------------------------------------------------------

static int sink(const uint8_t* data, size_t n, void*)
{
    return outfile_write(&out, data, n);
}

void demo_record_into(ReplaySink sink, void* ctx)
{
    memory_sink = sink;
    memory_ctx = ctx;
}

int demo_records_into()
{
    return memory_sink != nullptr;
}

// path null: into the memory sink.
static int start_recording(const char* path)
{
    char why[WHY_SIZE];
    ReplayHeader h;
    memset(&h, 0, sizeof h);
    h.format = REPLAY_FORMAT;
    snprintf(h.version, sizeof h.version, "%s", BD_VERSION);
    if (custom_level) {
        h.run = 1;
        if (!level_hash(custom_lvl, &h.run_hash)) {
            fprintf(stderr, "%s: cannot read the level %s\n", PROGRAM, custom_lvl);
            return 0;
        }
        snprintf(h.run_name, sizeof h.run_name, "%s", custom_lvl);
    }
    into_memory = path == nullptr;
    if (into_memory) {
        if (!replay_write_begin(&writer, &h, memory_sink, memory_ctx))
            return 0;  // the sink says why
        demo_mode = DEMO_RECORD;
        return 1;
    }
    if (!outfile_open(&out, path, why, sizeof why)) {
        fprintf(stderr, "%s: %s\n", PROGRAM, why);
        return 0;
    }
    if (!replay_write_begin(&writer, &h, sink, nullptr)) {
        outfile_abandon(&out);
        fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, path, strerror(out.err ? out.err : 5));
        return 0;
    }
    demo_mode = DEMO_RECORD;
    return 1;
}

// The whole file, bounded, into one buffer of its size taken before play.
static int read_replay(const char* path, char* why, size_t size)
{
    FILE* f = open_regular(path);
    if (!f) {
        snprintf(why, size, "cannot be read (no such file, or not a regular file)");
        return 0;
    }
    long n = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        n = ftell(f);
    rewind(f);
    if (n < 0 || size_t(n) > REPLAY_FILE_MAX) {
        fclose(f);
        snprintf(why, size, n < 0 ? "cannot be read" : "larger than any recorded run");
        return 0;
    }
    bytes = static_cast<uint8_t*>(malloc(size_t(n) + 1));
    if (!bytes) {
        fclose(f);
        snprintf(why, size, "no memory to read it");
        return 0;
    }
    const size_t got = fread(bytes, 1, size_t(n) + 1, f);
    const int err = ferror(f);
    fclose(f);
    if (err || got != size_t(n)) {
        snprintf(why, size, "cannot be read whole");
        return 0;
    }
    return replay_open(&reader, bytes, got, &header, why, size);
}

static int check_replay(const DemoCommand* cmd, char* why, size_t size)
{
    if (!read_replay(cmd->replay, why, size))
        return 0;
    if (strcmp(header.version, BD_VERSION) != 0) {
        snprintf(why, size, "recorded by version %s of the game; this is version %s", header.version,
                 BD_VERSION);
        return 0;
    }
    if (header.run && !cmd->run) {
        snprintf(why, size, "recorded on the level %s given with --run: play it with --replay %s --run LEVEL",
                 header.run_name, cmd->replay);
        return 0;
    }
    if (header.run && !custom_level) {
        snprintf(why, size, "recorded on the level %s, and %s cannot be read", header.run_name, cmd->run);
        return 0;
    }
    uint64_t hash = 0;
    if (header.run && (!level_hash(custom_lvl, &hash) || hash != header.run_hash)) {
        snprintf(why, size, "recorded on another level than %s (it was %s)", custom_lvl, header.run_name);
        return 0;
    }
    if (!header.run && cmd->run) {
        snprintf(why, size, "recorded on the level sets: play it without --run");
        return 0;
    }
    ReplayReader loads = reader;
    ReplayLoad l;
    while (replay_next_load(&loads, &l)) {
        if ((l.source & ~LOAD_MISSING) == LOAD_RUN && !header.run) {
            snprintf(why, size, "a level load names a --run level in a run on the sets");
            return 0;
        }
        if ((l.source & ~LOAD_MISSING) != LOAD_RUN && header.run) {
            snprintf(why, size, "a level load names a level set in a run on a --run level");
            return 0;
        }
        if (load_unplayable(&l, why, size))
            return 0;
    }
    return 1;
}

int demo_start(const DemoCommand* cmd)
{
    char why[WHY_SIZE];
    failed = 0;
    end_reason = 0;
    pass_no = 0;
    demo_frames = 0;
    due_known = 0;
    trace_reset();
    playing = 0;
    timedemo = cmd->timedemo;
    if (cmd->record && !start_recording(cmd->record))
        return 0;
    if (!cmd->record && !cmd->replay && memory_sink && !start_recording(nullptr))
        return 0;
    if (cmd->replay) {
        file_name = cmd->replay;
        if (!check_replay(cmd, why, sizeof why)) {
            fprintf(stderr, "%s: %s\n", cmd->replay, why);
            free(bytes);
            bytes = nullptr;
            return 0;
        }
        demo_mode = DEMO_PLAY;
        playing = 1;
    } else {
        file_name = cmd->record;
    }
    if (cmd->trace && !trace_start(cmd->trace, why, sizeof why)) {
        fprintf(stderr, "%s: %s\n", PROGRAM, why);
        if (demo_mode == DEMO_RECORD && !into_memory)
            outfile_abandon(&out);
        free(bytes);
        bytes = nullptr;
        demo_mode = DEMO_OFF;
        playing = 0;
        return 0;
    }
    return 1;
}

// Playback's checks ---------------------------------------------------------------------------

// Said once: the first difference is the one that matters. At the end of the run (at_end)
// playback has stopped already, and the difference is still said.
static void went_otherwise(const char* what, int at_end = 0)
{
    if (!playing && !(at_end && !failed))
        return;
    fprintf(stderr, "%s: the game went otherwise than the recording at pass %llu: %s\n", file_name,
            pass_no, what);
    playing = 0;
    failed = 1;
    active = 0;
}

// The pass loop -------------------------------------------------------------------------------

static void wait_until(Uint32 when)
{
    const Uint32 now = SDL_GetTicks();
    const Sint32 left = Sint32(when - now);
    if (left > 0 && Uint32(left) <= alarm_kept_ms(1000))
        SDL_Delay(Uint32(left));
}

void demo_pass_begin()
{
    phase = 0;
    latched[0] = latched[1] = 0;
    fired = 0;
    if (demo_mode != DEMO_PLAY)
        return;
    if (pass_no == 1)
        demo_began = SDL_GetTicks();
    if (!playing || !replay_next_pass(&reader, &cur)) {
        memset(&cur, 0, sizeof cur);
        active = 0;
        playing = 0;
        return;
    }
    if (pass_no > 0)
        demo_frames++;
    // At the recorded pace the passes before the next firing share the time left until
    // the alarm is due, so play looks as it was played whatever the display's own pace.
    if (!timedemo && due_known && !cur.fired) {
        const long long quiet = replay_passes_to_fire(&reader);
        const Sint32 left = Sint32(due_time - SDL_GetTicks());
        if (quiet >= 0 && left > 0)
            wait_until(SDL_GetTicks() + Uint32(left / (quiet + 2)));
    }
}

void demo_pass_end()
{
    if (demo_mode == DEMO_RECORD)
        replay_write_pass(&writer, latched[0], words[0], fired, latched[1], words[1]);
    if (demo_mode == DEMO_PLAY && playing && reader.played >= reader.passes) {
        playing = 0;
        active = 0;
    }
    pass_no++;
}

int demo_alarm(int armed, int due, Uint32 due_at)
{
    due_known = armed;
    due_time = due_at;
    if (demo_mode != DEMO_PLAY) {
        fired = armed && due;
        if (fired)
            phase = 1;
        return fired;
    }
    if (!playing || !cur.fired)
        return 0;
    if (!armed) {
        went_otherwise("the alarm fired in the recording, and none is armed");
        return 0;
    }
    if (!timedemo)
        wait_until(due_at);
    phase = 1;
    fired = 1;
    return 1;
}

void demo_ended(int reason)
{
    if (!end_reason)
        end_reason = reason;
}

// The browser cannot wait inside a pass (its SDL_Delay does nothing): it asks before each
// display frame how many passes to run. The quiet passes before the next firing share the
// frames left until it is due, as the waits above share the time; the firing pass runs once
// it is due. Behind time (a slow machine, a recording at a higher frame rate) it catches up
// by at most PASSES_A_FRAME passes a frame.
static constexpr long long PASSES_A_FRAME = 64;

int demo_passes_now(Uint32 frame_ms)
{
    if (demo_mode != DEMO_PLAY || timedemo || !playing || !alarm_callback())
        return 1;
    const long long quiet = replay_passes_to_fire(&reader);
    if (quiet < 0)
        return 1;
    const Sint32 left = Sint32(alarm_due_at() - SDL_GetTicks());
    long long n;
    if (left <= 0) {
        n = quiet + 1;
    } else {
        const long long frames = left / (frame_ms ? frame_ms : 1) + 1;  // this one counted
        n = (quiet + frames - 1) / frames;
    }
    return int(n < PASSES_A_FRAME ? n : PASSES_A_FRAME);
}

// Level loads ----------------------------------------------------------------------------------

static ReplayLoad load_seen;

static void describe(char* buf, size_t size, int source, int number)
{
    const int from = source & ~LOAD_MISSING;
    if (from == LOAD_RUN) {
        snprintf(buf, size, "the --run level");
    } else {
        char path[PATH_SIZE];
        set_path(path, sizeof path, from, number);
        snprintf(buf, size, "%s", path);
    }
}

Uint32 demo_level_seed(const _Level* l, Uint32 clock)
{
    memset(&load_seen, 0, sizeof load_seen);
    load_seen.source = uint8_t(custom_level ? LOAD_RUN : (cur_levels & 1));
    load_seen.number = uint8_t(custom_level ? 0 : cur_level);
    if (!l)
        load_seen.source |= LOAD_MISSING;
    load_seen.hash = l ? replay_hash(l, sizeof *l) : 0;
    load_seen.seed = clock;
    if (demo_mode != DEMO_PLAY || !playing)
        return clock;
    ReplayLoad rec;
    if (!replay_next_load(&reader, &rec)) {
        went_otherwise("a level load the recording does not have");
        return clock;
    }
    if (rec.source != load_seen.source || rec.number != load_seen.number || rec.hash != load_seen.hash) {
        char got[PATH_SIZE], want[PATH_SIZE], what[3 * PATH_SIZE];
        describe(got, sizeof got, load_seen.source, load_seen.number);
        describe(want, sizeof want, rec.source, rec.number);
        snprintf(what, sizeof what, "it loads %s%s, the recording %s%s", got,
                 (load_seen.source & LOAD_MISSING) ? " (missing)" : "", want,
                 (rec.source & LOAD_MISSING) ? " (missing)" : "");
        went_otherwise(what);
        return clock;
    }
    load_seen = rec;
    return rec.seed;
}

void demo_level_kinds(_Level* l)
{
    if (l) {
        if (demo_mode == DEMO_PLAY && playing) {
            // The recorded kinds, so that a replay plays the same where rand() differs.
            for (int i = 0; i < ITEM_SLOTS && i < REPLAY_ITEMS; i++)
                if (l->items[i].type != 0 && load_seen.kinds[i] != 0)
                    l->items[i].type = load_seen.kinds[i];
        } else {
            for (int i = 0; i < ITEM_SLOTS && i < REPLAY_ITEMS; i++) {
                const int t = l->items[i].type;
                load_seen.kinds[i] = uint8_t(t >= 0 && t <= REPLAY_KIND_MAX ? t : 0);
            }
        }
    }
    if (demo_mode == DEMO_RECORD)
        replay_write_load(&writer, &load_seen);
    trace_load();
}

// Input -------------------------------------------------------------------------------------

static uint32_t live_word()
{
    uint32_t w = 0;
    for (const KeyBit& k : key_bits)
        if (key_held(k.key))
            w |= k.bit;
    for (int b = 0; b < IN_BUTTONS; b++)
        if (pad_button_held(b))
            w |= IN_BUTTON0 << b;
    w |= (uint32_t(pad_hat_held()) & 0xF) << IN_HAT_SHIFT;
    return w;
}

static uint32_t phase_word()
{
    if (demo_mode == DEMO_PLAY)
        return phase ? cur.alarm_word : cur.render_word;
    if (!latched[phase]) {
        words[phase] = live_word();
        latched[phase] = 1;
    }
    return words[phase];
}

int demo_key(int k)
{
    for (const KeyBit& kb : key_bits)
        if (kb.key == k)
            return (phase_word() & kb.bit) != 0;
    // No screen reads another key; were one added, it would read live and go unrecorded.
    return demo_mode == DEMO_PLAY ? 0 : key_held(k);
}

int demo_pad_button(int b)
{
    if (b >= 0 && b < IN_BUTTONS)
        return (phase_word() & (IN_BUTTON0 << b)) != 0;
    return demo_mode == DEMO_PLAY ? 0 : pad_button_held(b);
}

int demo_pad_hat()
{
    return int(phase_word() >> IN_HAT_SHIFT & 0xF);
}

// Stopping ------------------------------------------------------------------------------------

void demo_stop()
{
    char why[WHY_SIZE];
    if (demo_mode == DEMO_RECORD) {
        if (!end_reason)
            end_reason = cur_scr == SCR_MENU ? END_EXIT : END_OTHER;
        const int wrote = replay_write_end(&writer, uint8_t(end_reason));
        if (into_memory) {
            failed = !wrote;  // the sink has said why
        } else if (!wrote) {
            outfile_abandon(&out);
            fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, file_name, strerror(out.err ? out.err : 5));
            failed = 1;
        } else if (!outfile_commit(&out, why, sizeof why)) {
            fprintf(stderr, "%s: %s\n", PROGRAM, why);
            failed = 1;
        }
    }
    if (demo_mode == DEMO_PLAY) {
        // The viewer may end a replay early; the game itself must not.
        const int viewer = end_reason == END_ESCAPE || end_reason == END_CLOSE || end_reason == END_SIGNAL;
        char what[96];
        if (playing && reader.played < reader.passes && !viewer) {
            snprintf(what, sizeof what, "the game ended at pass %llu of %llu", (unsigned long long)reader.played,
                     (unsigned long long)reader.passes);
            went_otherwise(what);
        }
        if (reader.loaded < reader.loads && !viewer && !failed) {
            snprintf(what, sizeof what, "it loaded %llu levels, the recording %llu",
                     (unsigned long long)reader.loaded, (unsigned long long)reader.loads);
            went_otherwise(what, 1);
        }
        if (timedemo) {
            const double s = double(SDL_GetTicks() - demo_began) / 1000.0;
            printf("timedemo: %llu frames in %.3f s, %.1f fps; score %d, lives %d, %lu ticks\n", demo_frames, s,
                   s > 0 ? double(demo_frames) / s : 0.0, trace_last_score(), trace_last_lives(), trace_ticks());
            fflush(stdout);
        }
        free(bytes);
        bytes = nullptr;
    }
    if (!trace_stop(why, sizeof why)) {
        fprintf(stderr, "%s: %s\n", PROGRAM, why);
        failed = 1;
    }
    demo_mode = DEMO_OFF;
    playing = 0;
}

int demo_failed()
{
    return failed;
}

// web_main.cpp: the browser's entry: starts the game, runs its passes on the display's
// frames while the page is not paused, records every game played into one fixed buffer
// that the page offers as a download, plays back a replay the page hands over (at its
// recorded pace, or as a time demo as fast as the browser runs the passes), hands the page
// the end, and starts again when the page asks (Play again).
//
// Recording and playback go through the desktop's hooks (demo.h): the recording is the
// same file --record writes, and a replay is played by --replay on the game's own command
// line, the file in the page's file system. Only the pace is the web layer's own, since
// nothing may wait inside a pass here (demo_passes_now).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "demo.h"
#include "files.h"
#include "game.h"
#include "replay.h"
#include "trace.h"

// The page's hooks (Module.onPass, Module.onGameEnd) are optional.
EM_JS(void, report_pass, (int screen, double ms), {
    if (Module.onPass)
        Module.onPass(screen, ms);
});

EM_JS(void, report_end, (int status), {
    if (Module.onGameEnd)
        Module.onGameEnd(status);
});

// How a start or a game ended, as the page is told.
enum {
    WEB_NO_PICTURE = -1,  // the browser gave no picture to draw on
    WEB_PLAYED = 0,       // a game ended (its run recorded, see web_run_size)
    WEB_REPLAYED = 1,     // a replay played to its end, or the viewer ended it
    WEB_WENT_OTHERWISE = 2,  // a replay stopped: the game went otherwise (the reason on stderr)
    WEB_REFUSED = 3,      // the command line or the replay was refused (the reason on stderr)
};

// The recording of the game being played, or of the last one. 4 MB holds some twenty hours
// of play (a run takes about 200 KB an hour); a longer one is cut off and not offered.
static constexpr size_t RUN_BYTES = 4u << 20;
static uint8_t run_bytes[RUN_BYTES];
static size_t run_used;
static int run_full;      // the sink refused bytes: the run is not whole

static int keep_run(const uint8_t* data, size_t n, void*)
{
    if (n > RUN_BYTES - run_used) {
        run_full = 1;
        return 0;
    }
    memcpy(run_bytes + run_used, data, n);
    run_used += n;
    return 1;
}

// The page's command line (main's), kept for Play again; the replay's, built here.
static constexpr int ARGS_MAX = 8;
static char program_name[] = "brambledash";
static char* no_args[] = {program_name, nullptr};
static int page_argc = 1;     // a page that starts with a replay has no command line of its own
static char** page_argv = no_args;
static char replay_path[PATH_SIZE];
static char level_path[PATH_SIZE];
static char program[] = "brambledash";
static char opt_replay[] = "--replay";
static char opt_run[] = "--run";
static char* replay_argv[ARGS_MAX];

static int started;       // a game or a replay is in progress (game_start has succeeded)
static int replaying;     // it is a replay
static double frame_ms = 1000.0 / 60;  // the display's frame interval, as measured
static double last_frame;

static int has_option(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], option) == 0)
            return 1;
    return 0;
}

// The end of a game or a replay, in the frame after the pass that ended it.
static void finish()
{
    emscripten_cancel_main_loop();
    game_stop();
    started = 0;
    if (replaying)
        report_end(demo_failed() ? WEB_WENT_OTHERWISE : WEB_REPLAYED);
    else
        report_end(WEB_PLAYED);
}

// Escape, a closed page, the menu's Exit or the page's quit set active to 0 during a pass
// or between two; that pass is still shown, and the next frame shuts the game down, also
// while the page is paused (the touch quit asks first, and its question pauses the game).
// A replay at its recorded pace may run several passes in one display frame (only the last
// is seen), or none while it waits for the alarm's due time.
static void frame()
{
    const double now = emscripten_get_now();
    if (last_frame > 0) {
        const double gap = now - last_frame;
        if (gap > 2 && gap < 100)
            frame_ms += (gap - frame_ms) / 8;
    }
    last_frame = now;
    if (active != 1) {
        finish();
        return;
    }
    if (web_paused())
        return;
    const int passes = demo_passes_now(Uint32(frame_ms));
    for (int i = 0; i < passes && active == 1; i++) {
        web_touch_pass_begins(alarm_callback() != nullptr);
        const int screen = cur_scr;
        const double start = emscripten_get_now();
        game_pass();
        report_pass(screen, emscripten_get_now() - start);
    }
}

// 0 once started; else what the page has been told.
static int start(int argc, char** argv)
{
    // A replay records nothing, so the last game's run stays offered.
    replaying = has_option(argc, argv, "--replay");
    if (!replaying) {
        run_used = 0;
        run_full = 0;
    }
    demo_record_into(keep_run, nullptr);
    const int r = game_start(argc, argv);
    if (r != 0) {
        active = 0;
        report_end(r < 0 ? WEB_NO_PICTURE : WEB_REFUSED);
        return r < 0 ? WEB_NO_PICTURE : WEB_REFUSED;
    }
    started = 1;
    last_frame = 0;
    // 0 frames a second: the browser's display rate, through requestAnimationFrame; a time
    // demo runs a pass whenever the page's thread is free.
    emscripten_set_main_loop(frame, 0, 0);
    if (has_option(argc, argv, "--timedemo"))
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
}

// The page's quit control: the same end as Escape (a viewer's end, in a replay).
extern "C" void web_quit()
{
    if (demo_mode == DEMO_PLAY)
        demo_ended(END_CLOSE);
    active = 0;
}

// Play again: the game starts as a fresh page does, from the title, with the page's own
// command line. The desktop program starts once, so the state it starts with is set back
// here (game_reset); everything else is set by game_start (init, init_game, the level load).
extern "C" int web_play_again()
{
    if (started)
        return 0;  // still running
    game_reset();
    web_release_keys();
    return start(page_argc, page_argv) == 0;
}

// Ends the game or the replay in progress at once, between two frames, without telling the
// page (which is opening a replay); a game's run is kept whole, as at any end.
extern "C" void web_stop()
{
    if (!started)
        return;
    emscripten_cancel_main_loop();
    if (demo_mode == DEMO_PLAY)
        demo_ended(END_CLOSE);
    game_stop();
    started = 0;
}

// Plays the replay file at replay (in the page's file system) on the level file at level
// ("" for the level sets), ending the game in progress first. 1 when it plays; else the
// page has been told why (onGameEnd) and the reason is on the error stream.
extern "C" int web_play_replay(const char* replay, const char* level)
{
    web_stop();
    snprintf(replay_path, sizeof replay_path, "%s", replay);
    snprintf(level_path, sizeof level_path, "%s", level);
    int n = 0;
    replay_argv[n++] = program;
    replay_argv[n++] = opt_replay;
    replay_argv[n++] = replay_path;
    if (level_path[0]) {
        replay_argv[n++] = opt_run;
        replay_argv[n++] = level_path;
    }
    replay_argv[n] = nullptr;
    game_reset();
    web_release_keys();
    return start(n, replay_argv) == 0;
}

// The level a replay file was recorded on with --run, as the recording names it; "" when
// it was recorded on the level sets or cannot be read (playing it then says why).
extern "C" const char* web_replay_level(const char* path)
{
    static ReplayHeader header;
    static char why[128];
    header.run = 0;
    FILE* f = open_regular(path);
    if (!f)
        return "";
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    rewind(f);
    uint8_t* data = size >= 0 && size_t(size) <= REPLAY_FILE_MAX ? static_cast<uint8_t*>(malloc(size_t(size) + 1)) : nullptr;
    const size_t n = data ? fread(data, 1, size_t(size), f) : 0;
    fclose(f);
    ReplayReader reader;
    const int ok = data && replay_open(&reader, data, n, &header, why, sizeof why);
    free(data);
    return ok && header.run ? header.run_name : "";
}

// The run of the last game played: its bytes, and their count once it has ended whole (0
// while a game or a replay is in progress, before any game, or when the run was longer
// than the page keeps).
extern "C" const uint8_t* web_run_data()
{
    return run_bytes;
}

extern "C" int web_run_size()
{
    return started || run_full ? 0 : int(run_used);
}

// 1 when the last game's run was longer than the page keeps.
extern "C" int web_run_too_long()
{
    return run_full;
}

// The score and lives at the last tick played or replayed.
extern "C" int web_last_score()
{
    return trace_last_score();
}

extern "C" int web_last_lives()
{
    return trace_last_lives();
}

int main(int argc, char* argv[])
{
    // Emscripten starts with a umask of 0777, so a file the game writes (a --trace) would
    // have no permissions at all and the page could not read it; a shell's usual mask.
    umask(022);
    page_argc = argc;
    page_argv = argv;
    return start(argc, argv) == WEB_NO_PICTURE ? 1 : 0;
}

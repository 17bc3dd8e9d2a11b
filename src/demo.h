// demo.h: recorded runs in the game: the command-line options for them, recording what
// each pass of the main loop read, playing a recording back through the real game (at the
// recorded pace, or as fast as the machine draws: the time demo), and the tick trace.
//
// The game reads its input only through key_down, pad_button and pad_hat (level.h). While
// a run is recorded or played, those read one input word per phase of a pass: the screens
// (render) and the alarm's callback. Recording takes the word from SDL at the phase's first
// read; SDL changes its key and pad state only when the loop polls an event, which no
// phase does before its reads, so every read answers what it would have answered anyway.
#pragma once

#include <SDL.h>

#include "level.h"
#include "replay.h"

// What the command line asks for.
struct DemoCommand {
    int full;             // --full
    const char* run;      // --run LEVEL
    const char* record;   // --record FILE
    const char* replay;   // --replay FILE
    const char* trace;    // --trace FILE
    int timedemo;         // --timedemo (with --replay)
    int extended;         // 1 when the line used --record, --replay, --trace or --timedemo
};

constexpr int DEMO_OFF = 0;     // the keyboard and the clock drive the game
constexpr int DEMO_RECORD = 1;  // they do, and each pass is written down
constexpr int DEMO_PLAY = 2;    // a recording drives it
extern int demo_mode;

// The browser records every game into memory: with a sink set (null: none), a game whose
// command line names no --record or --replay file is recorded into it.
void demo_record_into(ReplaySink sink, void* ctx);
int demo_records_into();
// A caller that cannot wait inside a pass (the browser) paces a replay itself: how many
// passes to run now so that the recorded pace holds, frame_ms being the time until its
// next chance; 0 to wait. 1 when no replay plays at the recorded pace.
int demo_passes_now(Uint32 frame_ms);

// Reads the command line into cmd; 0, with the reason on stderr, when it is refused.
int demo_command_line(int argc, char* argv[], DemoCommand* cmd);
// Once the --run level is settled (custom_level): starts the trace, opens the recording
// (its header written) or reads and checks the replay whole; 0, with the reason said.
int demo_start(const DemoCommand* cmd);
// Ends recording (the file renamed into place), playback and the trace; the time demo's
// figures go to stdout. Safe to call when nothing was started.
void demo_stop();
// 1 when a file could not be written or the replay went otherwise than its recording.
int demo_failed();

// The main loop's hooks: a pass begins (the start-up's alarm check is pass 0) and ends.
void demo_pass_begin();
void demo_pass_end();
// The alarm asks whether to fire now: armed, due by the clock, and when it is due. A replay
// answers from the recording (and waits for the due time unless it is a time demo).
int demo_alarm(int armed, int due, Uint32 due_at);
// The loop took an event that ends the game (END_ESCAPE, END_CLOSE, END_SIGNAL).
void demo_ended(int reason);

// A level load's hooks: the clock value to seed the item kinds from (the recorded one in a
// replay), called with the record as read (null when none could be); then, after the kinds
// are drawn, demo_level_kinds (a replay puts the recorded kinds in place).
Uint32 demo_level_seed(const _Level* l, Uint32 clock);
void demo_level_kinds(_Level* l);

// Input while a run is recorded or played (demo_mode not DEMO_OFF).
int demo_key(int k);
int demo_pad_button(int b);
int demo_pad_hat();

// trace.h: the tick trace: a text line for every play tick (its number, the level load it
// plays on, the hero's map cell, the view, score, lives, the bullets and the enemies) and
// for every level load. Replays are checked against it on every build, and the level
// checker predicts it; the format is in docs/replays.md.
#pragma once

#include <cstddef>

constexpr int TRACE_LINE = 1024;  // room for the longest line (ten bullets, fifty enemies)

// Starts writing the trace to path (outfile: a temporary renamed into place at the end);
// 0 with "cannot write PATH: reason" in why.
int trace_start(const char* path, char* why, size_t why_size);
// The end of a play tick: counted always, written while a trace is open.
void trace_tick();
// A level load has finished (its kinds drawn): counted always, written while a trace is open.
void trace_load();
// Ends the trace; 0 with the reason when any of it could not be written.
int trace_stop(char* why, size_t why_size);
// Ticks and loads counted since the program started (or trace_reset).
unsigned long trace_ticks();
unsigned long trace_loads();
// The score and lives at the last tick: what a game ended with, even after a game over
// has set up the next.
int trace_last_score();
int trace_last_lives();
// Sets the counters back to 0 (the level checker's predictions, tests).
void trace_reset();
// The lines as trace_tick and trace_load write them for the game's state now, with the
// counters as they stand; the length, without the line end that is included.
int trace_tick_text(char* buf, size_t size);
int trace_load_text(char* buf, size_t size);

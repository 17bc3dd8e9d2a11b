// replay_text.h: the text form of a recorded run, the source golden replays and the level
// checker's proofs are kept in, compiled into the binary format (replay.h) by rplc. One
// command a line, '#' starts a comment (the syntax is in docs/replays.md):
//   run LEVEL            the run plays the --run level LEVEL (a .grd file); or
//   sets                 the run plays the level sets
//   load run|set S level N [seed T] [missing] kinds K...|all K|cycle
//                        the next level load (in order; at least the start-up's)
//   pace P               passes in each tick's period for `tick` (1 to 1000; 1 at first)
//   pass [N] [KEYS]      N passes (1 at first) with the alarm not firing
//   fire [N] [KEYS]      N passes with the alarm firing after each
//   tick [N] [KEYS]      N ticks: P - 1 passes, then one that fires, for each
//   end escape|close|signal|exit|other
// KEYS: '-' or words joined by '+': up down left right space enter jump shot button0..3
// hat-up hat-right hat-down hat-left; for fire and tick, R/A: the screens read R, the
// alarm's callback A (the keys changed between the two phases of one pass).
#pragma once

#include <string>

#include "replay.h"

// Compiles text (named source in messages; level paths relative to level_dir, an empty one
// the working folder; set levels read from data_dir) into the bytes of a replay file, with
// the game version given. 1 on success; 0 with "SOURCE:LINE: why" in why.
int replay_text_compile(const std::string& text, const std::string& source, const std::string& level_dir,
                        const std::string& data_dir, const char* version, std::string* out, std::string* why);

// The words of an input word, as KEYS above ("-" for none).
std::string replay_keys_text(uint32_t word);

// The word of an end reason, as 'end' above ("other" for any it does not name).
const char* replay_end_text(uint8_t reason);

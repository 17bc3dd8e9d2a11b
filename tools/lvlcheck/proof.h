// proof.h: the checker's proof that a level can be finished, as a recorded run the game
// plays (--replay) and the tick trace it must show doing so (--trace).
#pragma once

#include <string>

#include "lvlcheck.h"

// The present items of l given the kinds 1, 2, 3, 4, 5, 1, ... in slot order, as the proof's
// level loads record them.
void proof_kinds(_Level* l);
// Writes the path r found through the level file (loaded: its record as read, before the
// search took any item) as a replay at replay_file, and the trace the game must show
// playing it at trace_file (either may be null); 0 with the reason in why. *reaches is 1
// when the run gets past the grandmas to the exit, 0 when it loses a life on the way.
int write_proof(const char* file, const _Level* loaded, const SearchResult& r, const char* replay_file,
                const char* trace_file, int* reaches, std::string* why);

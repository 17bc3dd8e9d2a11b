// outfile.h: a file the game writes (a recorded run, a tick trace) as a compiler writes its
// output: into a hidden temporary file beside it, every write checked, renamed over the
// target only when whole; on failure the temporary file is removed, the old file stays, and
// the reason is given. A device or a pipe already at the path (/dev/stdout) is written in place.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr int OUTFILE_PATH = 1024;  // longest path taken
constexpr int OUTFILE_WHY = 1200;   // room for "cannot write PATH: reason"

struct OutFile {
    FILE* f;
    int in_place;                     // writing a device or a pipe directly
    int err;                          // the first errno a write met, 0 while all is well
    char path[OUTFILE_PATH];
    char tmp[OUTFILE_PATH + 32];
};

// Opens the temporary file for path; 0 with "cannot write PATH: reason" in why.
int outfile_open(OutFile* o, const char* path, char* why, size_t why_size);
// Writes n bytes; 0 once any write has failed (the first failure is kept for the end).
int outfile_write(OutFile* o, const void* data, size_t n);
// Closes and renames the file into place; 0 with the reason in why, the temporary removed.
int outfile_commit(OutFile* o, char* why, size_t why_size);
// Gives the file up: the temporary is removed, the target untouched.
void outfile_abandon(OutFile* o);

// platform.h: what differs between the operating systems the desktop game runs on, in one
// place: opening a data file without waiting, the library defaults set in the environment,
// the stop signals, and on Windows the program's start (the command line as UTF-8, the data
// folder beside the program, where the error lines go). Everything else is the same code.
#pragma once

#include <cstdio>

// Opens path (UTF-8) for reading in binary mode when it names a regular file (a link to one
// too) and sets *size; null, without waiting, for a folder, a pipe, a device, a socket and a
// file that cannot be opened.
FILE* platform_open_regular(const char* path, long long* size);

// Sets the environment variable name to value unless the environment already has it.
void platform_set_default(const char* name, const char* value);

// Has SIGINT and SIGTERM call handler (on Windows also a console's Ctrl+C, Ctrl+Break and
// its closing), from whatever thread the system delivers them on.
void platform_catch_stop(void (*handler)(int));

// The first thing SDL_main does. Elsewhere nothing; on Windows: argc and argv become the
// process's own command line split as Windows splits it, in UTF-8 (the start-up layer's
// copy is in the system's code page); a "--run" path (and the files of the recorded-run
// options) is made absolute against the caller's folder; the working folder becomes the
// program's, where the data tree is; and when the start-up layer could not make
// "stderr.txt" beside the program, the error stream goes to
// %LOCALAPPDATA%\Brambledash\stderr.txt instead.
void platform_entry(int* argc, char*** argv);

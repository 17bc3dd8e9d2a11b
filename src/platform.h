// platform.h: what differs between the operating systems the desktop game runs on, in one
// place: opening a data file without waiting, the library defaults set in the environment,
// creating and replacing the files the game writes, the stop signals, and on Windows the program's start (the command line as UTF-8, the data
// folder beside the program, where the error lines go). Everything else is the same code.
#pragma once

#include <cstdio>

// Opens path (UTF-8) for reading in binary mode when it names a regular file (a link to one
// too) and sets *size; null, without waiting, for a folder, a pipe, a device, a socket and a
// file that cannot be opened.
FILE* platform_open_regular(const char* path, long long* size);

// Sets the environment variable name to value unless the environment already has it.
void platform_set_default(const char* name, const char* value);

// Sets the environment variable name to value, whatever the environment had.
void platform_set_env(const char* name, const char* value);

// The files the game writes (outfile.h), paths in UTF-8. platform_write_in_place: 1 when
// path is a device or a pipe, written where it is rather than replaced (never on Windows).
// platform_create_temp: opens a new file for writing named from tmpl, whose last six
// characters XXXXXX become unique, with the permissions a plain creation of path would
// get (path's own when it exists); null with errno set. platform_replace: puts tmp in
// path's place, replacing it; platform_remove removes a file; both 0 with errno set.
int platform_write_in_place(const char* path);
FILE* platform_create_temp(char* tmpl, const char* path);
int platform_replace(const char* tmp, const char* path);
int platform_remove(const char* path);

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

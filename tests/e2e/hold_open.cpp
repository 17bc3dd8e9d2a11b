// hold_open.cpp: a test-only preload for the game that holds the open of chosen files, so a
// frame that shows only while a file loads stays on screen for a screenshot.
//
// HOLD_OPEN lists the paths, as the game opens them, separated by colons; HOLD_OPEN_DIR is
// a folder. The open of the n-th path (from 0) waits until HOLD_OPEN_DIR/n exists, at most
// a minute, then goes on as usual. Every other open is passed straight through.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static constexpr int WAIT_STEP_US = 10000;
static constexpr int WAIT_STEPS = 6000;  // a minute: a test that forgets a file still ends

// The index of path in HOLD_OPEN, or -1.
static int held_index(const char* path)
{
    const char* list = getenv("HOLD_OPEN");
    if (!list || !path)
        return -1;
    const size_t n = strlen(path);
    int index = 0;
    for (const char* p = list; *p;) {
        while (*p == ':')
            p++;
        const char* end = p;
        while (*end && *end != ':')
            end++;
        if (end > p) {
            if (size_t(end - p) == n && strncmp(p, path, n) == 0)
                return index;
            index++;
        }
        p = end;
    }
    return -1;
}

static void hold(const char* path)
{
    const int index = held_index(path);
    const char* dir = getenv("HOLD_OPEN_DIR");
    if (index < 0 || !dir)
        return;
    char go[4096];
    snprintf(go, sizeof go, "%s/%d", dir, index);
    struct stat st;
    for (int i = 0; i < WAIT_STEPS && stat(go, &st) != 0; i++)
        usleep(WAIT_STEP_US);
}

using open_fn = int (*)(const char*, int, ...);

// Holds path if it is listed, then opens it with the C library's own open or open64.
static int held_open(const char* name, const char* path, int flags, va_list args)
{
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    hold(path);
    static open_fn real_open = reinterpret_cast<open_fn>(dlsym(RTLD_NEXT, "open"));
    static open_fn real_open64 = reinterpret_cast<open_fn>(dlsym(RTLD_NEXT, "open64"));
    return (strcmp(name, "open64") == 0 ? real_open64 : real_open)(path, flags, mode);
}

// open and open64: one wrapper under both names.
#define HELD_OPEN(fn)                                          \
    extern "C" int fn(const char* path, int flags, ...)        \
    {                                                          \
        va_list args;                                          \
        va_start(args, flags);                                 \
        const int fd = held_open(#fn, path, flags, args);      \
        va_end(args);                                          \
        return fd;                                             \
    }

HELD_OPEN(open)
HELD_OPEN(open64)

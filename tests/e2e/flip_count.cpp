// flip_count.cpp: a test-only preload that counts the game's flips, to tell a loop paced by
// the display from one that runs flat out. FLIP_COUNT names a file that holds "FLIPS MS" (the
// flips so far and the monotonic clock's milliseconds at the last of them), rewritten in place
// at most every 100 ms.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static constexpr long WRITE_EVERY_MS = 100;

struct SDL_Surface;  // only passed on

static long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

extern "C" int SDL_Flip(SDL_Surface* screen)
{
    using flip_fn = int (*)(SDL_Surface*);
    static flip_fn real = reinterpret_cast<flip_fn>(dlsym(RTLD_NEXT, "SDL_Flip"));
    static long flips, written_at;
    static int fd = -2;
    const int result = real(screen);
    flips++;
    const long now = now_ms();
    if (fd == -2) {
        const char* path = getenv("FLIP_COUNT");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }
    if (fd >= 0 && now - written_at >= WRITE_EVERY_MS) {
        char line[64];
        // Fixed width, so a rewrite never leaves a longer line's tail behind.
        const int n = snprintf(line, sizeof line, "%12ld %15ld\n", flips, now);
        if (n > 0 && pwrite(fd, line, size_t(n), 0) == n)
            written_at = now;
    }
    return result;
}

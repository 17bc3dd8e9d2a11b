// pad_shim.cpp: preloaded into the game by the pad end-to-end test. Before the game's
// SDL_Init lists the joysticks it attaches a virtual pad to SDL 2 (sdl2_pad.h), then sets
// the pad from lines "HAT B0 B1 B2" read from the named pipe BD_PAD_FIFO, so the real
// game opens and reads a pad the test holds.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "sdl2_pad.h"

namespace {

sdl2_pad pad;

// One line at a time; the pipe is opened for reading and writing so that it never reports
// an end while the test opens and closes it for each line.
void feed(std::string path)
{
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0) {
        fprintf(stderr, "pad shim: cannot open %s\n", path.c_str());
        return;
    }
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        int hat = 0, b0 = 0, b1 = 0, b2 = 0;
        if (sscanf(line.c_str(), "%d %d %d %d", &hat, &b0, &b1, &b2) != 4 ||
            !sdl2_pad_set(&pad, Uint8(hat), b0, b1, b2))
            fprintf(stderr, "pad shim: cannot set \"%s\"\n", line.c_str());
        line.clear();
    }
}

}  // namespace

extern "C" int SDL_Init(Uint32 flags)
{
    using init_fn = int (*)(Uint32);
    static const init_fn real = reinterpret_cast<init_fn>(dlsym(RTLD_NEXT, "SDL_Init"));
    const char* fifo = getenv("BD_PAD_FIFO");
    if (fifo && (flags & SDL_INIT_JOYSTICK)) {
        std::string why;
        if (sdl2_pad_attach(&pad, &why))
            std::thread(feed, std::string(fifo)).detach();
        else
            fprintf(stderr, "pad shim: %s\n", why.c_str());
    }
    return real ? real(flags) : -1;
}

// frames_main.cpp: the frame dump in the browser: the scenes of tools/framedump drawn by
// the web build, each frame handed to its page (tests/web/frames.html), which the browser
// tests compare with the desktop's dump.
#include <emscripten.h>

#include <cstdlib>

#include "game.h"
#include "scenes.h"

EM_JS(void, hand_frame, (const char* name, const void* pixels, int pitch, int w, int h), {
    Module.onFrame(UTF8ToString(name), HEAPU8.slice(pixels, pixels + pitch * h), pitch, w, h);
});

EM_JS(void, hand_end, (int ok), { Module.onEnd(ok); });

static void hand(const char* name, SDL_Surface* screen)
{
    hand_frame(name, screen->pixels, screen->pitch, screen->w, screen->h);
}

int main(int argc, char* argv[])
{
    const unsigned seed = argc > 1 ? unsigned(strtoul(argv[1], nullptr, 10)) : 1;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        hand_end(0);
        return 1;
    }
    front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 32, 0);
    hand_end(front && draw_scenes(seed, hand));
    return 0;
}

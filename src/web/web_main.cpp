// web_main.cpp: the browser's entry: starts the game, runs one pass of the main loop per
// display frame, and hands the page its end once the game has ended.
#include <emscripten.h>

#include "game.h"

// The page's hooks (Module.onPass, Module.onGameEnd) are optional.
EM_JS(void, report_pass, (int screen, double ms), {
    if (Module.onPass)
        Module.onPass(screen, ms);
});

EM_JS(void, report_end, (int status), {
    if (Module.onGameEnd)
        Module.onGameEnd(status);
});

// Escape, a closed page or the menu's Exit set active to 0 during a pass; that pass is still
// shown, and the next frame shuts the game down.
static void frame()
{
    if (active != 1) {
        emscripten_cancel_main_loop();
        game_stop();
        report_end(0);
        return;
    }
    const int screen = cur_scr;
    const double start = emscripten_get_now();
    game_pass();
    report_pass(screen, emscripten_get_now() - start);
}

int main(int argc, char* argv[])
{
    if (game_start(argc, argv) < 0) {
        report_end(-1);
        return 1;
    }
    // 0 frames a second: the browser's display rate, through requestAnimationFrame.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

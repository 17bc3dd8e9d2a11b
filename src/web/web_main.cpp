// web_main.cpp: the browser's entry: starts the game, runs one pass of the main loop per
// display frame while the page is not paused, hands the page its end once the game has
// ended, and starts it again when the page asks (Play again).
#include <emscripten.h>

#include <cstring>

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

// The command line, kept for a new start.
static int arg_count;
static char** args;

// Escape, a closed page, the menu's Exit or the page's quit set active to 0 during a pass
// or between two; that pass is still shown, and the next frame shuts the game down, also
// while the page is paused (the touch quit asks first, and its question pauses the game).
static void frame()
{
    if (active != 1) {
        emscripten_cancel_main_loop();
        game_stop();
        report_end(0);
        return;
    }
    if (web_paused())
        return;
    web_touch_pass_begins(alarm_callback() != nullptr);
    const int screen = cur_scr;
    const double start = emscripten_get_now();
    game_pass();
    report_pass(screen, emscripten_get_now() - start);
}

static int start()
{
    if (game_start(arg_count, args) < 0) {
        report_end(-1);
        return -1;
    }
    // 0 frames a second: the browser's display rate, through requestAnimationFrame.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

// The page's quit control: the same end as Escape.
extern "C" void web_quit()
{
    active = 0;
}

// Play again: the game starts as a fresh page does, from the title. The desktop program
// starts once, so the state it starts with is set back here (game_reset); everything else
// is set by game_start (init, init_game and the level load).
extern "C" int web_play_again()
{
    if (active == 1)
        return 0;  // still running
    game_reset();
    web_release_keys();
    return start() == 0;
}

int main(int argc, char* argv[])
{
    arg_count = argc;
    args = argv;
    return start() < 0 ? 1 : 0;
}

// pictures_main.cpp: the unit tests' picture table (tests/unit/picture_table.h) drawn by the
// browser build, run by its page (tests/web/pictures.html): every layout loaded the game's way,
// drawn keyed and mirrored onto the browser's screen, must show its colours opaque and leave
// every white pixel out, as on the desktop. Each fault found is one line handed to the page.
#include <emscripten.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game.h"
#include "picture_table.h"

EM_JS(void, report, (const char* line), { bd.faults.push(UTF8ToString(line)); });
EM_JS(void, report_end, (int cases), { bd.cases = cases; bd.ended = 1; });

int main()
{
    SDL_Init(SDL_INIT_VIDEO);
    front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, 0);
    std::vector<std::string> faults;
    const std::vector<picture_table::bmp_case> cases = picture_table::cases();
    if (!front)
        faults.push_back("no screen");
    else
        for (const picture_table::bmp_case& c : cases)
            picture_table::check(c, front, "the browser's screen", faults);
    for (const std::string& f : faults)
        report(f.c_str());
    report_end(int(cases.size()));
    return 0;
}

// assets.cpp: the game's pictures and fonts loaded for a tool, from any data tree.
#include "assets.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game.h"
#include "level.h"

int load_game_assets(const char* dir, int depth)
{
    // The way back is the folder itself, not its name: a name may be longer than any buffer,
    // or gone with a folder deleted under us, and the folder still serves.
    // The reason alone: callers name the folder.
    struct stat st;
    if (stat(dir, &st) != 0) {
        SDL_SetError("%s", strerror(errno));
        return 0;
    }
    if (!S_ISDIR(st.st_mode)) {
        SDL_SetError("not a folder");
        return 0;
    }
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
        SDL_SetError("cannot open the working folder: %s", strerror(errno));
        return 0;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    int ok = SDL_Init(SDL_INIT_VIDEO) == 0 &&
             (front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, depth, 0)) != nullptr;
    if (ok && chdir(dir) != 0) {
        SDL_SetError("%s", strerror(errno));
        ok = 0;
    }
    if (ok) {
        // init starts a game, whose level change loads the "--run" file when one is named: an
        // empty name opens nothing, so no level file of the data tree is read. The checker
        // brings its own levels.
        custom_level = 1;
        custom_lvl[0] = 0;
        init();
        custom_level = 0;
        release_level(level);
        level = nullptr;
        if (fchdir(here) != 0) {
            SDL_SetError("cannot go back to the working folder: %s", strerror(errno));
            ok = 0;
        }
    }
    close(here);
    return ok;
}

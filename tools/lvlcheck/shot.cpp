// shot.cpp: a picture of a level's first view, drawn by the game's own map view onto the
// screen surface, so a designer can see a level as a player first meets it.
#include "lvlcheck.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game.h"
#include "io.h"

namespace {

constexpr int SHOT_DEPTH = 32;
constexpr int NEW_LIVES = 10;   // the lives of a new game
// Room for SDL's BMP of the screen: the largest header SDL writes and 4 bytes a pixel.
constexpr size_t BMP_HEADROOM = 1024;

}  // namespace

int shot_setup(const char* dir)
{
    // The way back is the folder itself, not its name: a name may be longer than any buffer,
    // or gone with a folder deleted under us, and the folder still serves.
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
        SDL_SetError("cannot open the working folder: %s", strerror(errno));
        return 0;
    }
    int ok = SDL_Init(SDL_INIT_VIDEO) == 0 &&
             (front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SHOT_DEPTH, 0)) != nullptr;
    if (ok && chdir(dir) != 0) {
        SDL_SetError("%s: %s", dir, strerror(errno));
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

int shot_level(_Level* l, const char* path, std::string* why)
{
    // The kinds are drawn at random by each load; a fixed spread shows every picture.
    _Item kept[ITEM_SLOTS];
    for (int i = 0; i < ITEM_SLOTS; i++) {
        kept[i] = l->items[i];
        if (l->items[i].type != 0)
            l->items[i].type = 1 + i % ITEM_KINDS;
    }
    // A new game's counters, and the hero standing as it does once the intro has run.
    score = 0;
    lives = NEW_LIVES;
    jump = 0;
    jump_ok = 1;
    hero_ani = 0;
    shoot_ani = 0;
    offset = 0;
    hero.pos = l->hero_start;
    hero.frame = 0;
    hero.dir = 1;
    build_evil(l);
    init_particles(emiter);
    level = l;
    SDL_FillRect(front, nullptr, 0);
    // The frame without its end tests: a hero on an exit would otherwise load the next
    // level (and free l) in the middle of the picture.
    draw_play(front, l);
    for (int i = 0; i < ITEM_SLOTS; i++)
        l->items[i] = kept[i];
    std::vector<unsigned char> bytes(BMP_HEADROOM +
                                     static_cast<size_t>(front->w) * front->h * 4);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || SDL_SaveBMP_RW(front, rw, 0) != 0) {
        *why = std::string("cannot write ") + path + ": " + SDL_GetError();
        if (rw)
            SDL_RWclose(rw);
        return 0;
    }
    const size_t size = static_cast<size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    return io_write(path, bytes.data(), size, why);
}

// main.cpp: framedump: draws the game's screens in fixed states with the real drawing code
// and writes each frame as a BMP, the pictures a browser build must match.
// usage: framedump [--seed N] DATA_DIR OUT_DIR
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game.h"
#include "io.h"
#include "scenes.h"

namespace {

constexpr int DUMP_DEPTH = 32;  // the desktop's screen under X: 32-bit pixels

std::string out_dir;
int failed;

void save(const char* name, SDL_Surface* screen)
{
    // A 24-bit copy: the BMP every reader knows, with no alpha byte to disagree about.
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    const std::string path = out_dir + "/" + name + ".bmp";
    std::string why;
    if (!rgb || SDL_BlitSurface(screen, nullptr, rgb, nullptr) != 0) {
        fprintf(stderr, "framedump: cannot write %s: %s\n", path.c_str(), SDL_GetError());
        failed = 1;
    } else if (!io_save_bmp(path.c_str(), rgb, &why)) {
        fprintf(stderr, "framedump: %s\n", why.c_str());
        failed = 1;
    }
    SDL_FreeSurface(rgb);
}

int usage()
{
    fprintf(stderr, "usage: framedump [--seed N] DATA_DIR OUT_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    unsigned seed = 1;
    int a = 1;
    if (a + 1 < argc && strcmp(argv[a], "--seed") == 0) {
        char* end;
        seed = unsigned(strtoul(argv[a + 1], &end, 10));
        if (*end)
            return usage();
        a += 2;
    }
    if (argc - a != 2)
        return usage();
    char here[PATH_SIZE * 4];
    if (!getcwd(here, sizeof here))
        return 1;
    out_dir = argv[a + 1][0] == '/' ? argv[a + 1] : std::string(here) + "/" + argv[a + 1];
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const int status = dump_scenes(argv[a], DUMP_DEPTH, seed, save);
    return status ? status : failed;
}

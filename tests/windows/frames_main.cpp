// frames_main.cpp: the frame dump on Windows: the scenes of tools/framedump drawn by the
// Windows build and written as the Linux dump writes them (a 24-bit copy through
// SDL_SaveBMP), for tests/windows/run.sh to compare byte for byte.
// usage: framedump.exe [--seed N] DATA_DIR OUT_DIR
#include <windows.h>
#include <shellapi.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game.h"
#include "scenes.h"

// A console program of its own: the game already holds SDL_main, and the start-up layer
// would hide its messages in files.
#undef main

static std::string out_dir;
static int failed;

static void save(const char* name, SDL_Surface* screen)
{
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    const std::string path = out_dir + "/" + name + ".bmp";
    if (!rgb || SDL_BlitSurface(screen, nullptr, rgb, nullptr) != 0 || SDL_SaveBMP(rgb, path.c_str()) != 0) {
        fprintf(stderr, "framedump: cannot write %s: %s\n", path.c_str(), SDL_GetError());
        failed = 1;
    }
    SDL_FreeSurface(rgb);
}

// The command line as Windows splits it, in UTF-8 (main's copy is in the system's code page,
// which cannot say every letter of a path); kept for the whole run.
static char** utf8_args(int* argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    char** out = wide ? static_cast<char**>(calloc(size_t(count) + 1, sizeof(char*))) : nullptr;
    for (int i = 0; out && i < count; i++) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        out[i] = n > 0 ? static_cast<char*>(malloc(size_t(n))) : nullptr;
        if (!out[i] || WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, out[i], n, nullptr, nullptr) <= 0)
            return argv;
    }
    if (!out)
        return argv;
    *argc = count;
    return out;
}

int main(int argc, char* argv[])
{
    argv = utf8_args(&argc, argv);
    unsigned seed = 1;
    int a = 1;
    if (a + 1 < argc && strcmp(argv[a], "--seed") == 0) {
        seed = unsigned(strtoul(argv[a + 1], nullptr, 10));
        a += 2;
    }
    if (argc - a != 2) {
        fprintf(stderr, "usage: framedump [--seed N] DATA_DIR OUT_DIR\n");
        return 2;
    }
    out_dir = argv[a + 1];
    _putenv_s("SDL_VIDEODRIVER", "dummy");
    const int status = dump_scenes(argv[a], 32, seed, save);
    return status ? status : failed;
}

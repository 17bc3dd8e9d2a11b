// main.cpp: the operating system's entry on POSIX. On Windows SDL's start-up layer provides
// it (cmake/windows.cmake builds the game without this file).
#include "game.h"

int main(int argc, char* argv[])
{
    return SDL_main(argc, argv);
}

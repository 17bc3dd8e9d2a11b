// main.cpp: the operating system's entry. On Windows SDL's start-up layer provides it.
#include "game.h"

#ifndef _WIN32
int main(int argc, char* argv[])
{
    return SDL_main(argc, argv);
}
#endif

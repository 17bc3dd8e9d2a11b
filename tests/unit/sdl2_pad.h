// sdl2_pad.h: a virtual game pad attached to SDL 2, reached at run time: the SDL 1.2
// compatibility layer runs on SDL 2, and SDL 2's own symbols clash with SDL 1.2's when
// linked, so they are looked up in the loaded libSDL2-2.0.so.0 with dlsym.
#pragma once

#include <SDL.h>

#include <string>

struct sdl2_pad {
    void* lib;       // libSDL2-2.0.so.0, as dlopen gave it
    int device;      // the virtual pad's SDL 2 device index
    void* joystick;  // SDL 2's handle of it, through which its state is set
};

// Attaches a pad of one hat and three buttons to SDL 2. Call it before SDL_Init opens
// the joystick subsystem, which lists the joysticks once. False, with the reason in why,
// when SDL 2 is missing or older than 2.0.14 (no virtual joysticks).
bool sdl2_pad_attach(sdl2_pad* pad, std::string* why);
// Sets the hat (SDL_HAT_* bits) and buttons 0 to 2; SDL reads it at the next event pump.
bool sdl2_pad_set(sdl2_pad* pad, Uint8 hat, bool b0, bool b1, bool b2);
// Closes and detaches the pad; harmless when none was attached. Call it before SDL_Quit.
void sdl2_pad_detach(sdl2_pad* pad);

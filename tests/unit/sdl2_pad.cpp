// sdl2_pad.cpp: the virtual pad on SDL 2, through dlopen and dlsym.
#include "sdl2_pad.h"

#include <dlfcn.h>

namespace {

// Gives the tests a joystick without hardware: SDL 2 is opened at run time and its functions are
// looked up by name where they are used. Attaching fills the sdl2_pad step by step, first the
// library, then the device, then the handle, and stops at the first step that fails. Setting the
// state needs the handle, and detaching reads the same fields to know what to close and detach.
constexpr Uint32 SDL2_INIT_JOYSTICK = 0x200;
constexpr int SDL2_JOYSTICK_TYPE_GAMECONTROLLER = 1;
constexpr int PAD_BUTTONS = 3;
constexpr int PAD_HATS = 1;

struct sdl2_version {
    Uint8 major, minor, patch;
};

template <typename F>
F find(void* lib, const char* name)
{
    return reinterpret_cast<F>(dlsym(lib, name));
}

}  // namespace

bool sdl2_pad_attach(sdl2_pad* pad, std::string* why)
{
    *pad = sdl2_pad{nullptr, -1, nullptr};
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        *why = std::string("cannot load libSDL2-2.0.so.0: ") + dlerror();
        return false;
    }
    // Stored before the checks below, so that after a later failure sdl2_pad_detach can still
    // close the library.
    pad->lib = lib;
    auto get_version = find<void (*)(sdl2_version*)>(lib, "SDL_GetVersion");
    sdl2_version v = {0, 0, 0};
    if (get_version)
        get_version(&v);
    // Version 2.0.14 becomes 2 * 10000 + 0 * 100 + 14 = 20014. Without SDL_GetVersion v stays
    // 0.0.0, and the number 0 is refused below.
    const int number = v.major * 10000 + v.minor * 100 + v.patch;
    auto init = find<int (*)(Uint32)>(lib, "SDL_InitSubSystem");
    auto attach = find<int (*)(int, int, int, int)>(lib, "SDL_JoystickAttachVirtual");
    auto open = find<void* (*)(int)>(lib, "SDL_JoystickOpen");
    auto error = find<const char* (*)()>(lib, "SDL_GetError");
    if (number < 20014 || !init || !attach || !open || !error) {
        *why = "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
               std::to_string(v.patch) + " has no virtual joysticks (2.0.14 and later do)";
        return false;
    }
    if (init(SDL2_INIT_JOYSTICK) < 0) {
        *why = std::string("SDL 2's joystick subsystem: ") + error();
        return false;
    }
    pad->device = attach(SDL2_JOYSTICK_TYPE_GAMECONTROLLER, 0, PAD_BUTTONS, PAD_HATS);
    if (pad->device < 0) {
        *why = std::string("SDL_JoystickAttachVirtual: ") + error();
        return false;
    }
    pad->joystick = open(pad->device);
    if (!pad->joystick) {
        *why = std::string("SDL 2 cannot open the virtual pad: ") + error();
        return false;
    }
    return true;
}

bool sdl2_pad_set(sdl2_pad* pad, Uint8 hat, bool b0, bool b1, bool b2)
{
    if (!pad->joystick)
        return false;
    auto set_hat = find<int (*)(void*, int, Uint8)>(pad->lib, "SDL_JoystickSetVirtualHat");
    auto set_button = find<int (*)(void*, int, Uint8)>(pad->lib, "SDL_JoystickSetVirtualButton");
    if (!set_hat || !set_button)
        return false;
    const bool down[PAD_BUTTONS] = {b0, b1, b2};
    bool ok = set_hat(pad->joystick, 0, hat) == 0;
    // The call stands to the left of "&& ok", so a button is still set after an earlier call
    // failed, while one failure keeps the result false.
    for (int b = 0; b < PAD_BUTTONS; b++)
        ok = set_button(pad->joystick, b, down[b] ? 1 : 0) == 0 && ok;
    return ok;
}

void sdl2_pad_detach(sdl2_pad* pad)
{
    if (!pad->lib)
        return;
    auto close = find<void (*)(void*)>(pad->lib, "SDL_JoystickClose");
    auto detach = find<int (*)(int)>(pad->lib, "SDL_JoystickDetachVirtual");
    auto quit = find<void (*)(Uint32)>(pad->lib, "SDL_QuitSubSystem");
    // The handle goes before its device, and dlclose comes last because the pointers found above
    // lead into the library.
    if (pad->joystick && close)
        close(pad->joystick);
    if (pad->device >= 0 && detach)
        detach(pad->device);
    if (quit)
        quit(SDL2_INIT_JOYSTICK);
    dlclose(pad->lib);
    *pad = sdl2_pad{nullptr, -1, nullptr};
}

// assets.h: the game's pictures and fonts loaded into the tools that draw with them.
#pragma once

// Starts SDL's video with the dummy driver (no window ever opens, whatever the user's
// SDL_VIDEODRIVER), sets a 640 x 480 screen of depth bits into front, and loads the game's
// pictures and fonts from the data tree in dir with the game's own init, reading no level of
// it; then comes back to the working folder through an open descriptor of it, so a folder
// path of any length, or one deleted meanwhile, still serves. 0 on failure, SDL_GetError says
// why (the reason alone, without the folder's name).
int load_game_assets(const char* dir, int depth);

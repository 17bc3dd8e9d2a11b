// progress.h: the new game and the progression from level to level.
#pragma once

constexpr int SET_LEVELS = 8;       // levels in a set
constexpr int NEW_GAME_LIVES = 10;  // the lives of a new game
extern int score;
extern int lives;
extern int cur_level;               // number of the level file last loaded, 1 to 8
extern int cur_levels;              // the chosen level set
extern const char* const level_str[2];  // level set folder prefixes

void init_game();                   // score 0, 10 lives, back to the start menu
void game_over();
void reload_level();                // loads the next level (or the "--run" one)

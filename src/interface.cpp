// interface.cpp: the start menu, the level intro screen and the credits screen.
#include "interface.h"

#include <cstdio>
#include <cstdlib>

#include "game.h"
#include "level.h"

int shown_logo;
int menu_level;
int cl_pos;
int cl2_pos;
char sbuf[256];
char lifebuf[256];

Uint32 intro_wait(Uint32 interval)
{
    (void)interval;
    shown_logo = 1;
    set_alarm(225, check_start_in);
    return 0;
}

Uint32 check_start_in(Uint32 interval)
{
    return interval;
}

void render_start() {}
void render_enter_level() {}
void check_enter_in() {}
void render_credits() {}
void credits_in() {}

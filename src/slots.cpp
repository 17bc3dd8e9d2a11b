// slots.cpp: the asset slots, their loading at start-up with its progress messages, and
// their release at exit.
#include "slots.h"

#include <cstdio>
#include <cstring>

#include "alarm.h"
#include "files.h"
#include "game.h"
#include "interface.h"
#include "level.h"
#include "progress.h"

static constexpr int MESSAGE_X = 25;         // where every loading message is drawn
static constexpr int MESSAGE_Y = 25;

SDL_Surface* gfx[16];
SDL_Surface* hgfx[12];
SDL_Surface* particles[4];
SDL_Surface* bg[8];
SDL_Surface* collect[ITEM_IMAGES];
SDL_Surface* crest;
SDL_Surface* logo;
SDL_Surface* evil_gfx[44];
SDL_Font* font;
SDL_Font* cfont;

const char* const img_str[] = {
    "black.bmp",      //  0
    "grass.bmp",      //  1
    "bluebrick.bmp",  //  2
    "bluesky.bmp",    //  3
    "brick.bmp",      //  4
    "eblock.bmp",     //  5
    "red_brick.bmp",  //  6
    "sand1.bmp",      //  7
    "sand2.bmp",      //  8
    "snow.bmp",       //  9
    "stone.bmp",      // 10
    "stone2.bmp",     // 11
    "stone3.bmp",     // 12
    "stone4.bmp",     // 13
    "black.bmp",      // 14, the exit: its own surface from the same file
    "",
};

const char* const hstr[] = {
    "hero1.bmp",       // 0, walk
    "hero2.bmp",       // 1
    "hero3.bmp",       // 2
    "hero4.bmp",       // 3
    "hero_jump1.bmp",  // 4, in the air
    "hero_shot1.bmp",  // 5, shot
    "hero_shot2.bmp",  // 6
    "hero_shot3.bmp",  // 7
    "hero_shot4.bmp",  // 8
    "",
};

const char* const ev[] = {
    "img/grandma/",    // set 0
    "",
};

static constexpr int ITEM_FILES = 6;  // img/col1.bmp to col6.bmp, into collect[0] to [5]
static constexpr int EVIL_FRAMES = 10;  // files of a set; its 11th slot stays empty

char* get_path(const char* dir, const char* file)
{
    static char path[PATH_SIZE];
    (void)dir;
    snprintf(path, sizeof path, "%s", file);
    return path;
}

static SDL_Surface* load_image(const char* path)
{
    return load_picture(get_path("D:\\", path));
}

void loading_message(const char* text, SDL_Font* f, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_FillRect(front, nullptr, 0);
    SDL_PrintText(front, f, MESSAGE_X, MESSAGE_Y, SDL_MapRGB(front->format, r, g, b), text);
    SDL_Flip(front);
}

// Without a font the game still runs: every text simply draws nothing.
static SDL_Font* load_font(const char* path)
{
    SDL_Font* f = SDL_InitFont(get_path("D:\\", path));
    if (!f)
        fprintf(stderr, "Error couldnt load font %s\n", path);
    return f;
}

void init()
{
    static char tile_path[PATH_SIZE];
    static char hero_path[PATH_SIZE];
    static char item_path[PATH_SIZE];
    static char evil_path[PATH_SIZE];

    font = load_font("font/system.mxf");
    cfont = load_font("font/e.mxf");
    loading_message("Loading..", font, 255, 255, 255);
    init_game();
    set_alarm(1000, intro_wait);
    loading_message("Loading.. Bitmaps", font, 255, 255, 255);

    particles[0] = load_image("img/shot.bmp");
    crest = load_image("img/crest.bmp");
    logo = load_image("img/logo.bmp");
    for (int i = 0; img_str[i][0]; i++) {
        snprintf(tile_path, sizeof tile_path, "img/%s", img_str[i]);
        gfx[i] = load_image(tile_path);
        if (!gfx[i])
            fprintf(stderr, "Error couldnt load graphic %s\n", tile_path);
    }
    for (int j = 0; hstr[j][0]; j++) {
        snprintf(hero_path, sizeof hero_path, "img/hero/%s", hstr[j]);
        hgfx[j] = load_image(hero_path);
        if (!hgfx[j])
            fprintf(stderr, "Error couldnt load graphic %s\n", hero_path);
    }
    for (int j = 0; j < ITEM_FILES; j++) {
        snprintf(item_path, sizeof item_path, "img/col%d.bmp", j + 1);
        collect[j] = load_image(item_path);
        if (!collect[j])
            fprintf(stderr, "Error couldnt load graphic %s\n", item_path);
    }
    for (int s = 0; s < EVIL_SETS && ev[s][0]; s++) {
        for (int k = 0; k < EVIL_FRAMES; k++) {
            memset(evil_path, 0, sizeof evil_path);
            snprintf(evil_path, sizeof evil_path, "%sevil%d.bmp", ev[s], k + 1);
            evil_gfx[s * EVIL_SET_FRAMES + k] = load_image(evil_path);
            if (!evil_gfx[s * EVIL_SET_FRAMES + k])
                fprintf(stderr, "Couldnt load %s ", evil_path);
        }
    }
    // No sounds: the step after this message loads the background picture.
    loading_message("Loading Sound Effects...", cfont, 0, 0, 255);
    bg[0] = load_image("img/bg.bmp");
    loading_message("Loading.. Done", font, 255, 255, 255);
}

// Every slot is emptied as it is freed: a pointer left behind would be freed a second time
// by the next level change or by another init (the tests load and release many times).
static void free_image(SDL_Surface*& slot)
{
    SDL_FreeSurface(slot);
    slot = nullptr;
}

void rls()
{
    for (int i = 0; img_str[i][0]; i++)
        free_image(gfx[i]);
    for (int j = 0; hstr[j][0]; j++)
        free_image(hgfx[j]);
    for (int s = 0; s < EVIL_SETS && ev[s][0]; s++)
        for (int k = 0; k < EVIL_FRAMES; k++)
            free_image(evil_gfx[s * EVIL_SET_FRAMES + k]);
    for (int j = 0; j < ITEM_FILES; j++)
        free_image(collect[j]);
    free_image(bg[0]);
    free_image(particles[0]);
    free_image(crest);
    free_image(logo);
    SDL_FreeFont(cfont);
    cfont = nullptr;
    SDL_FreeFont(font);
    font = nullptr;
    if (level)
        release_level(level);
    level = nullptr;
}

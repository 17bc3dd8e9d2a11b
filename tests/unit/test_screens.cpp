// The screens: the start menu's pages and input, the level intro and its start key, the
// credits frame and its mix, drawn on the dummy video driver's screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "SDL_mxf.h"
#include "game.h"
#include "interface.h"
#include "level.h"
#include "test_util.h"

namespace {

SDL_Surface* picture24(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

SDL_Surface* screen32(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

void put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b)
{
    setpixel(s->pixels, x, y, SDL_MapRGB(s->format, r, g, b), s->format->BitsPerPixel, s->pitch);
}

Uint32 at(SDL_Surface* s, int x, int y)
{
    SDL_Color c;
    return getpixel(s, x, y, s->format->BitsPerPixel, s->pitch, &c);
}

Uint32 rgb(Uint8 r, Uint8 g, Uint8 b)
{
    return SDL_MapRGB(front->format, r, g, b);
}

// A picture whose every pixel differs from its neighbours, so a shifted or missing blit shows.
SDL_Surface* busy_picture(int w, int h, int seed)
{
    SDL_Surface* s = picture24(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put(s, x, y, Uint8(x * 3 + seed), Uint8(y * 5 + seed), Uint8((x ^ y) + 1));
    return s;
}

// A sprite: a one-pixel white border (transparent) around a solid colour.
SDL_Surface* sprite(int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = picture24(w, h);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
    SDL_Rect inner = {1, 1, Uint16(w - 2), Uint16(h - 2)};
    SDL_FillRect(s, &inner, SDL_MapRGB(s->format, r, g, b));
    return s;
}

// A font whose every glyph is inked in all its cells.
SDL_Font* solid_font(int size)
{
    SDL_Font* f = static_cast<SDL_Font*>(malloc(sizeof(SDL_Font)));
    if (!InitFont(f, size, size, 1)) {
        free(f);
        return nullptr;
    }
    return f;
}

void hold(int key, int down)
{
    SDL_GetKeyState(nullptr)[key] = Uint8(down);
}

// The random colour the screens make: blue, green, red from three rand() calls.
Uint32 next_random_colour()
{
    int b = rand() % 255;
    int g = rand() % 255;
    int r = rand() % 255;
    return rgb(Uint8(r), Uint8(g), Uint8(b));
}

// Every slot a screen reads, filled with small pictures of known colours.
struct Screens : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, 0);
        ASSERT_NE(front, nullptr) << SDL_GetError();
        ASSERT_EQ(front->format->BitsPerPixel, 32);
        font = solid_font(4);
        cfont = solid_font(3);
        logo = busy_picture(SCREEN_W, SCREEN_H, 1);
        bg[0] = busy_picture(SCREEN_W, SCREEN_H, 7);
        hgfx[0] = sprite(10, 20, 0, 200, 0);
        hgfx[4] = sprite(12, 16, 0, 0, 200);
        evil_gfx[0] = sprite(7, 5, 200, 0, 0);
        // The enemy's left column (inside the border) in another colour shows the mirroring.
        SDL_Rect left = {1, 1, 1, 3};
        SDL_FillRect(evil_gfx[0], &left, SDL_MapRGB(evil_gfx[0]->format, 200, 0, 200));
        crest = picture24(8, 6);
        SDL_FillRect(crest, nullptr, SDL_MapRGB(crest->format, 255, 255, 255));
        SDL_Rect part = {0, 0, 4, 6};
        SDL_FillRect(crest, &part, SDL_MapRGB(crest->format, 0, 0, 250));
        // Every test starts as the program does (the credits at the cycle's first weight),
        // on the menu of a new game.
        game_reset();
        cur_scr = SCR_MENU;
        lives = NEW_GAME_LIVES;
        level = nullptr;
        clear_keys();
        SDL_FillRect(front, nullptr, 0);
    }

    void TearDown() override
    {
        clear_keys();
        set_alarm(0, nullptr);
        if (level && level != &own_level)
            release_level(level);
        level = nullptr;
        SDL_Surface** slots[] = {&logo, &bg[0], &hgfx[0], &hgfx[4], &evil_gfx[0], &crest};
        for (SDL_Surface** s : slots) {
            SDL_FreeSurface(*s);
            *s = nullptr;
        }
        SDL_FreeFont(font);
        SDL_FreeFont(cfont);
        font = cfont = nullptr;
        SDL_Quit();
    }

    void clear_keys()
    {
        int n = 0;
        Uint8* keys = SDL_GetKeyState(&n);
        memset(keys, 0, size_t(n));
    }

    void empty_slots()
    {
        SDL_Surface** slots[] = {&logo, &bg[0], &hgfx[0], &hgfx[4], &evil_gfx[0], &crest};
        for (SDL_Surface** s : slots) {
            SDL_FreeSurface(*s);
            *s = nullptr;
        }
    }

    _Level own_level;
};

// Start menu --------------------------------------------------------------------------

TEST_F(Screens, TitleAlarmShowsTheMenuAndHandsOverToTheMenuAlarm)
{
    set_alarm(1000, intro_wait);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(shown_logo, 1);
    EXPECT_EQ(alarm_callback(), check_start_in);
    EXPECT_EQ(alarm_period(), 230u);
    EXPECT_EQ(intro_wait(1000), 0u);
}

struct menu_case {
    const char* what;
    int page, row, row2, scr;
    int keys[2];
    int want_page, want_row, want_row2, want_scr, want_active;
};

const int NONE = 0;

const menu_case menu_cases[] = {
    {"nothing held", 0, 1, 0, SCR_MENU, {NONE, NONE}, 0, 1, 0, SCR_MENU, 1},
    {"Enter is not the menu's key", 0, 1, 0, SCR_MENU, {SDLK_RETURN, NONE}, 0, 1, 0, SCR_MENU, 1},
    {"up on row 0 stays", 0, 0, 0, SCR_MENU, {SDLK_UP, NONE}, 0, 0, 0, SCR_MENU, 1},
    {"up from row 2", 0, 2, 0, SCR_MENU, {SDLK_UP, NONE}, 0, 1, 0, SCR_MENU, 1},
    {"down from row 0", 0, 0, 0, SCR_MENU, {SDLK_DOWN, NONE}, 0, 1, 0, SCR_MENU, 1},
    {"down from row 1", 0, 1, 0, SCR_MENU, {SDLK_DOWN, NONE}, 0, 2, 0, SCR_MENU, 1},
    {"down on row 2 stays", 0, 2, 0, SCR_MENU, {SDLK_DOWN, NONE}, 0, 2, 0, SCR_MENU, 1},
    {"set page: down from row 0", 1, 0, 0, SCR_MENU, {SDLK_DOWN, NONE}, 1, 0, 1, SCR_MENU, 1},
    {"set page: down on row 1 stays", 1, 0, 1, SCR_MENU, {SDLK_DOWN, NONE}, 1, 0, 1, SCR_MENU, 1},
    {"set page: up from row 1", 1, 2, 1, SCR_MENU, {SDLK_UP, NONE}, 1, 2, 0, SCR_MENU, 1},
    {"set page: up on row 0 stays", 1, 2, 0, SCR_MENU, {SDLK_UP, NONE}, 1, 2, 0, SCR_MENU, 1},
    {"up wins over down", 0, 1, 0, SCR_MENU, {SDLK_UP, SDLK_DOWN}, 0, 0, 0, SCR_MENU, 1},
    {"up wins over select", 0, 1, 0, SCR_MENU, {SDLK_UP, SDLK_SPACE}, 0, 0, 0, SCR_MENU, 1},
    {"down wins over select", 0, 1, 0, SCR_MENU, {SDLK_DOWN, SDLK_SPACE}, 0, 2, 0, SCR_MENU, 1},
    {"up on row 0 still beats select", 0, 0, 0, SCR_MENU, {SDLK_UP, SDLK_SPACE}, 0, 0, 0, SCR_MENU, 1},
    {"select play opens the set page on row 0", 0, 0, 1, SCR_MENU, {SDLK_SPACE, NONE}, 1, 0, 0, SCR_MENU, 1},
    {"select credits", 0, 1, 0, SCR_MENU, {SDLK_SPACE, NONE}, 0, 1, 0, SCR_CREDITS, 1},
    {"select exit", 0, 2, 0, SCR_MENU, {SDLK_SPACE, NONE}, 0, 2, 0, SCR_MENU, 0},
    // The menu alarm goes on while the credits show, on the hidden page.
    {"credits: down moves the hidden cursor", 0, 1, 0, SCR_CREDITS, {SDLK_DOWN, NONE}, 0, 2, 0, SCR_CREDITS, 1},
    {"credits: select on exit ends the game", 0, 2, 0, SCR_CREDITS, {SDLK_SPACE, NONE}, 0, 2, 0, SCR_CREDITS, 0},
    {"credits: select on play turns the page", 0, 0, 0, SCR_CREDITS, {SDLK_SPACE, NONE}, 1, 0, 0, SCR_CREDITS, 1},
    {"credits: select on credits again", 0, 1, 0, SCR_CREDITS, {SDLK_SPACE, NONE}, 0, 1, 0, SCR_CREDITS, 1},
};

TEST_F(Screens, MenuInputTable)
{
    for (const menu_case& c : menu_cases) {
        menu_level = c.page;
        cl_pos = c.row;
        cl2_pos = c.row2;
        cur_scr = c.scr;
        active = 1;
        clear_keys();
        for (int k : c.keys)
            if (k != NONE)
                hold(k, 1);
        EXPECT_EQ(check_start_in(230), 230u) << c.what;
        EXPECT_EQ(menu_level, c.want_page) << c.what;
        EXPECT_EQ(cl_pos, c.want_row) << c.what;
        EXPECT_EQ(cl2_pos, c.want_row2) << c.what;
        EXPECT_EQ(cur_scr, c.want_scr) << c.what;
        EXPECT_EQ(active, c.want_active) << c.what;
    }
}

// Holding Down walks the cursor to the last row in two periods and keeps it there.
TEST_F(Screens, HeldDownRepeatsOncePerPeriod)
{
    set_alarm(MENU_TICK_MS, check_start_in);
    hold(SDLK_DOWN, 1);
    const int want[] = {1, 2, 2, 2};
    for (int row : want) {
        fire_alarm();
        run_alarm();
        EXPECT_EQ(cl_pos, row);
    }
    EXPECT_EQ(alarm_callback(), check_start_in);
}

// Up and then Select while the credits show turn the hidden page, which then shows once
// Enter leads back; Down and then Select end the game.
TEST_F(Screens, HiddenMenuActsWhileCreditsShow)
{
    shown_logo = 1;
    cur_scr = SCR_CREDITS;
    cl_pos = 1;
    hold(SDLK_UP, 1);
    check_start_in(230);
    hold(SDLK_UP, 0);
    hold(SDLK_SPACE, 1);
    check_start_in(230);
    hold(SDLK_SPACE, 0);
    EXPECT_EQ(cur_scr, SCR_CREDITS);
    EXPECT_EQ(menu_level, 1);

    hold(SDLK_RETURN, 1);
    render_credits();
    hold(SDLK_RETURN, 0);
    EXPECT_EQ(cur_scr, SCR_MENU);
    SDL_FillRect(front, nullptr, 0);
    render_start();
    // The set page's rows are in the small font; the main page's "Exit" row is absent.
    EXPECT_NE(at(front, 126, 176), 0u);
    EXPECT_EQ(at(front, 126, 276), 0u);

    cur_scr = SCR_CREDITS;
    menu_level = 0;
    cl_pos = 1;
    hold(SDLK_DOWN, 1);
    check_start_in(230);
    hold(SDLK_DOWN, 0);
    hold(SDLK_SPACE, 1);
    check_start_in(230);
    EXPECT_EQ(active, 0);
}

// Level files whose names are their paths, in a folder of the test's own.
struct MenuLevels : Screens {
    std::string home, tree;

    void SetUp() override
    {
        Screens::SetUp();
        char cwd[1024];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        tree = test_util::make_temp_dir("screens").string();
        ASSERT_FALSE(tree.empty());
        ASSERT_EQ(chdir(tree.c_str()), 0);
        std::error_code ec;
        ASSERT_TRUE(std::filesystem::create_directories("Tarnwick/level", ec)) << ec.message();
        ASSERT_TRUE(std::filesystem::create_directory("level", ec)) << ec.message();
        write_level("level/level1.grd");
        write_level("Tarnwick/level/level1.grd");
    }

    void TearDown() override
    {
        Screens::TearDown();
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(tree, ec);
        ASSERT_FALSE(ec) << tree << ": " << ec.message();
    }

    void write_level(const char* path)
    {
        static _Level l;
        memset(&l, 0, sizeof l);
        snprintf(l.name, sizeof l.name, "%s", path);
        l.hero_start = 30;
        test_util::write_file(path, &l, sizeof l);
    }
};

TEST_F(MenuLevels, ChoosingASetLoadsItsFirstLevelAndStopsTheMenuAlarm)
{
    const char* const first[] = {"level/level1.grd", "Tarnwick/level/level1.grd"};
    for (int row = 0; row < 2; row++) {
        shown_logo = 1;
        menu_level = 1;
        cl2_pos = row;
        cur_level = 5;
        cur_levels = 1 - row;
        cur_scr = SCR_MENU;
        set_alarm(MENU_TICK_MS, check_start_in);
        hold(SDLK_SPACE, 1);
        fire_alarm();
        run_alarm();
        hold(SDLK_SPACE, 0);
        EXPECT_EQ(alarm_callback(), nullptr) << row;
        EXPECT_EQ(cur_levels, row);
        EXPECT_EQ(cur_level, 1);
        EXPECT_EQ(menu_level, 0);
        EXPECT_EQ(cur_scr, SCR_ENTER);
        ASSERT_NE(level, nullptr);
        EXPECT_STREQ(level_name(level), first[row]);
    }
    menu_level = 1;
    hold(SDLK_SPACE, 1);
    EXPECT_EQ(check_start_in(230), 0u);
}

TEST_F(Screens, TitlePictureAloneBeforeTheDelayEnds)
{
    render_start();
    SDL_Surface* want = screen32(SCREEN_W, SCREEN_H);
    SDL_BlitSurface(logo, nullptr, want, nullptr);
    for (int y = 0; y < SCREEN_H; y += 7)
        for (int x = 0; x < SCREEN_W; x += 5)
            ASSERT_EQ(at(front, x, y) & 0xFFFFFF, at(want, x, y)) << x << "," << y;
    SDL_FreeSurface(want);
}

TEST_F(Screens, MainPageTextsColoursAndHero)
{
    shown_logo = 1;
    for (int row = 0; row < 3; row++) {
        cl_pos = row;
        SDL_FillRect(front, nullptr, 0);
        srand(42);
        render_start();
        srand(42);
        const Uint32 title = next_random_colour();
        const Uint32 cursor = next_random_colour();
        EXPECT_EQ(at(front, 76, 76), title);
        EXPECT_EQ(at(front, 126, 176), rgb(255, 255, 255));
        EXPECT_EQ(at(front, 126, 226), rgb(255, 0, 0));
        EXPECT_EQ(at(front, 126, 276), rgb(255, 255, 0));
        for (int r = 0; r < 3; r++)
            EXPECT_EQ(at(front, 101, 176 + 50 * r), r == row ? cursor : 0u) << row << " " << r;
    }
    // The title picture's frame around the panel, the panel black where nothing is drawn.
    EXPECT_EQ(at(front, 10, 10), at(logo, 10, 10));
    EXPECT_EQ(at(front, 49, 240), at(logo, 49, 240));
    EXPECT_EQ(at(front, 50, 50), 0u);
    EXPECT_EQ(at(front, 589, 429), 0u);
    EXPECT_NE(at(front, 590, 430), 0u);
    EXPECT_EQ(at(front, 400, 150), 0u);
    // The hero stands with its bottom edge 100 rows above the screen's: its white border is
    // left out, its body drawn.
    const int top = SCREEN_H - 20 - 100;
    EXPECT_EQ(at(front, 125, top), 0u);
    EXPECT_EQ(at(front, 126, top + 1), rgb(0, 200, 0));
    EXPECT_EQ(at(front, 133, top + 18), rgb(0, 200, 0));
    EXPECT_EQ(at(front, 134, top + 19), 0u);
}

TEST_F(Screens, SetPageTextsAndCursor)
{
    shown_logo = 1;
    menu_level = 1;
    for (int row = 0; row < 2; row++) {
        cl2_pos = row;
        SDL_FillRect(front, nullptr, 0);
        srand(9);
        render_start();
        srand(9);
        const Uint32 title = next_random_colour();
        const Uint32 cursor = next_random_colour();
        EXPECT_EQ(at(front, 76, 76), title);
        EXPECT_EQ(at(front, 126, 176), rgb(255, 255, 255));
        EXPECT_EQ(at(front, 126, 226), rgb(255, 0, 0));  // this font inks even the space
        EXPECT_EQ(at(front, 126, 276), 0u);
        // The small font is 3 cells high; the large one 4.
        EXPECT_EQ(at(front, 126, 178), 0u);
        for (int r = 0; r < 2; r++)
            EXPECT_EQ(at(front, 101, 176 + 50 * r), r == row ? cursor : 0u);
        EXPECT_NE(at(front, 126, SCREEN_H - 100 - 2), 0u);  // the hero
    }
}

TEST_F(Screens, UnknownPageDrawsThePanelAlone)
{
    shown_logo = 1;
    menu_level = 2;
    render_start();
    for (int y = 50; y < 430; y++)
        for (int x = 50; x < 590; x++)
            ASSERT_EQ(at(front, x, y), 0u) << x << "," << y;
}

TEST_F(Screens, MissingPicturesAndFontsAreLeftOut)
{
    empty_slots();
    SDL_FreeFont(font);
    SDL_FreeFont(cfont);
    font = cfont = nullptr;
    render_start();
    shown_logo = 1;
    render_start();
    menu_level = 1;
    render_start();
    render_enter_level();
    cur_scr = SCR_CREDITS;
    render_credits();
    // All black: the mix reads black for missing pictures, and nothing else has ink.
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            ASSERT_EQ(at(front, x, y), 0u) << x << "," << y;
}

// Every text of the menu pages, the intro and the credits in its own font: the large font
// is 4 rows high here, the small one 3, so the fourth row of a text tells them apart.
struct font_case {
    const char* what;
    int screen;  // SCR_MENU with the page in `page`, SCR_ENTER or SCR_CREDITS
    int page;
    int x, y;
    bool large;
};

const font_case font_cases[] = {
    {"main page title", SCR_MENU, 0, 75, 75, true},
    {"Single Player", SCR_MENU, 0, 125, 175, true},
    {"Credits", SCR_MENU, 0, 125, 225, true},
    {"Exit", SCR_MENU, 0, 125, 275, true},
    {"main page cursor", SCR_MENU, 0, 100, 175, true},
    {"set page title", SCR_MENU, 1, 75, 75, true},
    {"New Brambledash Levels", SCR_MENU, 1, 125, 175, false},
    {"Old Tarnwick Levels", SCR_MENU, 1, 125, 225, false},
    {"set page cursor", SCR_MENU, 1, 100, 175, true},
    {"intro level name", SCR_ENTER, 0, 150, 100, true},
    {"intro lives", SCR_ENTER, 0, 150, 175, false},
    {"intro prompt", SCR_ENTER, 0, 150, 200, true},
    {"credits name", SCR_CREDITS, 0, 170, 360, true},
    {"credits motto", SCR_CREDITS, 0, 170, 380, false},
};

TEST_F(Screens, EveryTextInItsFont)
{
    memset(&own_level, 0, sizeof own_level);
    snprintf(own_level.name, sizeof own_level.name, "%s", "Fernside");
    for (const font_case& c : font_cases) {
        SCOPED_TRACE(c.what);
        level = &own_level;
        shown_logo = 1;
        menu_level = c.page;
        cl_pos = 0;
        cl2_pos = 0;
        cur_scr = c.screen;
        SDL_FillRect(front, nullptr, 0);
        srand(1);
        if (c.screen == SCR_MENU)
            render_start();
        else if (c.screen == SCR_ENTER)
            render_enter_level();
        else
            render_credits();
        EXPECT_NE(at(front, c.x, c.y), 0u) << "the text starts here";
        EXPECT_EQ(at(front, c.x, c.y + 3) != 0, c.large);
        EXPECT_EQ(at(front, c.x, c.y + 4), 0u);
    }
    level = nullptr;
}

// Every screen keys its sprites with white as the sprite's own format maps it: the menu's
// and the intro's hero, the credits' hero and their mirrored enemy. A 16-bit, 15-bit,
// palettized or 32-bit sprite's white is not the screen's, and a palette without white
// keeps its lightest colour.
TEST_F(Screens, EverySpriteIsKeyedWithItsOwnWhite)
{
    using namespace test_util;
    for (const picture_format_name& pf : picture_formats) {
        SCOPED_TRACE(pf.name);
        auto make = [&](int w, int h) {
            SDL_Surface* p = picture_as(pf.format, w, h, 0, 255, 0);
            SDL_FillRect(p, nullptr, SDL_MapRGB(p->format, 255, 255, 255));
            SDL_Rect inner = {1, 1, Uint16(w - 2), Uint16(h - 2)};
            SDL_FillRect(p, &inner, SDL_MapRGB(p->format, 0, 255, 0));
            return p;
        };
        SDL_Surface** slots[] = {&hgfx[0], &hgfx[4], &evil_gfx[0]};
        for (SDL_Surface** slot : slots) {
            SDL_FreeSurface(*slot);
            *slot = make(6, 8);
        }
        const Uint32 border = pf.format == PIC_PAL8_NO_WHITE ? rgb(250, 250, 250) : 0;
        const Uint32 green = rgb(0, 255, 0);

        shown_logo = 1;
        cur_scr = SCR_MENU;
        SDL_FillRect(front, nullptr, 0);
        render_start();
        const int top = SCREEN_H - 8 - 100;
        EXPECT_EQ(at(front, 125, top), border) << "menu hero's border";
        EXPECT_EQ(at(front, 126, top + 1), green);

        cur_scr = SCR_ENTER;
        SDL_FillRect(front, nullptr, 0);
        render_enter_level();
        EXPECT_EQ(at(front, 100, 100), border) << "intro hero's border";
        EXPECT_EQ(at(front, 101, 101), green);

        cur_scr = SCR_CREDITS;
        SDL_FillRect(front, nullptr, 0);
        render_credits();
        EXPECT_EQ(at(front, 125, 315), border) << "credits hero's border";
        EXPECT_EQ(at(front, 126, 316), green);
        EXPECT_EQ(at(front, 519, 315), border) << "credits enemy's border";
        EXPECT_EQ(at(front, 518, 316), green);
    }
}

// Level intro ------------------------------------------------------------------------------

TEST_F(Screens, IntroTextsColoursCrestAndHero)
{
    memset(&own_level, 0, sizeof own_level);
    snprintf(own_level.name, sizeof own_level.name, "%s", "Bramble Hollow");
    level = &own_level;
    cur_scr = SCR_ENTER;
    srand(5);
    render_enter_level();
    srand(5);
    const Uint32 title = rgb(255, 255, Uint8(rand() % 255));
    const Uint32 prompt = next_random_colour();
    EXPECT_STREQ(sbuf, "Now Entering Level Bramble Hollow");
    EXPECT_STREQ(lifebuf, "Lives: 10");
    EXPECT_EQ(at(front, 151, 101), title);
    EXPECT_EQ(at(front, 151, 176), rgb(255, 255, 255));
    EXPECT_EQ(at(front, 151, 201), prompt);
    EXPECT_EQ(cur_scr, SCR_ENTER);
    // The background's frame around the panel.
    EXPECT_EQ(at(front, 300, 20) & 0xFFFFFF, at(bg[0], 300, 20));
    EXPECT_EQ(at(front, 300, 60), 0u);
    // The hero at (100, 100), keyed; the crest at the bottom-left, not keyed.
    EXPECT_EQ(at(front, 100, 100), 0u);
    EXPECT_EQ(at(front, 101, 101), rgb(0, 200, 0));
    EXPECT_EQ(at(front, 0, SCREEN_H - 6), rgb(0, 0, 250));
    EXPECT_EQ(at(front, 3, SCREEN_H - 1), rgb(0, 0, 250));
    EXPECT_EQ(at(front, 7, SCREEN_H - 1), rgb(255, 255, 255));
    EXPECT_EQ(at(front, 7, SCREEN_H - 7) & 0xFFFFFF, at(bg[0], 7, SCREEN_H - 7));
}

// The intro keys its hero with white in the hero picture's own format: a 16-bit hero's
// white is 0xFFFF, which the screen's white would not match.
TEST_F(Screens, IntroKeysTheHeroInItsOwnFormat)
{
    SDL_FreeSurface(hgfx[0]);
    hgfx[0] = SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 6, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_FillRect(hgfx[0], nullptr, SDL_MapRGB(hgfx[0]->format, 255, 255, 255));
    SDL_Rect dot = {2, 2, 2, 2};
    SDL_FillRect(hgfx[0], &dot, SDL_MapRGB(hgfx[0]->format, 0, 255, 0));
    render_enter_level();
    EXPECT_EQ(at(front, 100, 100), 0u);
    EXPECT_EQ(at(front, 102, 102), rgb(0, 255, 0));
}

TEST_F(Screens, IntroWithoutALevelShowsAnEmptyName)
{
    level = nullptr;
    lives = -1;
    render_enter_level();
    EXPECT_STREQ(sbuf, "Now Entering Level ");
    EXPECT_STREQ(lifebuf, "Lives: -1");
}

TEST_F(Screens, IntroCutsANameTooLongForTheLine)
{
    memset(&own_level, 'x', sizeof own_level.name);  // 256 bytes, no end
    level = &own_level;
    render_enter_level();
    EXPECT_EQ(strlen(sbuf), sizeof sbuf - 1);
    EXPECT_EQ(std::string(sbuf), "Now Entering Level " + std::string(sizeof sbuf - 20, 'x'));
}

TEST_F(Screens, EnterStartsPlayWithAFreshTick)
{
    cur_scr = SCR_ENTER;
    set_alarm(MENU_TICK_MS, check_start_in);  // whatever ran before is replaced
    render_enter_level();
    EXPECT_EQ(cur_scr, SCR_ENTER);
    EXPECT_EQ(alarm_callback(), check_start_in);

    hold(SDLK_RETURN, 1);
    render_enter_level();
    EXPECT_EQ(cur_scr, SCR_GAME);
    EXPECT_EQ(alarm_callback(), proccess_game);
    EXPECT_EQ(alarm_period(), 80u);
}

TEST_F(Screens, OnlyEnterStartsPlay)
{
    const int others[] = {SDLK_SPACE, SDLK_UP, SDLK_KP_ENTER, SDLK_a};
    for (int k : others) {
        hold(k, 1);
        cur_scr = SCR_ENTER;
        check_enter_in();
        EXPECT_EQ(cur_scr, SCR_ENTER) << k;
        cur_scr = SCR_CREDITS;
        credits_in();
        EXPECT_EQ(cur_scr, SCR_CREDITS) << k;
        hold(k, 0);
    }
    EXPECT_EQ(alarm_callback(), nullptr);
}

// Credits ------------------------------------------------------------------------------------

// The mix as the game defines it, one pixel at a time, in double with trunc and modulo.
int ref_channel(int x1, int x2, float alpha)
{
    const double a = alpha;
    const int p = int(std::trunc(x1 * a)) & 255;
    return int(std::trunc(p + (1.0 - a) * x2)) & 255;
}

void reference_mix(SDL_Surface* dst, SDL_Surface* p1, SDL_Surface* p2, float alpha)
{
    for (int i = 0; i < dst->w; i++)
        for (int j = 0; j < dst->h; j++) {
            SDL_Color c1 = {0, 0, 0, 0}, c2 = {0, 0, 0, 0};
            if (p1 && i < p1->w && j < p1->h)
                getpixel(p1, i, j, p1->format->BitsPerPixel, p1->pitch, &c1);
            if (p2 && i < p2->w && j < p2->h)
                getpixel(p2, i, j, p2->format->BitsPerPixel, p2->pitch, &c2);
            Uint32 v = SDL_MapRGB(dst->format, Uint8(ref_channel(c1.r, c2.r, alpha)),
                                  Uint8(ref_channel(c1.g, c2.g, alpha)), Uint8(ref_channel(c1.b, c2.b, alpha)));
            if (rand() & 1)
                v -= Uint32(int(std::trunc(cosf(alpha))) * c1.b / (c1.r + 1));
            else
                v += Uint32(int(std::trunc(sinf(alpha))) * c1.r / (c2.g + 1));
            setpixel(dst->pixels, i, j, v, dst->format->BitsPerPixel, dst->pitch);
        }
}

// The weights of one cycle, as the screen makes them: repeated float additions of 0.1.
std::vector<float> cycle_alphas()
{
    std::vector<float> out;
    float a = 0;
    while (!(a > 8.0f)) {
        out.push_back(a);
        a += 0.1f;
    }
    return out;
}

bool same_pixels(SDL_Surface* a, SDL_Surface* b)
{
    for (int y = 0; y < a->h; y++)
        if (memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                   size_t(a->w) * a->format->BytesPerPixel) != 0)
            return false;
    return true;
}

// One row of pixels from a list of grey levels.
SDL_Surface* grey_row(const std::vector<int>& v)
{
    SDL_Surface* s = picture24(int(v.size()), 1);
    for (size_t n = 0; n < v.size(); n++)
        put(s, int(n), 0, Uint8(v[n]), Uint8(v[n]), Uint8(v[n]));
    return s;
}

TEST_F(Screens, MixWorkedValues)
{
    struct worked {
        float alpha;
        int x1, x2, want;
    };
    const worked cases[] = {
        {0.5f, 200, 100, 150},
        {2.0f, 200, 100, 44},
        {4.0f, 10, 200, 208},
        {4.0f, 0, 0, 0},
        {0.5f, 0, 255, 127},
    };
    for (const worked& c : cases) {
        SDL_Surface* p1 = grey_row({c.x1});
        SDL_Surface* p2 = grey_row({c.x2});
        SDL_Surface* dst = screen32(1, 1);
        credits_mix(dst, p1, p2, c.alpha);
        EXPECT_EQ(at(dst, 0, 0), SDL_MapRGB(dst->format, Uint8(c.want), Uint8(c.want), Uint8(c.want)))
            << c.alpha << " " << c.x1 << " " << c.x2;
        SDL_FreeSurface(p1);
        SDL_FreeSurface(p2);
        SDL_FreeSurface(dst);
    }
}

// At weight 0 the background shows, with rand() picking about half the pixels to be
// lowered by b1 / (r1 + 1) of the title's pixel.
TEST_F(Screens, MixAtZeroIsTheBackgroundNudgedByRand)
{
    const int n = 64;
    SDL_Surface* p1 = picture24(n, 1);
    SDL_Surface* p2 = picture24(n, 1);
    for (int i = 0; i < n; i++) {
        put(p1, i, 0, Uint8(i % 4), 0, Uint8(100 + i));
        put(p2, i, 0, Uint8(i), Uint8(2 * i), Uint8(3 * i));
    }
    SDL_Surface* dst = screen32(n, 1);
    srand(77);
    credits_mix(dst, p1, p2, 0.0f);
    srand(77);
    int lowered = 0;
    for (int i = 0; i < n; i++) {
        Uint32 want = SDL_MapRGB(dst->format, Uint8(i), Uint8(2 * i), Uint8(3 * i));
        if (rand() & 1) {
            want -= Uint32((100 + i) / (i % 4 + 1));
            lowered++;
        }
        EXPECT_EQ(at(dst, i, 0), want) << i;
    }
    EXPECT_GT(lowered, 10);
    EXPECT_LT(lowered, 54);
    SDL_FreeSurface(p1);
    SDL_FreeSurface(p2);
    SDL_FreeSurface(dst);
}

// Just above 1 (the cycle's 11th weight) each channel is X1 - 1, or X1 where X2 is 0.
TEST_F(Screens, MixJustAboveOne)
{
    const float a = cycle_alphas()[10];
    ASSERT_GT(a, 1.0f);
    ASSERT_LT(a, 1.000001f);
    std::vector<int> x1, x2;
    for (int v = 0; v < 256; v++)
        for (int w : {0, 1, 200}) {
            x1.push_back(v);
            x2.push_back(w);
        }
    SDL_Surface* p1 = grey_row(x1);
    SDL_Surface* p2 = grey_row(x2);
    SDL_Surface* dst = screen32(int(x1.size()), 1);
    credits_mix(dst, p1, p2, a);
    for (size_t n = 0; n < x1.size(); n++) {
        int want = x2[n] == 0 ? x1[n] : (x1[n] >= 1 ? x1[n] - 1 : 0);
        ASSERT_EQ(at(dst, int(n), 0), SDL_MapRGB(dst->format, Uint8(want), Uint8(want), Uint8(want)))
            << x1[n] << " " << x2[n];
    }
    SDL_FreeSurface(p1);
    SDL_FreeSurface(p2);
    SDL_FreeSurface(dst);
}

// Every channel pair at every weight of the cycle, against the definition, with the
// same rand() sequence; the pictures in several formats so every path is checked.
TEST_F(Screens, MixMatchesTheDefinitionOverTheCycle)
{
    struct fmt {
        int bpp;
        Uint32 r, g, b, a;
    };
    const fmt bgr24 = {24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    const fmt rgb24 = {24, 0x0000FF, 0x00FF00, 0xFF0000, 0};
    const fmt xbgr32 = {32, 0x0000FF, 0x00FF00, 0xFF0000, 0};
    const fmt argb32 = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
    const fmt rgb565 = {16, 0xF800, 0x07E0, 0x001F, 0};
    const fmt xrgb32 = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    struct combo {
        fmt p1, p2, dst;
        bool whole_cycle;
    };
    const combo combos[] = {
        {bgr24, bgr24, xrgb32, true},    // the game's own pictures and screen
        {rgb24, xbgr32, xrgb32, false},
        {argb32, bgr24, xbgr32, false},
        {xbgr32, argb32, xrgb32, false},
        {bgr24, bgr24, rgb565, false},   // a 16-bit screen: pixel by pixel
        {rgb565, bgr24, xrgb32, false},  // a 16-bit picture: pixel by pixel
    };
    const std::vector<float> alphas = cycle_alphas();
    ASSERT_EQ(alphas.size(), 81u);
    for (const combo& c : combos) {
        SDL_Surface* p1 = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, c.p1.bpp, c.p1.r, c.p1.g, c.p1.b, c.p1.a);
        SDL_Surface* p2 = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, c.p2.bpp, c.p2.r, c.p2.g, c.p2.b, c.p2.a);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                put(p1, x, y, Uint8(x), Uint8(y), Uint8(x + y));
                put(p2, x, y, Uint8(y), Uint8(x * 3), Uint8(255 - x));
            }
        SDL_Surface* got = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, c.dst.bpp, c.dst.r, c.dst.g, c.dst.b, c.dst.a);
        SDL_Surface* want = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, c.dst.bpp, c.dst.r, c.dst.g, c.dst.b, c.dst.a);
        for (size_t n = 0; n < alphas.size(); n++) {
            if (!c.whole_cycle && n != 0 && n != 5 && n != 10 && n != 20 && n != 33 && n != 80)
                continue;
            srand(unsigned(n + 1));
            credits_mix(got, p1, p2, alphas[n]);
            const int after = rand();
            srand(unsigned(n + 1));
            reference_mix(want, p1, p2, alphas[n]);
            ASSERT_TRUE(same_pixels(got, want)) << "alpha " << alphas[n] << " bpp " << c.p1.bpp << "/" << c.p2.bpp
                                                << " onto " << c.dst.bpp;
            ASSERT_EQ(rand(), after) << "one rand() per pixel";
        }
        SDL_FreeSurface(p1);
        SDL_FreeSurface(p2);
        SDL_FreeSurface(got);
        SDL_FreeSurface(want);
    }
}

// Pictures smaller than the screen, or missing, read black outside themselves.
TEST_F(Screens, MixReadsBlackOutsideSmallPictures)
{
    SDL_Surface* small1 = busy_picture(5, 3, 40);
    SDL_Surface* small2 = busy_picture(3, 6, 90);
    SDL_Surface* got = screen32(9, 8);
    SDL_Surface* want = screen32(9, 8);
    const float weights[] = {0.0f, 0.5f, 3.3f};
    SDL_Surface* pairs[][2] = {{small1, small2}, {small2, small1}, {nullptr, small2}, {small1, nullptr}, {nullptr, nullptr}};
    for (float a : weights)
        for (auto& p : pairs) {
            srand(3);
            credits_mix(got, p[0], p[1], a);
            srand(3);
            reference_mix(want, p[0], p[1], a);
            EXPECT_TRUE(same_pixels(got, want)) << a;
        }
    SDL_FreeSurface(small1);
    SDL_FreeSurface(small2);
    SDL_FreeSurface(got);
    SDL_FreeSurface(want);
}

// 81 frames make a cycle: the weights 0, 0.1, ..., 7.999995, then 0 again, and the frame
// after a cycle is the first one again when rand() is where it was.
TEST_F(Screens, CreditsCycleIsEightyOneFrames)
{
    cur_scr = SCR_CREDITS;
    const std::vector<float> alphas = cycle_alphas();
    SDL_Surface* first = screen32(SCREEN_W, SCREEN_H);
    for (int frame = 0; frame < 81; frame++) {
        ASSERT_EQ(credits_alpha(), alphas[size_t(frame)]) << frame;
        SDL_FillRect(front, nullptr, 0);
        srand(11);
        render_credits();
        if (frame == 0)
            memcpy(first->pixels, front->pixels, size_t(front->h) * front->pitch);
    }
    EXPECT_NEAR(alphas[80], 7.999995f, 1e-6);
    EXPECT_EQ(credits_alpha(), 0.0f);
    SDL_FillRect(front, nullptr, 0);
    srand(11);
    render_credits();
    EXPECT_TRUE(same_pixels(front, first));
    SDL_FreeSurface(first);
}

TEST_F(Screens, CreditsPanelSpritesAndTexts)
{
    cur_scr = SCR_CREDITS;
    // At weight 0.1 the mix draws no rand() nudge: the frame is fixed but for the motto.
    render_credits();
    SDL_FillRect(front, nullptr, 0);
    srand(21);
    render_credits();
    const float a = cycle_alphas()[1];
    srand(21);
    for (int n = 0; n < SCREEN_W * SCREEN_H; n++)
        rand();
    const Uint32 motto = next_random_colour();
    // The mix outside the panel.
    SDL_Color c1, c2;
    getpixel(logo, 30, 40, 24, logo->pitch, &c1);
    getpixel(bg[0], 30, 40, 24, bg[0]->pitch, &c2);
    EXPECT_EQ(at(front, 30, 40), rgb(Uint8(ref_channel(c1.r, c2.r, a)), Uint8(ref_channel(c1.g, c2.g, a)),
                                     Uint8(ref_channel(c1.b, c2.b, a))));
    // The panel: 100..539 by 300..399.
    EXPECT_EQ(at(front, 100, 300), 0u);
    EXPECT_EQ(at(front, 539, 399), 0u);
    EXPECT_NE(at(front, 540, 399), 0u);
    EXPECT_NE(at(front, 539, 400), 0u);
    // The hero's jump picture at (125, 315), keyed.
    EXPECT_EQ(at(front, 125, 315), 0u);
    EXPECT_EQ(at(front, 126, 316), rgb(0, 0, 200));
    // The enemy mirrored, its right edge at column 519: its picture's left column (inside
    // the border) lands at 518, the border at 519 is left out.
    EXPECT_EQ(at(front, 519, 316), 0u);
    EXPECT_EQ(at(front, 518, 316), rgb(200, 0, 200));
    EXPECT_EQ(at(front, 517, 316), rgb(200, 0, 0));
    EXPECT_EQ(at(front, 514, 316), rgb(200, 0, 0));
    EXPECT_EQ(at(front, 513, 316), 0u);
    // The two texts.
    EXPECT_EQ(at(front, 171, 361), rgb(255, 255, 255));
    EXPECT_EQ(at(front, 171, 381), motto);
    EXPECT_EQ(cur_scr, SCR_CREDITS);
}

// A wider enemy still ends at column 519.
TEST_F(Screens, CreditsEnemyEndsAtColumn519WhateverItsWidth)
{
    for (int w : {3, 40}) {
        SDL_FreeSurface(evil_gfx[0]);
        evil_gfx[0] = picture24(w, 4);
        SDL_FillRect(evil_gfx[0], nullptr, SDL_MapRGB(evil_gfx[0]->format, 10, 200, 10));
        cur_scr = SCR_CREDITS;
        SDL_FillRect(front, nullptr, 0);
        render_credits();
        EXPECT_EQ(at(front, 519, 316), rgb(10, 200, 10)) << w;
        EXPECT_EQ(at(front, 520 - w, 316), rgb(10, 200, 10)) << w;
        EXPECT_EQ(at(front, 519 - w, 316), 0u) << w;
        EXPECT_EQ(at(front, 520, 316), 0u) << w;
    }
}

// Leaving and opening the credits again goes on with the next weight of the cycle.
TEST_F(Screens, CreditsWeightGoesOnAcrossVisits)
{
    const std::vector<float> alphas = cycle_alphas();
    cur_scr = SCR_CREDITS;
    for (int frame = 0; frame < 3; frame++)
        render_credits();
    ASSERT_EQ(credits_alpha(), alphas[3]);
    hold(SDLK_RETURN, 1);
    render_credits();
    hold(SDLK_RETURN, 0);
    ASSERT_EQ(cur_scr, SCR_MENU);
    EXPECT_EQ(credits_alpha(), alphas[3]) << "the leaving frame does not mix";
    render_start();
    cur_scr = SCR_CREDITS;
    render_credits();
    EXPECT_EQ(credits_alpha(), alphas[4]);
}

TEST_F(Screens, EnterLeavesTheCreditsWithOneBlackFrame)
{
    cur_scr = SCR_CREDITS;
    hold(SDLK_RETURN, 1);
    render_credits();
    EXPECT_EQ(cur_scr, SCR_MENU);
    EXPECT_EQ(credits_alpha(), 0.0f);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            ASSERT_EQ(at(front, x, y), 0u);
}

}  // namespace

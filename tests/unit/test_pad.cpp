// The pad, pressed for real: a virtual joystick attached to SDL 2 underneath the SDL 1.2
// compatibility layer, opened as joystick 0 the way the game opens it, and its hat and
// buttons driven through the menu, the intro, play and the credits.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game.h"
#include "interface.h"
#include "level.h"
#include "sdl2_pad.h"

namespace {

// Drives the game's input code through a real joystick handle and checks the globals it changes.
// The fixture attaches a virtual pad, opens it as joystick 0 and puts the screen state at the main
// menu. A test then sets the pad with press, calls one of the game's tick functions by hand and
// compares the menu rows, the screen or the hero with a table. No timer or main loop is needed, so
// one call is one step. The play test also builds a bare level for each case.
constexpr int FLOOR_ROW = 20;               // the play arena's floor
// A cell number is column * COLUMN_CELLS + row, so this is row 16 of column 5. A step sideways
// changes it by COLUMN_CELLS, and a rise of one row takes 1 off.
constexpr int STAND_CELL = 5 * COLUMN_CELLS + FLOOR_ROW - 4;  // column 5, standing on it

// Hat bits, the same in SDL 1.2 and 2.
constexpr Uint8 CENTRE = 0, UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8;
constexpr int B0 = 1, B1 = 2, B2 = 4;  // pad buttons 0, 1 and 2 as bits of a case

// The game keeps its state in globals such as stick, front, level and cur_scr, so the fixture sets
// them before each test and clears up the handle, the alarm and the level after it.
struct Pad : ::testing::Test {
    sdl2_pad pad;
    _Level* saved_level = nullptr;

    void SetUp() override
    {
        // SDL 2 drops pad input while none of its windows has the keyboard focus, and the
        // dummy driver's window never has it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        std::string why;
        // SDL 1.2 looks for joysticks when its joystick subsystem starts, so the pad has to be
        // there before SDL_Init. Where none can be made the test is skipped, not failed.
        if (!sdl2_pad_attach(&pad, &why))
            GTEST_SKIP() << "no virtual pad: " << why;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, 0);
        ASSERT_NE(front, nullptr) << SDL_GetError();
        // As the game's start-up does.
        SDL_JoystickEventState(1);
        stick = SDL_JoystickOpen(0);
        ASSERT_NE(stick, nullptr) << "the compatibility layer shows no joystick 0";
        ASSERT_GE(SDL_JoystickNumHats(stick), 1);
        ASSERT_GE(SDL_JoystickNumButtons(stick), 3);
        // The global is put aside and emptied, so that a level found there later is one that arena
        // made and TearDown may release.
        saved_level = level;
        level = nullptr;
        reset_screens();
    }

    void TearDown() override
    {
        if (stick)
            SDL_JoystickClose(stick);
        stick = nullptr;
        // A button press on the intro leaves proccess_game as the alarm's callback; it is cleared
        // before the level it plays on goes away.
        set_alarm(0, nullptr);
        if (level)
            release_level(level);
        level = saved_level;
        sdl2_pad_detach(&pad);
        SDL_Quit();
        unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    }

    void reset_screens()
    {
        shown_logo = 1;
        menu_level = 0;
        cl_pos = 0;
        cl2_pos = 0;
        cur_scr = SCR_MENU;
        active = 1;
    }

    // Sets the whole pad, then lets SDL read it as the main loop's event polling does.
    void press(Uint8 hat, int buttons)
    {
        // The whole state is given each time: a button missing from the bits is let go. With
        // buttons = B0 | B2, buttons 0 and 2 are down and 1 is up.
        ASSERT_TRUE(sdl2_pad_set(&pad, hat, buttons & B0, buttons & B1, buttons & B2));
        SDL_Event e;
        // The events themselves are not wanted. Polling makes SDL take in the new pad state, which
        // the game then reads from stick.
        while (SDL_PollEvent(&e)) {
        }
        ASSERT_EQ(SDL_JoystickGetHat(stick, 0), hat) << "the layer does not pass the hat on";
    }

    // A floor across the whole map, the hero standing on it in view column 5.
    void arena()
    {
        // Zeroed memory gives a map with no solid cell, so the floor laid below is all the hero
        // can stand on or run into.
        level = static_cast<_Level*>(calloc(1, sizeof(_Level)));
        ASSERT_NE(level, nullptr);
        for (int n = FLOOR_ROW; n < MAP_CELLS; n += COLUMN_CELLS)
            level->map[n].solid = 1;
        build_evil(level);
        init_particles(emiter);
        hero = {STAND_CELL, 0, 0, 0, 1};
        offset = 0;
        // A tick changes these: after a jump case jump is 2. Without the reset the next case would
        // start in mid-jump.
        hero_ani = jump = shoot_ani = 0;
        jump_ok = 1;
    }
};

// page, row and row2 are loaded into menu_level, cl_pos and cl2_pos. The main page moves row and
// the set page moves row2; both are checked each time, so a move on the wrong page shows up.
struct menu_case {
    const char* what;
    int page, row, row2;
    Uint8 hat;
    int buttons;
    int want_page, want_row, want_row2, want_scr;
};

const menu_case menu_cases[] = {
    {"nothing pressed", 0, 1, 0, CENTRE, 0, 0, 1, 0, SCR_MENU},
    {"hat up", 0, 1, 0, UP, 0, 0, 0, 0, SCR_MENU},
    {"hat down", 0, 1, 0, DOWN, 0, 0, 2, 0, SCR_MENU},
    {"hat up and left: the up bit counts", 0, 2, 0, UP | LEFT, 0, 0, 1, 0, SCR_MENU},
    {"hat down and right: the down bit counts", 0, 0, 0, DOWN | RIGHT, 0, 0, 1, 0, SCR_MENU},
    {"hat left alone does nothing", 0, 1, 0, LEFT, 0, 0, 1, 0, SCR_MENU},
    {"hat right alone does nothing", 0, 1, 0, RIGHT, 0, 0, 1, 0, SCR_MENU},
    {"set page: hat down", 1, 0, 0, DOWN, 0, 1, 0, 1, SCR_MENU},
    {"set page: hat up", 1, 0, 1, UP, 0, 1, 0, 0, SCR_MENU},
    {"button 2 on play opens the set page", 0, 0, 1, CENTRE, B2, 1, 0, 0, SCR_MENU},
    {"button 2 on credits", 0, 1, 0, CENTRE, B2, 0, 1, 0, SCR_CREDITS},
    {"hat up wins over button 2", 0, 1, 0, UP, B2, 0, 0, 0, SCR_MENU},
    {"button 1 is not the menu's", 0, 1, 0, CENTRE, B1, 0, 1, 0, SCR_MENU},
    {"button 0 is not the menu's", 0, 1, 0, CENTRE, B0, 0, 1, 0, SCR_MENU},
};

TEST_F(Pad, MovesAndSelectsInTheMenu)
{
    for (const menu_case& c : menu_cases) {
        SCOPED_TRACE(c.what);
        reset_screens();
        menu_level = c.page;
        cl_pos = c.row;
        cl2_pos = c.row2;
        press(c.hat, c.buttons);
        // One call is one menu step, and it must return the interval it was given.
        EXPECT_EQ(check_start_in(230), 230u);
        EXPECT_EQ(menu_level, c.want_page);
        EXPECT_EQ(cl_pos, c.want_row);
        EXPECT_EQ(cl2_pos, c.want_row2);
        EXPECT_EQ(cur_scr, c.want_scr);
    }
}

TEST_F(Pad, ExitChosenWithTheHatAndButton2EndsTheGame)
{
    // From row 0 two steps down reach row 2, which is exit. The hat is let go in between, but the
    // menu gets no tick then, so each move comes from one tick with the hat down.
    press(DOWN, 0);
    check_start_in(230);
    press(CENTRE, 0);
    press(DOWN, 0);
    check_start_in(230);
    press(CENTRE, B2);
    check_start_in(230);
    EXPECT_EQ(cl_pos, 2);
    EXPECT_EQ(active, 0);
}

TEST_F(Pad, Button1StartsTheLevelAndLeavesTheCredits)
{
    const struct {
        const char* what;
        int scr;
        int buttons;
        int want_scr;
    } cases[] = {
        {"intro, nothing pressed", SCR_ENTER, 0, SCR_ENTER},
        {"intro, button 1", SCR_ENTER, B1, SCR_GAME},
        {"intro, button 2", SCR_ENTER, B2, SCR_ENTER},
        {"intro, button 0", SCR_ENTER, B0, SCR_ENTER},
        {"credits, nothing pressed", SCR_CREDITS, 0, SCR_CREDITS},
        {"credits, button 1", SCR_CREDITS, B1, SCR_MENU},
        {"credits, button 2", SCR_CREDITS, B2, SCR_CREDITS},
        {"credits, button 0", SCR_CREDITS, B0, SCR_CREDITS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The button 1 case leaves proccess_game set, and the button 2 case after it expects no
        // callback, so the alarm is emptied each time.
        set_alarm(0, nullptr);
        cur_scr = c.scr;
        press(CENTRE, c.buttons);
        if (c.scr == SCR_ENTER)
            check_enter_in();
        else
            credits_in();
        EXPECT_EQ(cur_scr, c.want_scr);
        if (c.scr == SCR_ENTER) {
            // The callback is only compared, not run, which is why this test needs no level.
            EXPECT_EQ(alarm_callback(), c.want_scr == SCR_GAME ? proccess_game : nullptr);
        }
    }
}

TEST_F(Pad, WalksJumpsAndShootsInPlay)
{
    // A jump to the right shows in one number: a column across and a row up give STAND_CELL +
    // COLUMN_CELLS - 1.
    const struct {
        const char* what;
        Uint8 hat;
        int buttons;
        int want_pos;  // after one tick
        int want_dir;
        int want_jump;
        int want_shot;
    } cases[] = {
        {"nothing pressed", CENTRE, 0, STAND_CELL, 1, 0, 0},
        {"hat right walks right", RIGHT, 0, STAND_CELL + COLUMN_CELLS, 1, 0, 0},
        {"hat left walks left", LEFT, 0, STAND_CELL - COLUMN_CELLS, 0, 0, 0},
        {"hat left and right: left wins", LEFT | RIGHT, 0, STAND_CELL - COLUMN_CELLS, 0, 0, 0},
        {"hat up and right walks right", UP | RIGHT, 0, STAND_CELL + COLUMN_CELLS, 1, 0, 0},
        {"hat up does not jump", UP, 0, STAND_CELL, 1, 0, 0},
        {"hat down does nothing", DOWN, 0, STAND_CELL, 1, 0, 0},
        // The tick that starts a jump already makes its first rise.
        {"button 1 jumps", CENTRE, B1, STAND_CELL - 1, 1, 2, 0},
        {"button 2 shoots", CENTRE, B2, STAND_CELL, 1, 0, 1},
        {"button 1 and 2: the jump blocks the shot", CENTRE, B1 | B2, STAND_CELL - 1, 1, 2, 0},
        {"button 0 does nothing", CENTRE, B0, STAND_CELL, 1, 0, 0},
        {"hat right and button 1: a jump to the right", RIGHT, B1, STAND_CELL + COLUMN_CELLS - 1, 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new arena, so the one before is released here; TearDown releases the
        // last.
        if (level)
            release_level(level);
        arena();
        press(c.hat, c.buttons);
        EXPECT_EQ(proccess_game(80), 80u);
        EXPECT_EQ(hero.pos, c.want_pos);
        EXPECT_EQ(hero.dir, c.want_dir);
        EXPECT_EQ(jump, c.want_jump);
        EXPECT_EQ(shoot_ani, c.want_shot);
        if (c.want_shot) {
            EXPECT_EQ(hero.frame, HERO_FRAME_SHOT);
        }
    }
}

}  // namespace

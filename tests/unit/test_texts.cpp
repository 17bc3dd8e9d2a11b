// Every text the screens draw, read back from the flipped frames glyph for glyph: the
// expected string is drawn with the shipped font into a scratch surface and compared with
// the same band of the real frame, made by init and render on the shipped data tree.
// A failure names the first glyph that differs. Change a text on screen, and change it here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SDL_mxf.h"
#include "game.h"
#include "interface.h"
#include "level.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int ANY = -1;     // a channel the screen draws at random
constexpr int MARGIN = 2;   // blank rows a band keeps above and below its text

// The name of the level the test plays: the intro and the score line show it.
const char* const LEVEL_TITLE = "Quillfern Vale";

enum which_font { LARGE, SMALL };

struct text_case {
    const char* text;
    which_font fnt;
    int x, y;
    int r, g, b;  // the ink, ANY where it is random
    int right;    // the band ends at this column: where the next thing on the line starts
};

// One screen: the frame it is read from and its texts in drawing order. Texts later in a
// screen's list draw over earlier ones where they meet, as on the screen.
struct screen_case {
    const char* what;
    std::vector<text_case> texts;
};

// The frames: the five loading messages of init, then one frame of each screen. A blank
// at a text's end inks nothing and moves nothing after it, so "Single Player " reads the
// same as "Single Player"; a leading blank shifts the whole line and shows.
const screen_case screens[] = {
    {"first loading message", {{"Loading..", LARGE, 25, 25, 255, 255, 255, 639}}},
    {"the first level's loading message", {{"Loading...", LARGE, 25, 25, 255, 0, 0, 639}}},
    {"bitmaps loading message", {{"Loading.. Bitmaps", LARGE, 25, 25, 255, 255, 255, 639}}},
    {"sound loading message", {{"Loading Sound Effects...", SMALL, 25, 25, 0, 0, 255, 639}}},
    {"last loading message", {{"Loading.. Done", LARGE, 25, 25, 255, 255, 255, 639}}},
    {"main menu page",
     {{"Brambledash", LARGE, 75, 75, ANY, ANY, ANY, 589},
      {"Single Player ", LARGE, 125, 175, 255, 255, 255, 589},
      {"Credits", LARGE, 125, 225, 255, 0, 0, 589},
      {"Exit", LARGE, 125, 275, 255, 255, 0, 589},
      {"=)>", LARGE, 100, 175, ANY, ANY, ANY, 589}}},
    {"level-set menu page",
     {{"Brambledash Play New Game", LARGE, 75, 75, ANY, ANY, ANY, 589},
      {"New Brambledash Levels", SMALL, 125, 175, 255, 255, 255, 589},
      {" Old Tarnwick Levels", SMALL, 125, 225, 255, 0, 0, 589},
      {"=)>", LARGE, 100, 225, ANY, ANY, ANY, 589}}},
    {"level intro",
     {{"Now Entering Level Quillfern Vale", LARGE, 150, 100, 255, 255, ANY, 589},
      {"Lives: 10", SMALL, 150, 175, 255, 255, 255, 589},
      {"Press Start to Play Level", LARGE, 150, 200, ANY, ANY, ANY, 589}}},
    {"score line",
     {{"Quillfern Vale", LARGE, 25, 25, 255, 255, 255, 349},
      {"Score: 0 Lives: 10", SMALL, 350, 25, ANY, ANY, 255, 614}}},
    {"credits",
     {{"Brambledash  - Quillfern", LARGE, 170, 360, 255, 255, 255, 487},
      {"\"Open Source, Open Mind\"", SMALL, 170, 380, ANY, ANY, ANY, 487}}},
};

SDL_Surface* rgb_surface()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

Uint32 pixel(const SDL_Surface* s, int x, int y)
{
    return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xFFFFFF;
}

using test_util::saved_frames;

// Where a text inks when drawn alone at its place: 1 per inked pixel.
std::vector<Uint8> ink_of(SDL_Font* f, const char* text, int x, int y)
{
    SDL_Surface* s = rgb_surface();
    SDL_FillRect(s, nullptr, 0);
    SDL_PrintText(s, f, x, y, 0xFFFFFF, text);
    std::vector<Uint8> ink(size_t(SCREEN_W) * SCREEN_H);
    for (int yy = 0; yy < SCREEN_H; yy++)
        for (int xx = 0; xx < SCREEN_W; xx++)
            ink[size_t(yy) * SCREEN_W + xx] = pixel(s, xx, yy) != 0;
    SDL_FreeSurface(s);
    return ink;
}

// Where the cell of each glyph of the text starts: the leftmost ink that a marker glyph
// (inked in its first column, as every printable glyph is) adds after each prefix.
std::vector<int> glyph_starts(SDL_Font* f, const text_case& t)
{
    std::vector<int> starts;
    const std::string text = t.text;
    for (size_t k = 0; k < text.size(); k++) {
        std::vector<Uint8> before = ink_of(f, text.substr(0, k).c_str(), t.x, t.y);
        std::vector<Uint8> after = ink_of(f, (text.substr(0, k) + "I").c_str(), t.x, t.y);
        int start = SCREEN_W;
        for (size_t p = 0; p < after.size(); p++)
            if (after[p] && !before[p])
                start = std::min(start, int(p % SCREEN_W));
        starts.push_back(start);
    }
    return starts;
}

bool channel_ok(int want, int got)
{
    return want == ANY || want == got;
}

struct Texts : ::testing::Test {
    fs::path home;
    fs::path tree;
    SDL_Font* large = nullptr;
    SDL_Font* small = nullptr;

    void SetUp() override
    {
        home = fs::current_path();
        tree = test_util::make_temp_dir("texts");
        ASSERT_FALSE(tree.empty());
        // The shipped pictures and fonts; a level of the test's own, so its name is known.
        for (const char* d : {"img", "font", "Tarnwick"})
            fs::create_directory_symlink(fs::path(BD_GAME_DIR) / d, tree / d);
        fs::create_directories(tree / "level");
        static _Level l;
        memset(&l, 0, sizeof l);
        snprintf(l.name, sizeof l.name, "%s", LEVEL_TITLE);
        l.hero_start = 30;
        ASSERT_TRUE(test_util::write_file((tree / "level/level1.grd").string(), &l, sizeof l));
        fs::current_path(tree);
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, 0);
        ASSERT_NE(front, nullptr) << SDL_GetError();
        large = SDL_InitFont("font/system.mxf");
        small = SDL_InitFont("font/e.mxf");
        ASSERT_NE(large, nullptr);
        ASSERT_NE(small, nullptr);
        game_reset();
    }

    void TearDown() override
    {
        SDL_FreeFont(large);
        SDL_FreeFont(small);
        rls();
        set_alarm(0, nullptr);
        SDL_Quit();
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        fs::current_path(home);
        std::error_code ec;
        fs::remove_all(tree, ec);
    }

    // One pass of the main loop's drawing: clear, render, flip.
    void frame()
    {
        SDL_FillRect(front, nullptr, 0);
        render();
        SDL_Flip(front);
    }

    // Every band of the screen's texts in the frame, against the scratch drawing.
    void check(const screen_case& sc, const fs::path& bmp)
    {
        SCOPED_TRACE(sc.what);
        SDL_Surface* real = test_util::load_rgb32(bmp);
        ASSERT_NE(real, nullptr) << bmp;
        // Which text owns each pixel when the screen's texts are drawn in order.
        std::vector<int> owner(size_t(SCREEN_W) * SCREEN_H, -1);
        for (size_t i = 0; i < sc.texts.size(); i++) {
            const text_case& t = sc.texts[i];
            std::vector<Uint8> ink = ink_of(t.fnt == LARGE ? large : small, t.text, t.x, t.y);
            for (size_t p = 0; p < ink.size(); p++)
                if (ink[p])
                    owner[p] = int(i);
        }
        for (size_t i = 0; i < sc.texts.size(); i++)
            check_band(sc.texts[i], int(i), owner, real);
        SDL_FreeSurface(real);
    }

    void check_band(const text_case& t, int me, const std::vector<int>& owner, SDL_Surface* real)
    {
        SDL_Font* f = t.fnt == LARGE ? large : small;
        // Ink never lies left of a text's x, and the score line's box starts right there.
        const int x0 = t.x, x1 = t.right;
        const int y0 = std::max(0, t.y - MARGIN), y1 = std::min(SCREEN_H - 1, t.y + f->my - 1 + MARGIN);
        // Columns outer, so the first difference found is the leftmost: the first wrong glyph.
        for (int x = x0; x <= x1; x++) {
            for (int y = y0; y <= y1; y++) {
                const int o = owner[size_t(y) * SCREEN_W + x];
                if (o != -1 && o != me)
                    continue;  // another text's ink, checked in its own band
                const Uint32 got = pixel(real, x, y);
                const int r = int(got >> 16), g = int(got >> 8 & 0xFF), b = int(got & 0xFF);
                const bool ok = o == -1 ? got == 0
                                        : got != 0 && channel_ok(t.r, r) && channel_ok(t.g, g) &&
                                              channel_ok(t.b, b);
                if (ok)
                    continue;
                const std::vector<int> starts = glyph_starts(f, t);
                size_t k = 0;
                while (k + 1 < starts.size() && starts[k + 1] <= x)
                    k++;
                const std::string where = "glyph " + std::to_string(k) + " '" + t.text[k] + "'";
                ADD_FAILURE() << "\"" << t.text << "\" at " << t.x << ", " << t.y << ": the frame differs at "
                              << where << " (pixel " << x << ", " << y << ": " << r << " " << g << " " << b
                              << ", expected " << (o == -1 ? "black" : "ink") << ")";
                return;
            }
        }
    }
};

TEST_F(Texts, EveryScreenTextReadsAsItsStringInItsFont)
{
    // Setting the video mode may already have shown a frame of its own.
    const size_t before = saved_frames().size();
    init();
    ASSERT_EQ(saved_frames().size() - before, 5u) << "one flip for each loading message";

    // The title delay over, the menu's two pages.
    fire_alarm();
    run_alarm();
    ASSERT_EQ(shown_logo, 1);
    ASSERT_EQ(cur_scr, SCR_MENU);
    srand(1);
    frame();
    menu_level = 1;
    cl2_pos = 1;
    frame();
    // The intro of the level just loaded, then its first play frame, then the credits.
    ASSERT_NE(level, nullptr);
    cur_scr = SCR_ENTER;
    frame();
    cur_scr = SCR_GAME;
    frame();
    cur_scr = SCR_CREDITS;
    frame();

    std::vector<fs::path> frames = saved_frames();
    frames.erase(frames.begin(), frames.begin() + long(before));
    ASSERT_EQ(frames.size(), std::size(screens));
    for (size_t i = 0; i < std::size(screens); i++)
        check(screens[i], frames[i]);
}

}  // namespace

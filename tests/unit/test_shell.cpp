// The game shell: asset loading with its messages and error lines, release, the new game
// and the level progression, run on a small data tree made in a temp folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "interface.h"
#include "level.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// The picture files init loads, relative to the data folder.
const char* const image_files[] = {
    "img/black.bmp", "img/grass.bmp", "img/bluebrick.bmp", "img/bluesky.bmp", "img/brick.bmp",
    "img/eblock.bmp", "img/red_brick.bmp", "img/sand1.bmp", "img/sand2.bmp", "img/snow.bmp",
    "img/stone.bmp", "img/stone2.bmp", "img/stone3.bmp", "img/stone4.bmp",
    "img/hero/hero1.bmp", "img/hero/hero2.bmp", "img/hero/hero3.bmp", "img/hero/hero4.bmp",
    "img/hero/hero_jump1.bmp", "img/hero/hero_shot1.bmp", "img/hero/hero_shot2.bmp",
    "img/hero/hero_shot3.bmp", "img/hero/hero_shot4.bmp",
    "img/col1.bmp", "img/col2.bmp", "img/col3.bmp", "img/col4.bmp", "img/col5.bmp", "img/col6.bmp",
    "img/shot.bmp", "img/crest.bmp", "img/logo.bmp", "img/bg.bmp",
    "img/grandma/evil1.bmp", "img/grandma/evil2.bmp", "img/grandma/evil3.bmp",
    "img/grandma/evil4.bmp", "img/grandma/evil5.bmp", "img/grandma/evil6.bmp",
    "img/grandma/evil7.bmp", "img/grandma/evil8.bmp", "img/grandma/evil9.bmp",
    "img/grandma/evil10.bmp",
};

// Writes a 4 x 4 picture of one colour, 24 bits a pixel, creating its folder first. The default
// colour isn't black, so a drawn picture can be told from an empty frame. An ASSERT here ends only
// this helper, not the test that called it.
void write_bmp(const fs::path& p, Uint8 r = 10, Uint8 g = 20, Uint8 b = 30)
{
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 24, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    ASSERT_EQ(SDL_SaveBMP(s, p.c_str()), 0) << p;
    SDL_FreeSurface(s);
}

// An MXF font of size x size cells whose every glyph is inked all over.
void write_font(const fs::path& p, int32_t size)
{
    fs::create_directories(p.parent_path());
    // Four header words come first, then one word for each cell of each glyph. The resize keeps
    // the header and fills what it adds with 1: at size 2 that is 4 + MXF_GLYPHS * 4 words.
    std::vector<int32_t> words = {MXF_MAGIC, size, size, 0};
    words.resize(4 + MXF_GLYPHS * size * size, 1);
    test_util::write_file(p.string(), words.data(), words.size() * sizeof words[0]);
}

// A level file whose name is its own path, so a test can tell which file was loaded.
void write_level(const fs::path& p, const _Item* items = nullptr)
{
    // A bare name such as mine.grd has an empty parent path, which names no folder to create.
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    // One record serves every call, so it is cleared first. Otherwise the items of an earlier call
    // would end up in a level written without any.
    static _Level l;
    memset(&l, 0, sizeof l);
    // A path longer than the name field is cut short but still terminated, so a test that compares
    // names needs paths that fit.
    snprintf(l.name, sizeof l.name, "%s", p.c_str());
    l.hero_start = 30;
    // Copies the whole item array, so the caller must pass a full table of slots, not just the
    // ones in use.
    if (items)
        memcpy(l.items, items, sizeof l.items);
    test_util::write_file(p.string(), &l, sizeof l);
}

std::string loaded_name()
{
    return level ? std::string(level_name(level)) : std::string("(none)");
}

using test_util::saved_frames;

// Reads one pixel of a saved frame as 0xRRGGBB. If the picture can't be loaded the result is
// 0xdeadbeef, which no masked 24-bit colour can equal, so the comparison fails instead of passing
// as black.
Uint32 frame_pixel(const fs::path& bmp, int x, int y)
{
    SDL_Surface* rgb = test_util::load_rgb32(bmp);
    if (!rgb)
        return 0xdeadbeef;
    // The pitch is in bytes and a pixel takes four, so a row is pitch / 4 pixels. With a pitch of
    // 2560, pixel (25, 25) is at index 25 * 640 + 25 = 16025.
    Uint32 v = static_cast<Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xffffff;
    SDL_FreeSurface(rgb);
    return v;
}

// Everything the shell reads, in a folder of its own that the test runs in (tests run in
// parallel, all from the same working directory).
struct Shell : ::testing::Test {
    // The working directory from before the test, which TearDown goes back to.
    fs::path home;
    fs::path tree;
    // What the last caught call wrote to standard error; each new call replaces it.
    std::string err;

    void SetUp() override
    {
        // Has to be read before the change of folder below. Everything after that change uses
        // relative paths and so lands in the test's own tree.
        home = fs::current_path();
        tree = test_util::make_temp_dir("shell");
        ASSERT_FALSE(tree.empty());
        fs::current_path(tree);
        // A virtual call, so that ShellFrames can set its environment variable before SDL starts.
        start_video();
        for (const char* f : image_files)
            write_bmp(f);
        write_font("font/system.mxf", 2);
        write_font("font/e.mxf", 3);
        // Both sets get the same level numbers, and only the path stored as the name tells level 1
        // of one set from level 1 of the other.
        for (int n = 1; n <= SET_LEVELS; n++) {
            write_level("level/level" + std::to_string(n) + ".grd");
            write_level("Tarnwick/level/level" + std::to_string(n) + ".grd");
        }
        // The game's state is global and outlives a fixture, so each test begins by putting it
        // back.
        reset_globals();
    }

    // Also cleans up after tests that load a level without calling rls. After rls the level is
    // null and the release is skipped, so nothing is freed twice.
    void TearDown() override
    {
        if (level)
            release_level(level);
        level = nullptr;
        // The alarm is global too; dropping its callback keeps one test's tick from being found by
        // the next.
        set_alarm(0, nullptr);
        SDL_Quit();
        // The test leaves the tree before deleting it. The error code overload keeps a failed
        // delete from throwing out of TearDown.
        fs::current_path(home);
        std::error_code ec;
        fs::remove_all(tree, ec);
    }

    virtual void start_video()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // A depth of 0 asks SDL for the display's own depth, so tests can't assume a pixel layout
        // for front.
        front = SDL_SetVideoMode(SCREEN_W, SCREEN_H, 0, 0);
        ASSERT_NE(front, nullptr) << SDL_GetError();
    }

    // game_reset leaves the level pointer as it is, so it is cleared here by hand. Nothing is
    // freed: a loaded level must be released first, or its record is lost.
    void reset_globals()
    {
        game_reset();
        level = nullptr;
    }

    // Runs f with the standard error stream caught into err.
    void caught(void (*f)()) { err = test_util::caught_stderr(f); }

    void init_caught() { caught(init); }
};

// Each flip of the dummy driver lands in a BMP in the working directory.
struct ShellFrames : Shell {
    // The variable is in place before the base class starts SDL, so it holds from the first flip
    // on.
    void start_video() override
    {
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        Shell::start_video();
    }
    // SDL is shut down first, then the variable is removed so that later tests in the same process
    // write no frames.
    void TearDown() override
    {
        Shell::TearDown();
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
    }
};

TEST_F(Shell, EveryFilePresentFillsEverySlotAndWritesNothing)
{
    init_caught();
    EXPECT_EQ(err, "");
    // The 14 tile pictures fill 15 slots, because black.bmp is loaded for slot 0 and again for
    // slot 14.
    for (int i = 0; i <= 14; i++)
        EXPECT_NE(gfx[i], nullptr) << "tile " << i;
    EXPECT_EQ(gfx[15], nullptr);
    EXPECT_NE(gfx[0], gfx[14]) << "the exit tile is a surface of its own";
    // Comparing two truth values checks the filled slots and the empty ones after them in one
    // loop. The hero has 4 walking, 1 jump and 4 shot pictures, which makes 9 and fills slots 0 to
    // 8.
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(hgfx[i] != nullptr, i <= 8) << "hero frame " << i;
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(collect[i] != nullptr, i <= 5) << "item image " << i;
    for (int i = 0; i < 44; i++)
        EXPECT_EQ(evil_gfx[i] != nullptr, i < 10) << "enemy frame slot " << i;
    EXPECT_NE(particles[0], nullptr);
    EXPECT_EQ(particles[1], nullptr);
    EXPECT_NE(bg[0], nullptr);
    EXPECT_EQ(bg[1], nullptr);
    EXPECT_NE(crest, nullptr);
    EXPECT_NE(logo, nullptr);
    EXPECT_NE(font, nullptr);
    EXPECT_NE(cfont, nullptr);
    EXPECT_EQ(gfx[3]->format->BitsPerPixel, 24) << "pictures stay in their file's format";
    rls();
}

// Each case deletes its files, loads, compares the messages and slots, then releases and writes
// the files back, so the next case starts from a full tree.
TEST_F(Shell, MissingPicturesAreReportedInLoadOrderAndLeaveTheirSlotEmpty)
{
    struct Case {
        const char* name;
        std::vector<const char*> missing;
        const char* expect;
        // Addresses of the slots, not their contents: the table is built before init runs, and the
        // slots are read through it afterwards.
        std::vector<SDL_Surface**> empty;
    };
    // Expected texts are compared whole, so order and separators count: tile, hero and item lines
    // end in a newline, enemy ones in a space. Slots follow load order; hero_shot2 comes after
    // four walking pictures, one jump and one shot, hence hgfx[6].
    const Case cases[] = {
        {"tile", {"img/stone.bmp"}, "Error couldnt load graphic img/stone.bmp\n", {&gfx[10]}},
        {"snow tile", {"img/snow.bmp"}, "Error couldnt load graphic img/snow.bmp\n", {&gfx[9]}},
        {"black tile, loaded twice", {"img/black.bmp"},
         "Error couldnt load graphic img/black.bmp\nError couldnt load graphic img/black.bmp\n",
         {&gfx[0], &gfx[14]}},
        {"hero frame", {"img/hero/hero_shot2.bmp"},
         "Error couldnt load graphic img/hero/hero_shot2.bmp\n", {&hgfx[6]}},
        {"item", {"img/col4.bmp"}, "Error couldnt load graphic img/col4.bmp\n", {&collect[3]}},
        {"two enemy frames", {"img/grandma/evil3.bmp", "img/grandma/evil4.bmp"},
         "Couldnt load img/grandma/evil3.bmp Couldnt load img/grandma/evil4.bmp ",
         {&evil_gfx[2], &evil_gfx[3]}},
        {"last enemy frame", {"img/grandma/evil10.bmp"}, "Couldnt load img/grandma/evil10.bmp ",
         {&evil_gfx[9]}},
        {"background, silent", {"img/bg.bmp"}, "", {&bg[0]}},
        {"bullet, crest and title, silent", {"img/shot.bmp", "img/crest.bmp", "img/logo.bmp"}, "",
         {&particles[0], &crest, &logo}},
        {"one of each, in load order",
         {"img/grandma/evil1.bmp", "img/col1.bmp", "img/hero/hero1.bmp", "img/stone4.bmp"},
         "Error couldnt load graphic img/stone4.bmp\n"
         "Error couldnt load graphic img/hero/hero1.bmp\n"
         "Error couldnt load graphic img/col1.bmp\n"
         "Couldnt load img/grandma/evil1.bmp ",
         {&gfx[13], &hgfx[0], &collect[0], &evil_gfx[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove returns false for a file that isn't there, so a mistyped path in the table fails
        // here and not as a puzzling message mismatch.
        for (const char* f : c.missing)
            ASSERT_TRUE(fs::remove(f)) << f;
        init_caught();
        EXPECT_EQ(err, c.expect);
        for (SDL_Surface** slot : c.empty)
            EXPECT_EQ(*slot, nullptr);
        EXPECT_NE(gfx[1], nullptr) << "loading goes on past a missing file";
        EXPECT_NE(evil_gfx[4], nullptr);
        EXPECT_EQ(cur_scr, SCR_MENU);
        // rls has to come before reset_globals, which sets the level pointer to null without
        // freeing it.
        rls();
        for (const char* f : c.missing)
            write_bmp(f);
        reset_globals();
    }
}

// Both fonts are gone, so both lines appear, the system font's first. The title picture and the
// menu state show that init still ran to its end.
TEST_F(Shell, WithoutFontsTheGameLoadsOnAndSaysSo)
{
    fs::remove("font/system.mxf");
    fs::remove("font/e.mxf");
    init_caught();
    EXPECT_EQ(err, "Error couldnt load font font/system.mxf\nError couldnt load font font/e.mxf\n");
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(cfont, nullptr);
    EXPECT_NE(logo, nullptr);
    EXPECT_EQ(cur_scr, SCR_MENU);
    rls();
}

TEST_F(Shell, InitAndRlsCanRunAgainOnTheSameSlots)
{
    // Under the sanitizer build this is also the leak check of a whole load and release.
    for (int round = 0; round < 2; round++) {
        // The second round loads into slots that the first has released, so a pointer left over
        // from round one would show up here.
        init_caught();
        EXPECT_EQ(err, "");
        ASSERT_NE(level, nullptr);
        rls();
        EXPECT_EQ(level, nullptr) << "rls leaves no dangling level behind";
        EXPECT_EQ(font, nullptr);
        EXPECT_EQ(logo, nullptr);
        reset_globals();
    }
}

TEST_F(ShellFrames, FiveMessagesEachAloneOnABlackScreen)
{
    // Starting the video may already have saved frames, so only those added after this count
    // belong to init.
    const size_t before = saved_frames().size();
    init_caught();
    std::vector<fs::path> frames = saved_frames();
    ASSERT_EQ(frames.size() - before, 5u) << "one flip a message, nothing else flipped";
    // Drops the earlier frames so that frame i lines up with want[i]. This relies on saved_frames
    // listing them in the order they were written.
    frames.erase(frames.begin(), frames.begin() + long(before));

    // The system font is 2 cells wide, the small one 3: only the small font's first glyph
    // reaches column 27, which tells the two apart.
    const struct { Uint32 colour; bool small; } want[] = {
        {0xffffff, false},  // "Loading.."
        {0xff0000, false},  // "Loading...", the first level's load
        {0xffffff, false},  // "Loading.. Bitmaps"
        {0x0000ff, true},   // "Loading Sound Effects..."
        {0xffffff, false},  // "Loading.. Done"
    };
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(frames[i].string());
        // Inked at (25, 25) but black one column to the left and one row above, which pins the
        // text's top left corner. The large text covers columns 25 and 26 with its first glyph,
        // the small one 25 to 27.
        EXPECT_EQ(frame_pixel(frames[i], 25, 25), want[i].colour) << "the text starts at 25, 25";
        EXPECT_EQ(frame_pixel(frames[i], 24, 25), 0u);
        EXPECT_EQ(frame_pixel(frames[i], 25, 24), 0u);
        EXPECT_EQ(frame_pixel(frames[i], 27, 25), want[i].small ? want[i].colour : 0u);
        EXPECT_EQ(frame_pixel(frames[i], 320, 240), 0u) << "the rest of the screen is black";
        EXPECT_EQ(frame_pixel(frames[i], 25, 40), 0u);
    }
    rls();
}

// A missing font takes away the text but not the flip, so there are still five frames.
TEST_F(ShellFrames, MessagesWithoutFontsAreBlackFrames)
{
    fs::remove("font/system.mxf");
    fs::remove("font/e.mxf");
    const size_t before = saved_frames().size();
    init_caught();
    std::vector<fs::path> frames = saved_frames();
    ASSERT_EQ(frames.size() - before, 5u);
    // The list isn't trimmed here, so the loop starts at the first frame that init added.
    for (size_t i = before; i < frames.size(); i++)
        EXPECT_EQ(frame_pixel(frames[i], 25, 25), 0u) << frames[i];
    rls();
}

// init's new game arms the menu alarm, and the title alarm replaces it at once: only the
// title picture shows until that one fires.
TEST_F(Shell, InitLeavesTheTitleAlarmArmed)
{
    shown_logo = 0;
    init_caught();
    EXPECT_EQ(alarm_callback(), intro_wait);
    EXPECT_EQ(alarm_period(), 1000u);
    EXPECT_EQ(shown_logo, 0);
    EXPECT_EQ(cur_scr, SCR_MENU);
    EXPECT_EQ(loaded_name(), "level/level1.grd");
    EXPECT_EQ(score, 0);
    EXPECT_EQ(lives, 10);
    rls();
}

// game_reset brings back every game-wide variable a fresh program starts with, whatever a
// game left in them: also the credits' weight and the walking cycle, which only frames move.
TEST_F(Shell, GameResetBringsBackTheStartOfTheProgram)
{
    // A real load is needed first, because draw_play below works on the loaded level.
    init_caught();
    ASSERT_NE(level, nullptr);
    // Each variable is paired with its starting value. Adding 3 to that value later makes sure it
    // differs from the start whatever the start is: active goes from 1 to 4.
    const struct { const char* name; int* var; int start; } globals[] = {
        {"active", &active, 1},
        {"cur_scr", &cur_scr, SCR_ENTER},
        {"custom_level", &custom_level, 0},
        {"score", &score, 0},
        {"lives", &lives, 0},
        {"cur_level", &cur_level, 0},
        {"cur_levels", &cur_levels, 0},
        {"shown_logo", &shown_logo, 0},
        {"menu_level", &menu_level, 0},
        {"cl_pos", &cl_pos, 0},
        {"cl2_pos", &cl2_pos, 0},
        {"offset", &offset, 0},
        {"hero_ani", &hero_ani, 0},
        {"jump", &jump, 0},
        {"jump_ok", &jump_ok, 0},
        {"shoot_ani", &shoot_ani, 0},
        {"hero.pos", &hero.pos, 0},
        {"hero.frame", &hero.frame, 0},
        {"hero.dir", &hero.dir, 0},
        {"evil[0].set", &evil[0].set, 0},
        {"evil[9].pos", &evil[EVIL_SLOTS - 1].pos, 0},
        {"emiter[0].busy", &emiter[0].busy, 0},
    };
    // A game that has run: the credits shown for five frames, the hero walked two, the rest
    // set by hand.
    cur_scr = SCR_CREDITS;
    // The credits' weight has no entry in the table, so it is moved by drawing frames. The check
    // after the loop proves that it did move, since otherwise the later test for 0 would show
    // nothing.
    for (int i = 0; i < 5; i++)
        render_credits();
    ASSERT_NE(credits_alpha(), 0.0f);
    lives = NEW_GAME_LIVES;
    // With both flags set, each draw moves the walk on by one frame, so two draws bring hero.frame
    // to 2. The values set by hand come only after this, as they would upset the count.
    hero_ani = jump_ok = 1;
    draw_play(front, level);
    draw_play(front, level);
    ASSERT_EQ(hero.frame, 2);
    for (const auto& g : globals)
        *g.var = g.start + 3;
    snprintf(custom_lvl, sizeof custom_lvl, "%s", "mine.grd");
    render_enter_level();

    game_reset();
    for (const auto& g : globals)
        EXPECT_EQ(*g.var, g.start) << g.name;
    EXPECT_EQ(custom_lvl[0], 0);
    EXPECT_EQ(sbuf[0], 0);
    EXPECT_EQ(lifebuf[0], 0);
    EXPECT_EQ(alarm_callback(), nullptr);
    EXPECT_EQ(credits_alpha(), 0.0f) << "the credits' weight";
    EXPECT_NE(level, nullptr) << "the level record stays for rls";
    // The reset cleared both flags, so they are set again to make the hero walk. One draw must
    // give frame 1, the same as in a fresh program.
    hero_ani = jump_ok = 1;
    draw_play(front, level);
    EXPECT_EQ(hero.frame, 1) << "the walking cycle starts again";
    rls();
}

// render draws the screen cur_scr names; any other value leaves the frame black. The
// title, background and crest pictures have colours of their own to tell the screens apart.
TEST_F(Shell, RenderDrawsTheScreenOfTheState)
{
    // These are the colours written just below: 200 is 0xC8, so the title's (200, 0, 0) reads back
    // as 0xC80000.
    const Uint32 LOGO = 0xC80000, BG = 0x00C800, CREST = 0x0000C8;
    // The pictures are replaced before init, which loads them. SetUp gave all of them the same
    // colour.
    write_bmp("img/logo.bmp", 200, 0, 0);
    write_bmp("img/bg.bmp", 0, 200, 0);
    write_bmp("img/crest.bmp", 0, 0, 200);
    init_caught();
    ASSERT_EQ(err, "");
    ASSERT_NE(level, nullptr);
    shown_logo = 0;
    struct Case {
        int scr;
        bool black;             // the whole frame
        Uint32 corner, bottom;  // at (1, 1) and (1, 478) otherwise
        bool mixes;             // the credits weight moves on
    };
    // The last three values name no screen and must leave the frame untouched. The credits row is
    // judged only by its weight, so its colours aren't compared.
    const Case cases[] = {
        {SCR_ENTER, false, BG, CREST, false},
        {SCR_GAME, false, BG, 0, false},
        {SCR_MENU, false, LOGO, 0, false},
        {SCR_CREDITS, false, 0, 0, true},
        {0, true, 0, 0, false},
        {5, true, 0, 0, false},
        {-1, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scr);
        cur_scr = c.scr;
        // Taken before drawing, because only the credits screen may change it. An untouched float
        // compares exactly equal, so no tolerance is needed.
        const float weight = credits_alpha();
        // Blanks the frame so that the previous case's picture can't pass for this one's.
        SDL_FillRect(front, nullptr, 0);
        render();
        EXPECT_EQ(cur_scr, c.scr) << "no key is held";
        EXPECT_EQ(credits_alpha() != weight, c.mixes);
        // The display's depth isn't fixed, so the frame is copied into a 32-bit surface with known
        // masks before its pixels are read.
        SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 32, 0xff0000, 0xff00, 0xff, 0);
        SDL_BlitSurface(front, nullptr, rgb, nullptr);
        auto px = [rgb](int x, int y) { return static_cast<Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xffffff; };
        if (c.black) {
            for (int y = 0; y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++)
                    ASSERT_EQ(px(x, y), 0u) << x << "," << y;
        } else if (!c.mixes) {
            EXPECT_EQ(px(1, 1), c.corner);
            EXPECT_EQ(px(1, 478), c.bottom);
        }
        SDL_FreeSurface(rgb);
    }
    rls();
}

TEST_F(Shell, NewGameStartsAtLevelOneOfTheSetWithTheMenuAlarm)
{
    // Leftovers of a finished game: a score, no lives, a later level and the play alarm. init_game
    // has to replace all of them.
    score = 1234;
    lives = -1;
    cur_level = 5;
    set_alarm(PLAY_TICK_MS, proccess_game);
    init_game();
    EXPECT_EQ(score, 0);
    EXPECT_EQ(lives, 10);
    EXPECT_EQ(cur_level, 1);
    EXPECT_EQ(loaded_name(), "level/level1.grd");
    EXPECT_EQ(cur_scr, SCR_MENU);
    EXPECT_EQ(alarm_callback(), check_start_in);
    EXPECT_EQ(alarm_period(), 230u);
}

TEST_F(Shell, GameOverKeepsTheSetAndTheTitleFlag)
{
    // The set, the title flag and the menu choice must survive, while the lives and the level
    // start over. With the second set chosen, level 1 has to come from the Tarnwick folder.
    cur_levels = 1;
    shown_logo = 1;
    menu_level = 1;
    cur_level = 4;
    lives = -1;
    set_alarm(PLAY_TICK_MS, proccess_game);
    game_over();
    EXPECT_EQ(cur_levels, 1);
    EXPECT_EQ(shown_logo, 1);
    EXPECT_EQ(menu_level, 1);
    EXPECT_EQ(lives, 10);
    EXPECT_EQ(loaded_name(), "Tarnwick/level/level1.grd");
    EXPECT_EQ(cur_scr, SCR_MENU);
    EXPECT_EQ(alarm_callback(), check_start_in) << "the play tick is replaced";
}

TEST_F(Shell, LevelsFollowInOrderAndLevelEightLeadsBackToOne)
{
    score = 70;
    lives = 3;
    // Two full rounds, so the step from the last level back to the first is taken inside the loop
    // and not just at its end.
    for (int n = 1; n <= 2 * SET_LEVELS; n++) {
        reload_level();
        // For a set of 8, n = 8 gives 7 % 8 + 1 = 8 and n = 9 gives 8 % 8 + 1 = 1.
        int want = (n - 1) % SET_LEVELS + 1;
        EXPECT_EQ(cur_level, want);
        EXPECT_EQ(loaded_name(), "level/level" + std::to_string(want) + ".grd");
        EXPECT_EQ(cur_scr, SCR_ENTER);
    }
    EXPECT_EQ(score, 70) << "score and lives carry over";
    EXPECT_EQ(lives, 3);
}

TEST_F(Shell, TheSecondSetReadsTarnwickWhateverWasLoadedBefore)
{
    // cur_level holds the level last loaded and reload_level steps it on before loading, so 6
    // leads to level 7, and 0 further down leads to level 1.
    cur_level = 6;
    reload_level();
    ASSERT_EQ(loaded_name(), "level/level7.grd");
    cur_levels = 1;
    cur_level = 0;
    reload_level();
    EXPECT_EQ(loaded_name(), "Tarnwick/level/level1.grd");
    EXPECT_EQ(hero.pos, 30) << "the hero stands on the level's start cell";
}

TEST_F(Shell, ARunLevelIsReloadedAfterAnExitAndAfterAGameOver)
{
    write_level("mine.grd");
    // With this flag set the file named in custom_lvl is loaded instead of the set's next level,
    // and cur_level isn't stepped.
    custom_level = 1;
    snprintf(custom_lvl, sizeof custom_lvl, "%s", "mine.grd");
    cur_level = 3;
    reload_level();
    EXPECT_EQ(loaded_name(), "mine.grd");
    EXPECT_EQ(cur_level, 3) << "the set's counter stays";
    reload_level();
    EXPECT_EQ(loaded_name(), "mine.grd");
    game_over();
    EXPECT_EQ(loaded_name(), "mine.grd");
}

TEST_F(Shell, AMissingLevelLeavesNoLevelAndOpensTheIntroSilently)
{
    reload_level();
    ASSERT_NE(level, nullptr);
    // The load above left cur_level at 1, so the next call looks for level 2.
    fs::remove("level/level2.grd");
    // The scroll offset and every emitter get nonzero values first, so the zeros checked below can
    // only come from the failed load.
    offset = 48;
    for (_Emiter& e : emiter)
        e = {100, 100, 1, 77, 1};
    cur_scr = SCR_GAME;
    set_alarm(PLAY_TICK_MS, proccess_game);

    caught(reload_level);
    EXPECT_EQ(level, nullptr) << "the level before is gone too";
    EXPECT_EQ(cur_level, 2);
    EXPECT_EQ(err, "") << "no message for a missing level";
    EXPECT_EQ(offset, 0);
    for (const _Emiter& e : emiter) {
        EXPECT_EQ(e.busy, 0);
        EXPECT_EQ(e.pos, 0);
    }
    EXPECT_EQ(cur_scr, SCR_ENTER);
    EXPECT_EQ(alarm_callback(), proccess_game) << "a level load neither arms nor stops the alarm";
    // The counter moved to 2 although that load failed, so this call asks for level 3 and doesn't
    // try the missing file again.
    reload_level();
    EXPECT_EQ(loaded_name(), "level/level3.grd") << "the next exit goes on with the set";
}

TEST_F(Shell, EveryLoadDrawsItemKindsOneToFiveWherePresent)
{
    _Item items[ITEM_SLOTS];
    for (int i = 0; i < ITEM_SLOTS; i++)
        items[i] = {i * 24, i % 4 == 0 ? 0 : (i % 4 == 1 ? 1 : (i % 4 == 2 ? 7 : -3))};
    write_level("level/level1.grd", items);
    // Indexed directly by kind, so entry 0 stays unused. The range checks below end the test
    // before a bad kind could write outside the array.
    int seen[6] = {};
    // If the kinds are drawn evenly, even a single item slot would miss a given kind in all 200
    // loads with a chance of 0.8 to the power 200, about 4 in 10^20, so the final check doesn't
    // fail by luck.
    for (int load = 0; load < 200; load++) {
        // Setting the counter back makes every pass load level 1 again, the only file written with
        // items.
        cur_level = 0;
        reload_level();
        ASSERT_NE(level, nullptr);
        for (int i = 0; i < ITEM_SLOTS; i++) {
            const int kind = level->items[i].type;
            if (items[i].type == 0) {
                ASSERT_EQ(kind, 0) << "item " << i << " is absent";
            } else {
                ASSERT_GE(kind, 1) << "item " << i;
                ASSERT_LE(kind, 5) << "item " << i;
                seen[kind]++;
            }
            ASSERT_EQ(level->items[i].pos, i * 24) << "the cell stays";
        }
    }
    for (int k = 1; k <= 5; k++)
        EXPECT_GT(seen[k], 0) << "kind " << k << " never drawn";
}

}  // namespace

// MXF fonts: loading files of every shape, drawing text with its pen rules, and the shipped fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SDL_mxf.h"
#include "test_util.h"

namespace {

// The value of cell (g, i, z) in the files these tests write: never 0, so every cell is ink.
Sint32 file_cell(int g, int i, int z)
{
    return g * 1000 + i * 10 + z + 1;
}

void put32(std::vector<Uint8>& b, Sint32 v)
{
    for (int k = 0; k < 4; k++)
        b.push_back(Uint8(Uint32(v) >> (8 * k)));
}

std::vector<Uint8> mxf_bytes(Sint32 magic, Sint32 w, Sint32 h, Sint32 transparent)
{
    std::vector<Uint8> b;
    put32(b, magic);
    put32(b, w);
    put32(b, h);
    put32(b, transparent);
    for (int g = 0; g < MXF_GLYPHS; g++)
        for (int i = 0; i < w; i++)
            for (int z = 0; z < h; z++)
                put32(b, file_cell(g, i, z));
    return b;
}

std::string write_tmp(const char* name, const std::vector<Uint8>& b)
{
    const std::string path = std::string(BD_TMP) + "/" + name;
    test_util::write_file(path, b.data(), b.size());
    return path;
}

struct loaded {
    SDL_Font* font;
    std::string err;
};

loaded load_bytes(const char* name, const std::vector<Uint8>& b)
{
    const std::string path = write_tmp(name, b);
    testing::internal::CaptureStderr();
    SDL_Font* f = SDL_InitFont(path.c_str());
    return {f, testing::internal::GetCapturedStderr()};
}

const char* const BAD_FORMAT = "Error invalid font file format!\n";

TEST(FontLoad, RejectsOutOfRangeSizesWithTheErrorLine)
{
    const struct { const char* name; Sint32 w, h; } cases[] = {
        {"width 251", 251, 2},      // one past the widest
        {"width -1", -1, 2},        // negative width
        {"height 251", 2, 251},     // one past the tallest
        {"both huge", 1 << 30, 1 << 30},
    };
    for (auto c : cases) {
        std::vector<Uint8> b;
        put32(b, MXF_MAGIC);
        put32(b, c.w);
        put32(b, c.h);
        put32(b, 0);
        loaded r = load_bytes("bad_size.mxf", b);
        EXPECT_EQ(r.font, nullptr) << c.name;
        EXPECT_EQ(r.err, BAD_FORMAT) << c.name;
    }
}

TEST(FontLoad, FailsSilentlyOnMissingFileWrongMagicOrShortFile)
{
    const struct { const char* name; std::vector<Uint8> bytes; } cases[] = {
        {"empty file", {}},
        {"three bytes of the magic", {0x9C, 0xFF, 0xFF}},
        {"magic 100", mxf_bytes(100, 1, 1, 0)},
        {"magic zero", mxf_bytes(0, 1, 1, 0)},
        {"wrong magic before a bad width", mxf_bytes(100, -1, 1, 0)},   // magic is tested first
        {"wrong magic before a bad height", mxf_bytes(100, 1, 251, 0)},
    };
    for (const auto& c : cases) {
        loaded r = load_bytes("silent.mxf", c.bytes);
        EXPECT_EQ(r.font, nullptr) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(SDL_InitFont(BD_TMP "/no_such_font.mxf"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(FontLoad, CompleteFileFillsEveryCellInFileOrder)
{
    const int w = 3, h = 5;
    std::vector<Uint8> b = mxf_bytes(MXF_MAGIC, w, h, 77);
    ASSERT_EQ(b.size(), size_t(16 + 512 * w * h));
    b.push_back(0xAB);  // bytes past the last cell are ignored
    loaded r = load_bytes("complete.mxf", b);
    ASSERT_NE(r.font, nullptr);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.font->mx, w);
    EXPECT_EQ(r.font->my, h);
    EXPECT_EQ(r.font->tcolor, 0);
    int wrong = 0;
    for (int g = 0; g < MXF_GLYPHS; g++)
        for (int i = 0; i < w; i++)
            for (int z = 0; z < h; z++)
                wrong += r.font->letters[g].fnt_ptr[i][z] != file_cell(g, i, z);
    EXPECT_EQ(wrong, 0);
    SDL_FreeFont(r.font);
}

TEST(FontLoad, AcceptsTheLimitsAndEmptyGlyphs)
{
    const struct { const char* name; Sint32 w, h; } cases[] = {
        {"250 x 250", 250, 250},
        {"width 0", 0, 7},
        {"height 0", 7, 0},
        {"height -1", 4, -1},
    };
    for (auto c : cases) {
        // Header only: whatever cells the font has keep the header's value 9.
        std::vector<Uint8> b;
        put32(b, MXF_MAGIC);
        put32(b, c.w);
        put32(b, c.h);
        put32(b, 9);
        put32(b, 1234);  // would be a cell if the glyphs had any
        loaded r = load_bytes("limits.mxf", b);
        ASSERT_NE(r.font, nullptr) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.font->mx, c.w) << c.name;
        EXPECT_EQ(r.font->my, c.h) << c.name;
        if (c.w > 0 && c.h > 0) {
            EXPECT_EQ(r.font->letters[0].fnt_ptr[0][0], 1234) << c.name;
            EXPECT_EQ(r.font->letters[127].fnt_ptr[c.w - 1][c.h - 1], 9) << c.name;
        }
        SDL_FreeFont(r.font);
    }
}

TEST(FontLoad, MissingHeaderFieldsCountAsZero)
{
    std::vector<Uint8> magic_only;
    put32(magic_only, MXF_MAGIC);
    loaded r = load_bytes("magic_only.mxf", magic_only);
    ASSERT_NE(r.font, nullptr);
    EXPECT_EQ(r.font->mx, 0);
    EXPECT_EQ(r.font->my, 0);
    SDL_FreeFont(r.font);

    // Width 3, then half a height field: the height counts as 0.
    std::vector<Uint8> half = magic_only;
    put32(half, 3);
    half.push_back(5);
    half.push_back(0);
    r = load_bytes("half_height.mxf", half);
    ASSERT_NE(r.font, nullptr);
    EXPECT_EQ(r.font->mx, 3);
    EXPECT_EQ(r.font->my, 0);
    SDL_FreeFont(r.font);

    // A 1 x 1 font with half a transparent field: its cells hold 0, not the half's 5.
    std::vector<Uint8> half_t = magic_only;
    put32(half_t, 1);
    put32(half_t, 1);
    half_t.push_back(5);
    half_t.push_back(0);
    r = load_bytes("half_transparent.mxf", half_t);
    ASSERT_NE(r.font, nullptr);
    EXPECT_EQ(r.font->letters[int('A')].fnt_ptr[0][0], 0);
    EXPECT_EQ(r.font->letters[127].fnt_ptr[0][0], 0);
    SDL_FreeFont(r.font);
}

TEST(FontLoad, TransparentFieldOnlyFillsCellsAndTcolorIsZero)
{
    std::vector<Uint8> b;
    put32(b, MXF_MAGIC);
    put32(b, 1);
    put32(b, 2);
    put32(b, 5);
    for (int g = 0; g < MXF_GLYPHS; g++) {
        put32(b, 0);
        put32(b, 5);
    }
    loaded r = load_bytes("transparent5.mxf", b);
    ASSERT_NE(r.font, nullptr);
    EXPECT_EQ(r.font->tcolor, 0);
    EXPECT_EQ(r.font->letters[int('A')].fnt_ptr[0][0], 0);
    EXPECT_EQ(r.font->letters[int('A')].fnt_ptr[0][1], 5);

    // So the cell of value 5 inks and the cell of value 0 does not.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_PrintText(s, r.font, 2, 2, 0xFFFFFF, "A");
    const Uint32* px = static_cast<const Uint32*>(s->pixels);
    const int pitch = s->pitch / 4;
    EXPECT_EQ(px[2 * pitch + 2], 0u);
    EXPECT_EQ(px[3 * pitch + 2], 0xFFFFFFu);
    SDL_FreeSurface(s);
    SDL_FreeFont(r.font);
}

TEST(FontLoad, FileCutInsideGlyph100KeepsTheTransparentValueAfterTheCut)
{
    const int w = 2, h = 3;
    std::vector<Uint8> b = mxf_bytes(MXF_MAGIC, w, h, 7);
    // Glyph 100's first column and a half cell of its second.
    b.resize(16 + 4 * (100 * w * h + h) + 2);
    loaded r = load_bytes("cut100.mxf", b);
    ASSERT_NE(r.font, nullptr);
    int wrong = 0;
    for (int g = 0; g < MXF_GLYPHS; g++)
        for (int i = 0; i < w; i++)
            for (int z = 0; z < h; z++) {
                const bool in_file = g < 100 || (g == 100 && i == 0);
                const Sint32 want = in_file ? file_cell(g, i, z) : 7;
                wrong += r.font->letters[g].fnt_ptr[i][z] != want;
            }
    EXPECT_EQ(wrong, 0);
    SDL_FreeFont(r.font);
}

TEST(FontLoad, InitFontMakesBlankGlyphsAndFreeFontIgnoresNull)
{
    SDL_Font* m = static_cast<SDL_Font*>(malloc(sizeof(SDL_Font)));
    memset(m, 0xCD, sizeof *m);  // InitFont must not rely on a cleared record
    ASSERT_EQ(InitFont(m, 3, 2, 42), 1);
    EXPECT_EQ(m->tcolor, 0);
    for (int g : {0, 65, 127})
        for (int i = 0; i < 3; i++)
            for (int z = 0; z < 2; z++)
                EXPECT_EQ(m->letters[g].fnt_ptr[i][z], 42);
    SDL_FreeFont(m);
    SDL_FreeFont(nullptr);
}

// Drawing ---------------------------------------------------------------------------

constexpr Uint32 INK = 0xFFFFFF;

// A test font of 8 × 14 cells: 'A' inks columns 0-5 of rows 0-12; '.' inks only its
// top-left cell; '_' only column 2 of row 13; every other glyph is blank.
SDL_Font* test_font(int w = 8, int h = 14)
{
    SDL_Font* m = static_cast<SDL_Font*>(malloc(sizeof(SDL_Font)));
    if (InitFont(m, w, h, 0) != 1)
        return nullptr;
    for (int i = 0; i < 6 && i < w; i++)
        for (int z = 0; z < 13 && z < h; z++)
            m->letters[int('A')].fnt_ptr[i][z] = 1;
    if (w > 0 && h > 0)
        m->letters[int('.')].fnt_ptr[0][0] = 1;
    if (w > 2 && h > 13)
        m->letters[int('_')].fnt_ptr[2][13] = 1;
    return m;
}

SDL_Surface* surface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

bool inked(SDL_Surface* s, int x, int y)
{
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] == INK;
}

// One row of the surface as '#' and '.'.
std::string row_of(SDL_Surface* s, int y)
{
    std::string r;
    for (int x = 0; x < s->w; x++)
        r += inked(s, x, y) ? '#' : '.';
    return r;
}

std::string col_of(SDL_Surface* s, int x)
{
    std::string r;
    for (int y = 0; y < s->h; y++)
        r += inked(s, x, y) ? '#' : '.';
    return r;
}

int ink_count(SDL_Surface* s)
{
    int n = 0;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            n += inked(s, x, y);
    return n;
}

// A string of '.' with '#' over [from, to] for each span.
std::string spans(int len, std::initializer_list<std::pair<int, int>> inks)
{
    std::string r(len, '.');
    for (auto sp : inks)
        for (int k = sp.first; k <= sp.second && k < len; k++)
            r[k] = '#';
    return r;
}

TEST(FontDraw, PenRulesOnOneRow)
{
    const struct {
        const char* name;
        const char* text;
        int x, y;
        int row;              // the surface row compared
        std::string want;     // that row of a 40-column surface
    } cases[] = {
        {"A space A: the space repeats A's step", "A A", 1, 1, 5, spans(40, {{1, 6}, {17, 22}})},
        {"two inked glyphs: two blank columns between", "AA", 1, 1, 5, spans(40, {{1, 6}, {9, 14}})},
        {"leading space steps 3", " A", 1, 1, 5, spans(40, {{4, 9}})},
        {"x 0 loses column 0", "A", 0, 1, 5, spans(40, {{1, 5}})},
        {"y 0 loses row 0", "A", 1, 0, 0, spans(40, {})},
        {"bytes above 127 step like a space", "A\x80\xff" "A", 1, 1, 5, spans(40, {{1, 6}, {25, 30}})},
        {"a leading high byte steps 3", "\xc3\xa9" "A", 1, 1, 5, spans(40, {{7, 12}})},
        {"a one-column glyph steps 3", "..A", 1, 1, 1, spans(40, {{1, 1}, {4, 4}, {7, 12}})},
        {"negative x draws only what is inside", "A", -3, 1, 5, spans(40, {{1, 2}})},
        {"ink left of the surface still sets the step", "A.", -7, 1, 1, spans(40, {{1, 1}})},
        {"empty text", "", 1, 1, 5, spans(40, {})},
    };
    SDL_Font* f = test_font();
    for (const auto& c : cases) {
        SDL_Surface* s = surface(40, 30);
        EXPECT_EQ(SDL_PrintText(s, f, c.x, c.y, INK, c.text), 0) << c.name;
        EXPECT_EQ(row_of(s, c.row), c.want) << c.name;
        SDL_FreeSurface(s);
    }
    SDL_FreeFont(f);
}

TEST(FontDraw, NewlineStepsByTheLowestInkSoFar)
{
    const struct {
        const char* name;
        const char* text;
        std::string want;  // column 1 of a 40-row surface, text drawn at (1, 1)
    } cases[] = {
        {"leading newline steps 0", "\n.", spans(40, {{1, 1}})},
        {"after A (ink to row 12) a newline steps 12", "A\n\n.", spans(40, {{1, 13}, {25, 25}})},
        {"the step only grows", "A\n.\n.", spans(40, {{1, 13}, {25, 25}})},
        {"a glyph's lowest ink sets the step", "_\n.", spans(40, {{14, 14}})},
    };
    SDL_Font* f = test_font();
    for (const auto& c : cases) {
        SDL_Surface* s = surface(20, 40);
        EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, c.text), 0) << c.name;
        EXPECT_EQ(col_of(s, 1), c.want) << c.name;
        SDL_FreeSurface(s);
    }
    SDL_FreeFont(f);
}

TEST(FontDraw, LongLineWrapsToX)
{
    // On 20 columns the pen reaches 17 after the second A, and 17 + 5 >= 20 wraps it.
    SDL_Font* f = test_font();
    SDL_Surface* s = surface(20, 40);
    EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, "AAA"), 0);
    EXPECT_EQ(row_of(s, 5), spans(20, {{1, 6}, {9, 14}}));
    EXPECT_EQ(row_of(s, 20), spans(20, {{1, 6}}));
    EXPECT_EQ(col_of(s, 1), spans(40, {{1, 25}}));

    // From x 6 the pen reaches 14 and 14 + 5 < 20 stays; from x 7, 15 + 5 reaches 20 and wraps.
    SDL_Surface* t = surface(20, 40);
    EXPECT_EQ(SDL_PrintText(t, f, 6, 1, INK, "AA"), 0);
    EXPECT_EQ(row_of(t, 5), spans(20, {{6, 11}, {14, 19}}));
    SDL_FreeSurface(t);
    SDL_Surface* u = surface(20, 40);
    EXPECT_EQ(SDL_PrintText(u, f, 7, 1, INK, "AA"), 0);
    EXPECT_EQ(row_of(u, 5), spans(20, {{7, 12}}));
    EXPECT_EQ(row_of(u, 20), spans(20, {{7, 12}}));
    SDL_FreeSurface(u);
    SDL_FreeSurface(s);
    SDL_FreeFont(f);
}

TEST(FontDraw, StopsAtTheBottomUnlockedAndReturnsOne)
{
    SDL_Font* f = test_font();
    SDL_Surface* s = surface(40, 20);
    // The second line's A ends at 13 + 12 > 20: it is drawn (clipped), the rest is not.
    EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, "A\nAA"), 1);
    EXPECT_EQ(row_of(s, 19), spans(40, {{1, 6}}));
    EXPECT_EQ(s->locked, 0u);
    // Exactly at the bottom is not past it.
    SDL_Surface* t = surface(40, 14);
    EXPECT_EQ(SDL_PrintText(t, f, 1, 2, INK, "A"), 0);
    EXPECT_EQ(SDL_PrintText(t, f, 1, 3, INK, "A"), 1);
    SDL_FreeSurface(t);
    SDL_FreeSurface(s);
    SDL_FreeFont(f);
}

TEST(FontDraw, WrapAndBottomWaitForAGlyph)
{
    SDL_Font* f = test_font();
    // Newlines alone run the pen far below a 20-row surface without stopping; the next glyph stops.
    SDL_Surface* s = surface(40, 20);
    EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, "A\n\n\n\n"), 0);
    EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, "A\n\n\n\n."), 1);
    SDL_FreeSurface(s);

    // From x 15 the A wraps the pen to row 13 and the newline steps it to 25; a wrap test
    // after the newline would move the dot on to 37.
    SDL_Surface* t = surface(20, 60);
    EXPECT_EQ(SDL_PrintText(t, f, 15, 1, INK, "A\n."), 0);
    EXPECT_EQ(col_of(t, 15), spans(60, {{1, 13}, {25, 25}}));
    SDL_FreeSurface(t);

    // Ink below the bottom still counts: A's row 12 lies at 13, past a 10-row surface.
    SDL_Surface* u = surface(40, 10);
    EXPECT_EQ(SDL_PrintText(u, f, 1, 1, INK, "A"), 1);
    SDL_FreeSurface(u);
    SDL_FreeFont(f);
}

// Whether SDL holds a lock on s: SDL refuses to blit a locked surface.
bool sdl_locked(SDL_Surface* s)
{
    SDL_Surface* probe = surface(4, 4);
    const bool locked = SDL_BlitSurface(s, nullptr, probe, nullptr) < 0;
    SDL_FreeSurface(probe);
    return locked;
}

TEST(FontDraw, EveryWayOutUnlocksASurfaceThatNeedsTheLock)
{
    SDL_Font* f = test_font();
    const struct { const char* name; SDL_Font* font; const char* text; int result; } cases[] = {
        {"empty text", f, "", 0},
        {"whole text", f, "A.A", 0},
        {"stopped at the bottom", f, "A\nA\nA", 1},
        {"null font", nullptr, "A", 0},
    };
    for (auto c : cases) {
        SDL_Surface* s = surface(40, 20);
        s->flags |= SDL_ASYNCBLIT;  // SDL's must-lock rule now holds for it
        ASSERT_TRUE(must_lock(s));
        EXPECT_EQ(SDL_PrintText(s, c.font, 1, 1, INK, c.text), c.result) << c.name;
        EXPECT_FALSE(sdl_locked(s)) << c.name;
        SDL_PrintTextScaled(s, c.font, 1, 1, 6, 6, INK, c.text);
        EXPECT_FALSE(sdl_locked(s)) << "scaled, " << c.name;
        s->flags &= ~Uint32(SDL_ASYNCBLIT);
        SDL_FreeSurface(s);
    }
    SDL_FreeFont(f);
}

TEST(FontDraw, FontsWithoutCellsInkNothing)
{
    const struct { const char* name; int w, h; } cases[] = {
        {"mx 0", 0, 14},
        {"my 0", 8, 0},
        {"my -1", 8, -1},
    };
    for (auto c : cases) {
        SDL_Font* f = test_font(c.w, c.h);
        ASSERT_NE(f, nullptr) << c.name;
        SDL_Surface* s = surface(40, 20);
        EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, "A.A_A\nA"), 0) << c.name;
        SDL_PrintTextScaled(s, f, 1, 1, 9, 9, INK, "A.A");
        EXPECT_EQ(ink_count(s), 0) << c.name;
        SDL_FreeSurface(s);
        SDL_FreeFont(f);
    }
    // With no ink the pen steps 3 a byte and wraps by 0 rows; the bottom test still runs.
    SDL_Font* f = test_font(0, 14);
    SDL_Surface* s = surface(40, 1);
    EXPECT_EQ(SDL_PrintText(s, f, 1, 1, INK, "AAAAAAAAAAAAAAAAAAAAAAAAAAAA"), 0);
    EXPECT_EQ(SDL_PrintText(s, f, 1, 2, INK, "A"), 1);
    SDL_FreeSurface(s);
    SDL_FreeFont(f);
}

TEST(FontDraw, NullFontOrUnaddressableSurfaceWritesNothing)
{
    SDL_Surface* s = surface(40, 20);
    EXPECT_EQ(SDL_PrintText(s, nullptr, 1, 1, INK, "A"), 0);
    SDL_PrintTextScaled(s, nullptr, 1, 1, 8, 8, INK, "A");
    EXPECT_EQ(ink_count(s), 0);
    SDL_FreeSurface(s);

    // A 12-bit surface: lock gives no memory for a depth it cannot address.
    SDL_Surface* odd = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 12, 0x0F00, 0x00F0, 0x000F, 0);
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(odd->format->BitsPerPixel, 12);
    std::vector<Uint8> before(static_cast<Uint8*>(odd->pixels),
                              static_cast<Uint8*>(odd->pixels) + odd->pitch * odd->h);
    SDL_Font* f = test_font();
    EXPECT_EQ(SDL_PrintText(odd, f, 1, 1, INK, "A"), 0);
    SDL_PrintTextScaled(odd, f, 1, 1, 8, 8, INK, "A");
    EXPECT_EQ(memcmp(before.data(), odd->pixels, before.size()), 0);
    SDL_FreeFont(f);
    SDL_FreeSurface(odd);
}

TEST(FontDraw, DrawsAtEveryDepth)
{
    SDL_Font* f = test_font();
    for (int bpp : {8, 16, 24, 32}) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 16, bpp, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr) << bpp;
        SDL_PrintText(s, f, 1, 1, 1, ".");
        SDL_Color col;
        const int size = s->format->BytesPerPixel;
        EXPECT_EQ(getpixel(s, 1, 1, Uint8(size), s->pitch, &col), 1u) << bpp;
        EXPECT_EQ(getpixel(s, 2, 1, Uint8(size), s->pitch, &col), 0u) << bpp;
        SDL_FreeSurface(s);
    }
    SDL_FreeFont(f);
}

// Scaled text ---------------------------------------------------------------------------

// A 2 × 2 font whose 'A' inks its top-left and bottom-right cells.
SDL_Font* diagonal_font()
{
    SDL_Font* m = static_cast<SDL_Font*>(malloc(sizeof(SDL_Font)));
    InitFont(m, 2, 2, 0);
    m->letters[int('A')].fnt_ptr[0][0] = 1;
    m->letters[int('A')].fnt_ptr[1][1] = 1;
    return m;
}

TEST(FontScaled, StretchesEachCellAndStepsByWidthPlusTwo)
{
    const struct {
        const char* name;
        int x, y, w, h;
        const char* text;
        int row;
        std::string want;  // that row of a 24-column surface
    } cases[] = {
        {"4 x 4: top half", 1, 1, 4, 4, "AA", 2, spans(24, {{1, 2}, {6, 7}})},
        {"4 x 4: bottom half", 1, 1, 4, 4, "AA", 4, spans(24, {{3, 4}, {8, 9}})},
        {"3 x 3 samples columns 0, 0, 1", 1, 1, 3, 3, "A", 3, spans(24, {{3, 3}})},
        {"1 x 1 keeps only the top-left cell", 1, 1, 1, 1, "AAA", 1, spans(24, {{1, 1}, {3, 3}, {5, 5}})},
        {"a space repeats the step", 1, 1, 4, 4, "A A", 2, spans(24, {{1, 2}, {11, 12}})},
        {"x 0 loses column 0", 0, 1, 4, 4, "A", 1, spans(24, {{1, 1}})},
        {"no wrap: clipped at the right edge", 18, 1, 4, 4, "AA", 4, spans(24, {{20, 21}})},
        {"a cell of no size draws nothing", 1, 1, 0, 4, "A", 2, spans(24, {})},
    };
    SDL_Font* f = diagonal_font();
    for (const auto& c : cases) {
        SDL_Surface* s = surface(24, 8);
        SDL_PrintTextScaled(s, f, c.x, c.y, c.w, c.h, INK, c.text);
        EXPECT_EQ(row_of(s, c.row), c.want) << c.name;
        SDL_FreeSurface(s);
    }
    // Off the bottom: nothing outside, no stop.
    SDL_Surface* s = surface(24, 8);
    SDL_PrintTextScaled(s, f, 1, 5, 8, 8, INK, "A\nA");
    EXPECT_EQ(ink_count(s), 12);
    SDL_FreeSurface(s);
    SDL_FreeFont(f);
}

TEST(FontScaled, SamplingIsFloatingPoint)
{
    SDL_Font m;
    m.mx = 250;
    m.my = 7;
    const struct { int at, cells, want_x, want_z; } cases[] = {
        {0, 10, 0, 0},
        {3, 4, 187, 5},                    // 187.5 and 5.25 truncate
        {99999999, 100000000, 249, 6},     // 250 * 99999999 overflows 32 bits
        {5, 0, 0, 0},                      // a cell of no size samples 0
    };
    for (auto c : cases) {
        EXPECT_EQ(SDL_GetFX(&m, c.at, c.cells), c.want_x) << c.at << "/" << c.cells;
        EXPECT_EQ(SDL_GetFZ(&m, c.at, c.cells), c.want_z) << c.at << "/" << c.cells;
    }
}

// The shipped fonts ---------------------------------------------------------------------

bool has_ink(const SDL_Font* f, int g, int col = -1)
{
    for (int i = 0; i < f->mx; i++)
        for (int z = 0; z < f->my; z++)
            if ((col < 0 || col == i) && f->letters[g].fnt_ptr[i][z] != f->tcolor)
                return true;
    return false;
}

bool same_glyph(const SDL_Font* f, int a, int b)
{
    for (int i = 0; i < f->mx; i++)
        for (int z = 0; z < f->my; z++)
            if ((f->letters[a].fnt_ptr[i][z] != 0) != (f->letters[b].fnt_ptr[i][z] != 0))
                return false;
    return true;
}

TEST(FontData, ShippedFontsCoverPrintableAscii)
{
    const struct { const char* file; int min_h, max_h; } fonts[] = {
        {BD_GAME_DIR "/font/system.mxf", 12, 16},
        {BD_GAME_DIR "/font/e.mxf", 8, 10},
    };
    for (auto c : fonts) {
        SDL_Font* f = SDL_InitFont(c.file);
        ASSERT_NE(f, nullptr) << c.file;
        EXPECT_GE(f->my, c.min_h) << c.file;
        EXPECT_LE(f->my, c.max_h) << c.file;
        EXPECT_FALSE(has_ink(f, ' ')) << c.file;
        for (int g = 33; g <= 126; g++) {
            // Ink starts at column 0: the step counts from the cell's left edge.
            EXPECT_TRUE(has_ink(f, g, 0)) << c.file << " glyph " << char(g);
            for (int other = 33; other < g; other++)
                EXPECT_FALSE(same_glyph(f, g, other)) << c.file << " " << char(g) << char(other);
        }
        SDL_FreeFont(f);
    }
}

// Draws the game's texts with both fonts into font_samples.bmp (in the test folder) for
// a look, and checks that each stays on one line of a 640-column screen.
TEST(FontData, SampleTextsFitOneLine)
{
    SDL_Font* big = SDL_InitFont(BD_GAME_DIR "/font/system.mxf");
    SDL_Font* small = SDL_InitFont(BD_GAME_DIR "/font/e.mxf");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    std::string ascii;
    for (int c = 32; c < 80; c++)
        ascii += char(c);
    ascii += '\n';
    for (int c = 80; c < 127; c++)
        ascii += char(c);
    const char* lines[] = {"Brambledash Play New Game", "Score: 12345 Lives: 10",
                           "\"Open Source, Open Mind\""};
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 16, 24, 64));
    int y = 10;
    for (SDL_Font* f : {big, small}) {
        for (const char* text : lines) {
            EXPECT_EQ(SDL_PrintText(s, f, 10, y, INK, text), 0) << text;
            y += f->my + 6;
        }
        EXPECT_EQ(SDL_PrintText(s, f, 10, y, SDL_MapRGB(s->format, 255, 220, 80), ascii.c_str()), 0);
        y += 2 * f->my + 12;
    }
    SDL_SaveBMP(s, "font_samples.bmp");
    for (SDL_Font* f : {big, small})
        for (const char* text : lines) {
            SDL_Surface* line = surface(640, 40);
            SDL_PrintText(line, f, 1, 1, INK, text);
            int lowest = 0;
            for (int yy = 0; yy < line->h; yy++)
                if (row_of(line, yy).find('#') != std::string::npos)
                    lowest = yy;
            EXPECT_LT(lowest, 1 + f->my) << text;
            SDL_FreeSurface(line);
        }
    SDL_FreeSurface(s);
    SDL_FreeFont(big);
    SDL_FreeFont(small);
}

}  // namespace

// Files: only regular files open, without waiting, for every loader; the BMP header check
// that runs before SDL decodes a picture.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "SDL_mxf.h"
#include "files.h"
#include "game.h"
#include "level.h"
#include "picture_table.h"
#include "test_util.h"

namespace {

using test_util::write_file;

// A folder of its own under BD_TMP holding one of every kind of file tree entry.
struct Files : ::testing::Test {
    std::string dir;
    int sock = -1;

    void SetUp() override
    {
        dir = std::string(BD_TMP) + "/files-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ASSERT_FALSE(ec) << dir << ": " << ec.message();
        ASSERT_TRUE(std::filesystem::create_directories(path("folder"), ec)) << dir << ": " << ec.message();
        ASSERT_TRUE(write_file(path("plain"), "some bytes"));
        ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
        ASSERT_EQ(symlink("plain", path("link").c_str()), 0);
        ASSERT_EQ(symlink("pipe", path("link-to-pipe").c_str()), 0);
        ASSERT_EQ(symlink("/dev/null", path("device").c_str()), 0);
        sock = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(sock, 0);
        // A socket's path holds at most 107 bytes, fewer than a build folder may take
        // (Debian's .../brambledash-1.0.0/obj-x86_64-linux-gnu/...): bound by its bare name
        // from inside the folder.
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, "socket", sizeof "socket");
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        const int bound = bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ASSERT_EQ(chdir(here), 0);
        ASSERT_EQ(bound, 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        if (sock >= 0)
            close(sock);
        SDL_Quit();
    }

    std::string path(const char* name) const { return dir + "/" + name; }
};

// The entries that are not regular files. Opening the pipe the ordinary way would wait for
// a writer for ever: this test then hangs until CTest's limit ends it.
const char* const irregular[] = {"pipe", "folder", "link-to-pipe", "device", "socket", "missing"};

TEST_F(Files, OnlyRegularFilesOpen)
{
    for (const char* name : {"plain", "link"}) {
        FILE* f = open_regular(path(name).c_str());
        ASSERT_NE(f, nullptr) << name;
        char buf[16] = {};
        EXPECT_EQ(fread(buf, 1, sizeof buf, f), 10u) << name;
        EXPECT_STREQ(buf, "some bytes");
        fclose(f);
    }
    for (const char* name : irregular)
        EXPECT_EQ(open_regular(path(name).c_str()), nullptr) << name;
    EXPECT_EQ(open_regular(nullptr), nullptr);
}

// Levels, fonts and pictures all open through the same rule: anything irregular loads like
// a missing file, and nothing about the game's state changes.
TEST_F(Files, EveryLoaderTakesAnIrregularFileForAMissingOne)
{
    for (const char* name : irregular) {
        SCOPED_TRACE(name);
        hero = {5, 6, 7, 3, 0};
        EXPECT_EQ(load_level(path(name).c_str()), nullptr);
        EXPECT_EQ(hero.pos, 5);
        EXPECT_EQ(hero.dir, 0);
        EXPECT_EQ(SDL_InitFont(path(name).c_str()), nullptr);
        EXPECT_EQ(load_picture(path(name).c_str()), nullptr);
    }
}

// Every loader closes what it opened, whether it takes the file or refuses it: a game that
// keeps failing on one picture must not run out of descriptors.
TEST_F(Files, NoLoaderLeavesAFileOpen)
{
    using test_util::open_descriptors;
    SDL_Surface* pic = test_util::picture_as(test_util::PIC_RGB24, 4, 4, 0, 255, 0);
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(SDL_SaveBMP(pic, path("good.bmp").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(pic);
    const std::string bytes = test_util::read_file(path("good.bmp"));
    ASSERT_TRUE(write_file(path("cut.bmp"), bytes.substr(0, bytes.size() - 1)));
    static _Level record;
    ASSERT_TRUE(write_file(path("level.grd"), &record, sizeof record));

    const int before = open_descriptors();
    for (int round = 0; round < 3; round++) {
        _Level* l = load_level(path("level.grd").c_str());
        EXPECT_NE(l, nullptr);
        release_level(l);
        SDL_Surface* good = load_picture(path("good.bmp").c_str());
        EXPECT_NE(good, nullptr);
        SDL_FreeSurface(good);
        EXPECT_EQ(load_picture(path("cut.bmp").c_str()), nullptr);
        EXPECT_EQ(load_picture(path("plain").c_str()), nullptr) << "not a BMP";
        EXPECT_EQ(SDL_InitFont(path("plain").c_str()), nullptr) << "not a font";
        for (const char* name : irregular) {
            EXPECT_EQ(load_level(path(name).c_str()), nullptr) << name;
            EXPECT_EQ(load_picture(path(name).c_str()), nullptr) << name;
        }
    }
    EXPECT_EQ(open_descriptors(), before) << "a loader left a file open";
}

// A BMP header: the 14-byte file header and a 40-byte info header (or the 12-byte one of
// OS/2, with 16-bit sides), pixels starting right after the palette.
struct Bmp {
    long long width = 8, height = 4;
    Uint32 bits = 24, compression = 0, colours = 0, info = 40;
    long long extra = 0;  // bytes more (or fewer) in the file than the pixels need

    Uint32 palette_bytes() const
    {
        const Uint32 n = colours ? colours : (bits <= 8 ? 1u << bits : 0);
        return n * (info == 12 ? 3 : 4);
    }
    long long start() const { return 14 + info + palette_bytes(); }
    long long row_bytes() const { return width > 0 ? (width * bits + 31) / 32 * 4 : 0; }
    long long size() const
    {
        const long long rows = height < 0 ? -height : height;
        return start() + row_bytes() * rows + extra;
    }
    std::vector<Uint8> head() const
    {
        std::vector<Uint8> h(BMP_HEAD_BYTES, 0);
        auto put16 = [&](size_t at, Uint32 v) { h[at] = Uint8(v); h[at + 1] = Uint8(v >> 8); };
        auto put32 = [&](size_t at, Uint32 v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
        h[0] = 'B';
        h[1] = 'M';
        put32(2, Uint32(size()));
        put32(10, Uint32(start()));
        put32(14, info);
        if (info == 12) {
            put16(18, Uint32(width));
            put16(20, Uint32(height));
            put16(22, 1);
            put16(24, bits);
        } else {
            put32(18, Uint32(int32_t(width)));
            put32(22, Uint32(int32_t(height)));
            put16(26, 1);
            put16(28, bits);
            put32(30, compression);
            put32(46, colours);
        }
        return h;
    }
};

TEST(BmpHeader, Table)
{
    const char* past = "pixels past the end of the file";
    const char* wide = "a width of 0 or more than 4096 pixels";
    const char* tall = "a height of 0 or more than 4096 pixels";
    const char* depth = "a depth other than 1, 4, 8, 16, 24 or 32 bits";
    const char* packing = "a compression SDL does not read";
    const char* rle = "a run-length picture of more than 1048576 pixels";
    struct Case {
        const char* name;
        Bmp bmp;
        const char* fault;  // null: accepted
    };
    auto with = [](auto change) {
        Bmp b;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"24-bit", Bmp{}, nullptr},
        {"top-down", with([](Bmp& b) { b.height = -4; }), nullptr},
        {"OS/2 header", with([](Bmp& b) { b.info = 12; }), nullptr},
        {"a longer info header", with([](Bmp& b) { b.info = 124; }), nullptr},
        {"1-bit, rows padded to 4 bytes", with([](Bmp& b) { b.bits = 1; b.width = 33; }), nullptr},
        {"4-bit", with([](Bmp& b) { b.bits = 4; }), nullptr},
        {"8-bit, 3 colours", with([](Bmp& b) { b.bits = 8; b.colours = 3; }), nullptr},
        {"16-bit bit fields", with([](Bmp& b) { b.bits = 16; b.compression = 3; }), nullptr},
        {"32-bit bit fields", with([](Bmp& b) { b.bits = 32; b.compression = 3; }), nullptr},
        {"trailing bytes", with([](Bmp& b) { b.extra = 1000; }), nullptr},
        {"4096 x 4096", with([](Bmp& b) { b.width = b.height = 4096; }), nullptr},
        {"8-bit run-length, short", with([](Bmp& b) { b.bits = 8; b.compression = 1; b.extra = 2 - 32; }), nullptr},
        {"4-bit run-length", with([](Bmp& b) { b.bits = 4; b.compression = 2; }), nullptr},
        {"run-length at its budget, 1024 x 1024", with([](Bmp& b) { b.bits = 8; b.compression = 1; b.width = b.height = 1024; b.extra = 2 - b.row_bytes() * 1024; }), nullptr},
        {"run-length past its budget, 1025 x 1024", with([](Bmp& b) { b.bits = 8; b.compression = 1; b.width = 1025; b.height = 1024; b.extra = 2 - b.row_bytes() * 1024; }), rle},
        {"4-bit run-length of 4096 x 4096 in a few bytes", with([](Bmp& b) { b.bits = 4; b.compression = 2; b.width = b.height = 4096; b.extra = 2 - b.row_bytes() * 4096; }), rle},
        {"one byte short", with([](Bmp& b) { b.extra = -1; }), past},
        {"a row padded short", with([](Bmp& b) { b.bits = 1; b.width = 33; b.extra = -1; }), past},
        {"run-length without its end mark", with([](Bmp& b) { b.bits = 8; b.compression = 1; b.extra = 1 - 32; }), past},
        {"width 0", with([](Bmp& b) { b.width = 0; }), wide},
        {"width -8", with([](Bmp& b) { b.width = -8; }), wide},
        {"width 4097", with([](Bmp& b) { b.width = 4097; }), wide},
        {"height 0", with([](Bmp& b) { b.height = 0; }), tall},
        {"height 4097", with([](Bmp& b) { b.height = 4097; }), tall},
        {"height -4097", with([](Bmp& b) { b.height = -4097; }), tall},
        {"height INT_MIN", with([](Bmp& b) { b.height = INT_MIN; b.extra = -b.size() + 200; }), tall},
        {"2-bit", with([](Bmp& b) { b.bits = 2; }), depth},
        {"0-bit", with([](Bmp& b) { b.bits = 0; }), depth},
        {"JPEG inside", with([](Bmp& b) { b.compression = 4; }), packing},
        {"8-bit run-length at 4 bits", with([](Bmp& b) { b.bits = 4; b.compression = 1; }), packing},
        {"run-length top-down", with([](Bmp& b) { b.bits = 8; b.compression = 1; b.height = -4; }), packing},
        {"bit fields at 24 bits", with([](Bmp& b) { b.compression = 3; }), packing},
        {"300 colours at 8 bits", with([](Bmp& b) { b.bits = 8; b.colours = 300; }), "more colours than its depth can index"},
        {"an info header of 20 bytes", with([](Bmp& b) { b.info = 20; }), "an info header of unknown length"},
    };
    for (const Case& c : cases) {
        const std::vector<Uint8> h = c.bmp.head();
        const char* got = bmp_header_fault(h.data(), h.size(), c.bmp.size());
        EXPECT_STREQ(got, c.fault) << c.name;
    }

    const std::vector<Uint8> h = Bmp{}.head();
    EXPECT_STREQ(bmp_header_fault(h.data(), h.size(), 40), "a header longer than the file");
    EXPECT_STREQ(bmp_header_fault(h.data(), 17, 1000), "not a BMP file");
    std::vector<Uint8> not_bm = h;
    not_bm[1] = 'A';
    EXPECT_STREQ(bmp_header_fault(not_bm.data(), not_bm.size(), 1000), "not a BMP file");
}

// A 126-byte 1-bit picture whose header claims 973 078 544 × 16 pixels: SDL alone would take
// 15 GB and half a minute to fill them before it found the file short.
TEST(BmpHeader, TheWidePictureIsRefusedBeforeDecoding)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    const std::string path = std::string(BD_BUILT_FIXTURES) + "/wide_1bit.bmp";
    const std::string bytes = test_util::read_file(path);
    ASSERT_EQ(bytes.size(), 126u);
    EXPECT_STREQ(bmp_header_fault(reinterpret_cast<const Uint8*>(bytes.data()), bytes.size(), 126),
                 "a width of 0 or more than 4096 pixels");
    EXPECT_EQ(load_picture(path.c_str()), nullptr);
    EXPECT_EQ(std::string(SDL_GetError()), path + ": a width of 0 or more than 4096 pixels");
    EXPECT_EQ(load_picture_mem(bytes.data(), bytes.size()), nullptr);
    SDL_Quit();
}

// Pictures SDL writes load back pixel for pixel in their own format, from a file and from
// memory; cut by one byte they are refused.
TEST_F(Files, PicturesLoadInTheirOwnFormatAndCutOnesAreRefused)
{
    using namespace test_util;
    for (picture_format format : {PIC_RGB24, PIC_ARGB32, PIC_PAL8}) {
        SDL_Surface* pic = picture_as(format, 5, 3, 0, 255, 0);
        ASSERT_NE(pic, nullptr);
        SDL_Rect dot = {1, 1, 2, 1};
        SDL_FillRect(pic, &dot, SDL_MapRGB(pic->format, 255, 0, 0));
        const std::string file = path("pic.bmp");
        ASSERT_EQ(SDL_SaveBMP(pic, file.c_str()), 0) << SDL_GetError();
        const std::string bytes = read_file(file);

        SDL_Surface* from_file = load_picture(file.c_str());
        SDL_Surface* from_mem = load_picture_mem(bytes.data(), bytes.size());
        for (SDL_Surface* got : {from_file, from_mem}) {
            ASSERT_NE(got, nullptr) << SDL_GetError();
            EXPECT_EQ(got->w, 5);
            EXPECT_EQ(got->h, 3);
            for (int y = 0; y < 3; y++) {
                for (int x = 0; x < 5; x++) {
                    SDL_Color want, seen;
                    getpixel(pic, x, y, pic->format->BitsPerPixel, pic->pitch, &want);
                    getpixel(got, x, y, got->format->BitsPerPixel, got->pitch, &seen);
                    EXPECT_EQ(seen.r, want.r) << x << "," << y;
                    EXPECT_EQ(seen.g, want.g) << x << "," << y;
                    EXPECT_EQ(seen.b, want.b) << x << "," << y;
                }
            }
            SDL_FreeSurface(got);
        }
        ASSERT_TRUE(write_file(file, bytes.substr(0, bytes.size() - 1)));
        EXPECT_EQ(load_picture(file.c_str()), nullptr) << format;
        EXPECT_EQ(load_picture_mem(bytes.data(), bytes.size() - 1), nullptr) << format;
        SDL_FreeSurface(pic);
    }
}

// A 5-5-5 picture whose writer set the spare top bit of every pixel: loaded, the bit is
// clear, so its white is the value the white key looks for, also in the mirrored blit, and
// no colour changed.
TEST(BmpHeader, SpareBitsOfAPixelAreClearedWhenLoaded)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    Bmp b;
    b.width = 2;
    b.height = 1;
    b.bits = 16;
    std::vector<Uint8> file = b.head();
    const Uint16 pixels[2] = {0xFFFF, 0x83E0};  // white and pure green, top bits set
    for (Uint16 p : pixels) {
        file.push_back(Uint8(p));
        file.push_back(Uint8(p >> 8));
    }
    ASSERT_EQ(static_cast<long long>(file.size()), b.size());
    SDL_Surface* pic = load_picture_mem(file.data(), file.size());
    ASSERT_NE(pic, nullptr) << SDL_GetError();
    ASSERT_EQ(pic->format->BitsPerPixel, 15);
    const Uint16* px = static_cast<const Uint16*>(pic->pixels);
    EXPECT_EQ(px[0], 0x7FFF);
    EXPECT_EQ(px[1], 0x03E0);

    SDL_Surface* screen = test_util::picture_as(test_util::PIC_RGB24, 4, 1, 0, 0, 0);
    Uint32 key;
    ASSERT_TRUE(white_key(pic, &key));
    SDL_Rect from = {0, 0, 2, 1}, to = {0, 0, 0, 0};
    SDL_ReverseBlt(pic, &from, screen, &to, key);
    SDL_Color c;
    EXPECT_EQ(getpixel(screen, 0, 0, 24, screen->pitch, &c), SDL_MapRGB(screen->format, 0, 255, 0));
    EXPECT_EQ(getpixel(screen, 1, 0, 24, screen->pitch, &c), 0u) << "white left out";
    SDL_FreeSurface(screen);
    SDL_FreeSurface(pic);
    SDL_Quit();
}

// The game never blends: a picture that comes with alpha is loaded without it, and a palette's
// second white is keyed as the first (drawing them is checked in test_blit.cpp).
TEST(BmpHeader, AlphaIsDroppedAndWhiteIsOneIndexWhenLoaded)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    for (const picture_table::bmp_case& c : picture_table::cases()) {
        SDL_Surface* pic = load_picture_mem(c.bytes.data(), c.bytes.size());
        ASSERT_NE(pic, nullptr) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(pic->format->Amask, 0u) << c.name;
        EXPECT_FALSE(pic->flags & SDL_SRCALPHA) << c.name;
        Uint32 key;
        ASSERT_TRUE(white_key(pic, &key)) << c.name;
        for (int y = 0; y < pic->h; y++) {
            for (int x = 0; x < pic->w; x++) {
                if (picture_table::is_white(picture_table::pixels()[y][x])) {
                    EXPECT_EQ(picture_table::read_pixel(pic, x, y), key) << c.name << " at " << x << "," << y;
                }
            }
        }
        SDL_FreeSurface(pic);
    }
    SDL_Quit();
}

}  // namespace

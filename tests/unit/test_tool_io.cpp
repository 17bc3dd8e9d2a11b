// test_tool_io.cpp: how the tools meet hostile inputs and failing outputs: tools/lib/io itself,
// every tool's input refused at once with the file and the reason (a device, a FIFO, a folder,
// a huge sparse file, a run-length BMP claiming 65535 x 65535), every output failing on a full
// disk with the reason while the old file survives, and the messages that must not mislead.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "io.h"
#include "level.h"
#include "text.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string TOOLS = BD_TOOLS_DIR;
constexpr unsigned long long SPARSE_BYTES = 4ull << 30;  // a 4 GB file that takes no disk

using test_util::shell_word;

// A command line of a built tool: its first word names the tool, run from the build's
// tools folder, quoted, so a build folder with spaces in its path works.
std::string tool(const std::string& command)
{
    const size_t space = command.find(' ');
    return shell_word(TOOLS + "/" + command.substr(0, space)) + (space == std::string::npos ? "" : command.substr(space));
}

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A BMP of 1 078 bytes whose header claims a run-length 8-bit picture of 65535 x 65535:
// SDL alone would allocate 4 GB for it before reading a pixel.
std::string huge_rle_bmp()
{
    std::string b(1078 + 4, '\0');
    auto put = [&b](size_t at, unsigned v, int n) {
        for (int i = 0; i < n; i++)
            b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, unsigned(b.size()), 4);
    put(10, 1078, 4);     // the pixels follow the palette
    put(14, 40, 4);       // the Windows info header
    put(18, 65535, 4);
    put(22, 65535, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, 1, 4);        // BI_RLE8
    put(46, 256, 4);
    put(1078 + 2, 1, 1);  // a run of one pixel, then the end mark
    return b;
}

// A folder holding one of every hostile input, and the files the tools need beside them.
struct Hostile {
    fs::path dir;
    std::string zero = "/dev/zero", fifo, folder, sparse, rle, wide;
};

Hostile make_hostile(const char* name)
{
    Hostile h;
    h.dir = test_util::make_temp_dir(name);
    h.fifo = (h.dir / "fifo").string();
    h.folder = (h.dir / "folder").string();
    h.sparse = (h.dir / "sparse").string();
    h.rle = (h.dir / "rle.bmp").string();
    EXPECT_EQ(mkfifo(h.fifo.c_str(), 0644), 0);
    EXPECT_EQ(mkdir(h.folder.c_str(), 0755), 0);
    test_util::write_file(h.sparse, "");
    EXPECT_EQ(truncate(h.sparse.c_str(), off_t(SPARSE_BYTES)), 0);
    test_util::write_file(h.rle, huge_rle_bmp());
    // A sound picture wider than a source may be.
    h.wide = (h.dir / "wide.bmp").string();
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1025, 1, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    EXPECT_NE(s, nullptr);
    if (s) {
        SDL_FillRect(s, nullptr, 0);
        EXPECT_EQ(SDL_SaveBMP(s, h.wide.c_str()), 0);
        SDL_FreeSurface(s);
    }
    return h;
}

// tools/lib/io ------------------------------------------------------------------------------

TEST(ToolIo, ReadRefusesWhatIsNotARegularFileAtOnce)
{
    const Hostile h = make_hostile("io_read");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {h.zero, "not a regular file"},
        {h.fifo, "not a regular file"},  // opened without waiting for a writer
        {h.folder, "is a folder, not a file"},
        {(h.dir / "none").string(), "No such file or directory"},
        {h.sparse, "larger than 1000 bytes"},
    };
    const int before = test_util::open_descriptors();
    for (const Case& c : cases) {
        std::string out = "left", why;
        EXPECT_EQ(io_read(c.path.c_str(), 1000, 0, &out, &why), 0) << c.path;
        EXPECT_EQ(why, c.path + ": " + c.reason);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(io_readable(c.path.c_str(), &why), c.path == h.sparse) << c.path;
        EXPECT_EQ(io_load_picture(c.path.c_str(), &why), nullptr) << c.path;
    }
    EXPECT_EQ(test_util::open_descriptors(), before) << "a refused file was left open";
}

TEST(ToolIo, ReadCutsALongFileAtItsLimitWithoutReadingOn)
{
    const Hostile h = make_hostile("io_cut");
    std::string out, why;
    ASSERT_EQ(io_read(h.sparse.c_str(), LEVEL_BYTES, 1, &out, &why), 1) << why;
    EXPECT_EQ(out, std::string(LEVEL_BYTES, '\0'));
    // At the limit exactly and below it, the whole file, cut or not.
    const std::string small = (h.dir / "small").string();
    test_util::write_file(small, "abcde");
    for (int cut : {0, 1}) {
        EXPECT_EQ(io_read(small.c_str(), 5, cut, &out, &why), 1);
        EXPECT_EQ(out, "abcde");
        EXPECT_EQ(io_read(small.c_str(), 4, cut, &out, &why), cut);
        EXPECT_EQ(out, cut ? "abcd" : "");
    }
}

// Runs f with writes to regular files limited to limit bytes (SIGXFSZ ignored, so a write
// past it fails with EFBIG as on a full disk), then lifts the limit again.
template <class F>
void with_file_limit(rlim_t limit, F f)
{
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit tight = old;
    tight.rlim_cur = limit;
    void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    f();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, was);
}

TEST(ToolIo, AFailedWriteLeavesTheOldFileAndNoTemporaryOne)
{
    const fs::path dir = test_util::make_temp_dir("io_write");
    const std::string target = (dir / "out.bin").string();
    test_util::write_file(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    const std::string data(5000, 'x');
    std::string why;
    // Half the data fits: the write fails part way, not at the first byte.
    with_file_limit(2500, [&] { EXPECT_EQ(io_write(target.c_str(), data.data(), data.size(), &why), 0); });
    EXPECT_EQ(why, "cannot write " + target + ": " + strerror(EFBIG));
    EXPECT_EQ(test_util::read_file(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary file is left";
    // A whole write replaces the file and keeps its permissions.
    ASSERT_EQ(io_write(target.c_str(), data.data(), data.size(), &why), 1) << why;
    EXPECT_EQ(test_util::read_file(target), data);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The longest name a folder holds still gets a temporary file beside it.
    const std::string longest = (dir / std::string(255, 'n')).string();
    EXPECT_EQ(io_write(longest.c_str(), "a", 1, &why), 1) << why;
    // A folder where the file should go, and a missing folder, are refused with the reason.
    EXPECT_EQ(io_write(dir.c_str(), "a", 1, &why), 0);
    EXPECT_EQ(why, "cannot write " + dir.string() + ": " + strerror(EISDIR));
    EXPECT_EQ(io_write((dir / "no" / "x").c_str(), "a", 1, &why), 0);
    EXPECT_EQ(why, "cannot write " + (dir / "no" / "x").string() + ": " + strerror(ENOENT));
}

TEST(ToolIo, ADeviceIsWrittenInPlace)
{
    std::string why;
    EXPECT_EQ(io_write("/dev/null", "a", 1, &why), 1) << why;
    EXPECT_EQ(io_write("/dev/full", "a", 1, &why), 0);
    EXPECT_EQ(why, std::string("cannot write /dev/full: ") + strerror(ENOSPC));
}

// Every tool's inputs -----------------------------------------------------------------------

struct InputCase {
    std::string command;  // IN stands for the input
    std::string input;
    int status;
    std::string message;  // the whole line, or the part with the file and the reason
};

TEST(ToolIo, EveryToolRefusesHostileInputsWithTheFileAndTheReason)
{
    const Hostile h = make_hostile("inputs");
    const std::string out = (h.dir / "out").string();
    const std::vector<std::string> readers = {
        "artc build IN " + shell_word(out),
        "artc check IN",
        "artc text IN",
        "grdc build IN " + shell_word(out),
        "grdc text IN " + shell_word(out),
        "mxfc IN " + shell_word(out),
        "mxfc -d IN " + shell_word(out),
        "mkicon IN 32 " + shell_word(out),
        "lvlcheck --brief IN",
    };
    std::vector<InputCase> cases;
    for (const std::string& r : readers) {
        cases.push_back({r, h.zero, 1, h.zero + ": not a regular file"});
        cases.push_back({r, h.fifo, 1, h.fifo + ": not a regular file"});
        cases.push_back({r, h.folder, 1, h.folder + ": is a folder, not a file"});
    }
    // Text sources have a bound; a level file is read to its record, as the game reads it.
    cases.push_back({"artc build IN " + shell_word(out), h.sparse, 1, h.sparse + ": larger than 8388608 bytes"});
    cases.push_back({"artc check IN", h.sparse, 1, h.sparse + ": larger than 8388608 bytes"});
    cases.push_back({"grdc build IN " + shell_word(out), h.sparse, 1, h.sparse + ": larger than 4194304 bytes"});
    cases.push_back({"mxfc IN " + shell_word(out), h.sparse, 1, h.sparse + ": larger than 16777216 bytes"});
    cases.push_back({"artc text IN", h.sparse, 1, h.sparse + ": larger than 67174400 bytes"});
    cases.push_back({"mkicon IN 32 " + shell_word(out), h.sparse, 1, h.sparse + ": larger than 67174400 bytes"});
    cases.push_back({"grdc text IN " + shell_word(out), h.sparse, 0, ""});
    // A picture goes through the game's header check before SDL decodes a byte of it.
    cases.push_back({"artc text IN", h.rle, 1, h.rle + ": a width of 0 or more than 4096 pixels"});
    cases.push_back({"mkicon IN 32 " + shell_word(out), h.rle, 1, h.rle + ": a width of 0 or more than 4096 pixels"});
    // Text that artc could not read back is not written.
    cases.push_back({"artc text IN", h.wide, 1, h.wide + ": 1025 x 1 pixels: a source holds at most 1024 a side"});
    for (const InputCase& c : cases) {
        const std::string cmd = tool(replaced(c.command, "IN", shell_word(c.input)));
        SCOPED_TRACE(cmd);
        std::string err;
        EXPECT_EQ(test_util::run_tool(cmd, nullptr, &err), c.status) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // grdc text read the sparse file's first record alone: an empty level's text.
    EXPECT_NE(test_util::read_file(out).find("\nmap\n"), std::string::npos);
}

TEST(ToolIo, APaletteThatIsAFifoOrAFolderIsRefusedAtTheSourceLine)
{
    const fs::path dir = test_util::make_temp_dir("palettes");
    ASSERT_EQ(mkdir((dir / "palettes").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir / "palettes" / "f.pal").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir / "palettes" / "d.pal").c_str(), 0755), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"f", "not a regular file"}, {"d", "is a folder, not a file"}};
    for (const auto& c : cases) {
        const std::string src = (dir / "a.art").string();
        test_util::write_file(src, std::string("# x\npalette ") + c.name + "\nsize 1 1\npixels\n.\n");
        std::string err;
        EXPECT_EQ(test_util::run_tool(tool("artc check ") + shell_word(src), nullptr, &err), 1);
        EXPECT_EQ(err, src + ":2:9: cannot read the palette " + dir.string() + "/palettes/" + c.name +
                           ".pal: " + c.reason + "\n");
    }
}

// Every tool's outputs ----------------------------------------------------------------------

struct OutputCase {
    std::string command;  // OUT stands for the file written
    std::string out;      // relative to the folder the command runs in
};

TEST(ToolIo, EveryOutputFailsWholeOnAFullDiskAndKeepsTheOldFile)
{
    const fs::path dir = test_util::make_temp_dir("outputs");
    const std::string game = BD_GAME_DIR;
    const std::string level = "walk.grd";
    ASSERT_EQ(test_util::run_tool(tool("grdc build ") + shell_word(std::string(BD_FIXTURES) + "/levels/walk.txt") +
                                      " " + shell_word((dir / level).string()), nullptr, nullptr), 0);
    ASSERT_EQ(mkdir((dir / "maps").c_str(), 0755), 0);
    const std::string sheet = std::string(BD_SOURCE_DIR) + "/assets/fonts/e.sheet";
    const std::string art = std::string(BD_SOURCE_DIR) + "/assets/art/img/grass.art";
    const std::vector<OutputCase> cases = {
        {"grdc build " + shell_word(std::string(BD_FIXTURES) + "/levels/walk.txt") + " OUT", "o.grd"},
        {"grdc text " + level + " OUT", "o.txt"},
        {"mxfc " + shell_word(sheet) + " OUT", "o.mxf"},
        {"mxfc -d " + shell_word(game + "/font/e.mxf") + " OUT", "o.sheet"},
        {"artc build " + shell_word(art) + " OUT", "o.bmp"},
        {"artc paint crest OUT", "o.bmp"},
        {"mkicon " + shell_word(game + "/img/col1.bmp") + " 32 OUT", "o.png"},
        {"lvlcheck --brief --moves OUT " + level, "o.moves"},
        {"lvlcheck --brief --hold OUT " + level, "o.hold"},
        {"lvlcheck --brief --no-enemies OUT " + level, "o.grd"},
        {"lvlcheck --brief --map " + shell_word(game) + " maps " + level, "maps/walk.png"},
    };
    for (const OutputCase& c : cases) {
        const std::string target = (dir / c.out).string();
        test_util::write_file(target, "old");
        // No regular file may grow at all; the messages reach the test through a pipe.
        const std::string cmd = "cd " + shell_word(dir.string()) + " && ( trap '' XFSZ; ulimit -f 0; " +
                                tool(replaced(c.command, "OUT", c.out)) + "; echo \"status $?\" ) 2>&1 | cat";
        SCOPED_TRACE(cmd);
        std::string said;
        EXPECT_EQ(test_util::run_tool(cmd, &said, nullptr), 0);
        EXPECT_NE(said.find("cannot write " + c.out + ": " + strerror(EFBIG)), std::string::npos) << said;
        EXPECT_NE(said.find("status 1"), std::string::npos) << said;
        EXPECT_EQ(test_util::read_file(target), "old");
        for (const fs::path& folder : {dir, dir / "maps"})
            for (const auto& e : fs::directory_iterator(folder))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        // And with room to write, the same command replaces the old file.
        std::string err;
        EXPECT_EQ(test_util::run_tool("cd " + shell_word(dir.string()) + " && " +
                                          tool(replaced(c.command, "OUT", c.out)), nullptr, &err), 0) << err;
        EXPECT_NE(test_util::read_file(target), "old");
    }
}

TEST(ToolIo, TextOnAFullStandardOutputFails)
{
    const std::string bmp = std::string(BD_GAME_DIR) + "/img/grass.bmp";
    std::string err;
    EXPECT_EQ(test_util::run_tool("( " + tool("artc text ") + shell_word(bmp) + " >/dev/full )", nullptr, &err), 1);
    EXPECT_EQ(err, std::string("artc: cannot write the standard output: ") + strerror(ENOSPC) + "\n");
}

// Messages ----------------------------------------------------------------------------------

TEST(ToolIo, SourceErrorsShowControlBytesEscaped)
{
    const fs::path dir = test_util::make_temp_dir("escapes");
    struct Case {
        const char* command;  // SRC stands for the source
        std::string text;
        std::string message;
    };
    const std::string esc_nul = std::string("\x1b[2J") + '\0' + "x";
    const Case cases[] = {
        {"grdc build SRC out", esc_nul + "\n", "1:1: unknown directive '\\x1B[2J\\x00x'"},
        {"grdc build SRC out", "tile # " + esc_nul + " 0\n",
         "1:8: '\\x1B[2J\\x00x' is not a number from -2147483648 to 2147483647"},
        {"grdc build SRC out", "tile " + esc_nul + " 1 0\n",
         "1:6: a legend character is one printable character, not '\\x1B[2J\\x00x'"},
        {"grdc build SRC out", "map " + esc_nul + "\n", "1:5: unexpected '\\x1B[2J\\x00x'"},
        {"artc check SRC", esc_nul + "\n", "1:1: unknown directive: \\x1B[2J\\x00x"},
        // DEL and the bytes above it (a UTF-8 letter's halves) are escaped too.
        {"grdc build SRC out", "\x7f\xc3\xab\n", "1:1: unknown directive '\\x7F\\xC3\\xAB'"},
    };
    for (const Case& c : cases) {
        const std::string src = (dir / "src").string();
        test_util::write_file(src, c.text);
        std::string err;
        SCOPED_TRACE(c.message);
        EXPECT_EQ(test_util::run_tool("cd " + shell_word(dir.string()) + " && " +
                                          tool(replaced(c.command, "SRC", shell_word(src))), nullptr, &err), 1);
        EXPECT_EQ(err, src + ":" + c.message + "\n");
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
        EXPECT_EQ(err.find('\0'), std::string::npos);
    }
}

// A title's text form: every byte outside printable ASCII, a backslash and a space at either
// end escaped (an editor that trims lines keeps them), and read back to the same bytes.
TEST(ToolIo, TitleEscapesKeepEveryByteAndBothEdges)
{
    const struct {
        std::string title, text;
    } cases[] = {
        {"plain title", "plain title"},
        {" both ends ", "\\x20both ends\\x20"},
        {" ", "\\x20"},
        {"a\\b", "a\\\\b"},
        {"~\x7f\x1b\xff", "~\\x7f\\x1b\\xff"},
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char title[LEVEL_NAME] = {};
        memcpy(title, c.title.data(), c.title.size());
        EXPECT_EQ(title_escape(title, LEVEL_NAME), c.text);
        std::string back;
        size_t at = 0;
        ASSERT_EQ(title_unescape(c.text, 0, LEVEL_NAME, &back, &at), TITLE_OK);
        EXPECT_EQ(back, c.title);
    }
    std::string back;
    size_t at = 0;
    EXPECT_EQ(title_unescape("\\x4A\\x4a", 0, LEVEL_NAME, &back, &at), TITLE_OK);
    EXPECT_EQ(back, "JJ") << "both cases of hex digits";
    EXPECT_EQ(title_unescape(std::string(LEVEL_NAME, 'n'), 0, LEVEL_NAME, &back, &at), TITLE_OK);
    EXPECT_EQ(title_unescape(std::string(LEVEL_NAME + 1, 'n'), 0, LEVEL_NAME, &back, &at), TITLE_TOO_LONG);
    EXPECT_EQ(title_unescape("a\\q", 0, LEVEL_NAME, &back, &at), TITLE_BAD_BACKSLASH);
    EXPECT_EQ(at, 1u);
}

// A level file the checker can draw, built from the walking fixture in dir.
std::string checkable_level(const fs::path& dir, const std::string& rel)
{
    fs::create_directories((dir / rel).parent_path());
    const std::string grd = (dir / rel).string();
    EXPECT_EQ(test_util::run_tool(tool("grdc build ") + shell_word(std::string(BD_FIXTURES) + "/levels/walk.txt") +
                                      " " + shell_word(grd), nullptr, nullptr), 0);
    return grd;
}

TEST(ToolIo, MapsOfLevelsWhosePathsJoinToOneNameAreKeptApart)
{
    const fs::path dir = test_util::make_temp_dir("names");
    checkable_level(dir, "a/b_c.grd");
    checkable_level(dir, "a_b/c.grd");
    std::string out;
    EXPECT_EQ(test_util::run_tool("cd " + shell_word(dir.string()) + " && " + tool("lvlcheck --map ") +
                                      shell_word(BD_GAME_DIR) + " maps a/b_c.grd a_b/c.grd", &out, nullptr), 0) << out;
    EXPECT_NE(out.find("  map: maps/a_b_c.png\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  map: maps/a_b_c-2.png\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_regular_file(dir / "maps/a_b_c.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "maps/a_b_c-2.png"));
}

TEST(ToolIo, PicturesAreDrawnFromAnyWorkingFolderWithoutAWindow)
{
    const fs::path dir = test_util::make_temp_dir("cwd");
    const std::string grd = checkable_level(dir, "walk.grd");
    if (const std::string why = test_util::name_too_long(grd); !why.empty())
        GTEST_SKIP() << why;
    // A working folder whose path is far longer than 1024 bytes.
    fs::path deep = dir;
    for (int i = 0; i < 6; i++)
        deep /= std::string(200, char('a' + i));
    fs::create_directories(deep);
    const std::string maps = (dir / "maps").string();
    const std::string map_args = " --brief --map " + shell_word(BD_GAME_DIR) + " " + shell_word(maps) + " " + shell_word(grd);
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"a long path", "cd " + shell_word(deep.string()) + " && " + tool("lvlcheck") + map_args},
        {"a deleted folder",
         "mkdir " + shell_word((dir / "gone").string()) + " && cd " + shell_word((dir / "gone").string()) + " && rmdir " +
             shell_word((dir / "gone").string()) + " && " + tool("lvlcheck") + map_args},
        // A video driver of the user's that cannot open here: the checker draws offscreen.
        {"a video driver named", "SDL_VIDEODRIVER=x11 DISPLAY= " + tool("lvlcheck") + map_args},
        {"a video driver named, first views",
         "SDL_VIDEODRIVER=x11 DISPLAY= " + tool("lvlcheck --brief --shots ") + shell_word(BD_GAME_DIR) + " " + shell_word(maps) +
             " " + shell_word(grd)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(test_util::run_tool_merged(c.command, &out), 0) << out;
        EXPECT_EQ(out, "");
    }
    int pngs = 0, bmps = 0;
    for (const auto& e : fs::directory_iterator(maps)) {
        pngs += e.path().extension() == ".png";
        bmps += e.path().extension() == ".bmp";
    }
    EXPECT_EQ(pngs, 1);
    EXPECT_EQ(bmps, 1);
}

TEST(ToolIo, AMissingDataFolderIsToldWithTheReason)
{
    const fs::path dir = test_util::make_temp_dir("nodata");
    const std::string grd = checkable_level(dir, "walk.grd");
    const std::string none = (dir / "none").string();
    std::string err;
    EXPECT_EQ(test_util::run_tool(tool("lvlcheck --map ") + shell_word(none) + " " + shell_word((dir / "maps").string()) + " " +
                                      shell_word(grd), nullptr, &err), 2);
    EXPECT_EQ(err, "lvlcheck: cannot load the pictures of " + none + ": " + strerror(ENOENT) + "\n");
}

}  // namespace
